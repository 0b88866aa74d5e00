/*
 * Turns values into text for developers. Prints go to the trace and can also pile up in one
 * lasting text field over the root, while labels form a separate column of their own. The column
 * rests on three parallel vectors that share one index, so code that adds or drops an entry in one
 * must do the same in all three.
 */
#include "plox/system/Debug.hpp"

#include "plox/Plox.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Stage.hpp"

namespace plox {

const std::string Debug::RULE = std::string(38, '-') + " ";

namespace {

constexpr double FIELD_WIDTH = 600;
constexpr double FIELD_HEIGHT = 400;
constexpr double LABEL_STEP = 22;
constexpr std::uint32_t BLACK = 0x000000;
constexpr std::uint32_t WHITE = 0xFFFFFF;

}  // namespace

const runtime::TextFieldPtr& Debug::field() {
  if (!field_) field_ = std::make_shared<runtime::TextField>();
  return field_;
}

runtime::Sprite& Debug::column() {
  if (!sprite) {
    sprite = std::make_shared<runtime::Sprite>();
    sprite->setCacheAsBitmap(true);
  }
  return *sprite;
}

std::string Debug::print(const runtime::Value& value, const runtime::Value& caption, bool show) {
  std::string text;
  const std::string title = caption.toString();
  if (!title.empty()) text = RULE + "\n" + "PRINT:" + title + "\n" + RULE + "\n";
  text += StringUtil::toString(value) + "\n\n";

  const runtime::TextFieldPtr& f = field();
  // Runs whether or not the text is to be shown, so a plain print takes the field down; its
  // earlier text is kept and returns with the next shown print.
  Depth::removeChild(f);
  if (show) {
    f->setMultiline(true);
    f->setWidth(FIELD_WIDTH);
    f->setHeight(FIELD_HEIGHT);
    f->setBackground(true);
    f->setBackgroundColor(BLACK);
    f->setTextColor(WHITE);
    f->setSelectable(true);
    f->appendText(text);
    if (Plox::root) Plox::root->addChild(f);
  }
  runtime::trace(text);
  return text;
}

void Debug::writeLabel(std::size_t index) {
  runtime::TextField& label = *labels[index];
  label.setText(captions[index] + " : " + values[index].toString());
}

std::size_t Debug::addValue(const std::string& caption, const runtime::Value& value) {
  auto label = std::make_shared<runtime::TextField>();
  label->setBackground(true);
  label->setBackgroundColor(BLACK);
  label->setTextColor(WHITE);
  label->setAutoSize(runtime::TextFieldAutoSize::LEFT);
  label->setSelectable(false);
  // The count before the push gives the row: the first label sits at y 0, the third at 2 * 22 =
  // 44.
  label->setY(static_cast<double>(labels.size()) * LABEL_STEP);
  captions.push_back(caption);
  values.push_back(value);
  labels.push_back(label);
  const std::size_t index = labels.size() - 1;
  // Comes after the three pushes because writeLabel reads every vector at this index.
  writeLabel(index);
  column().addChild(label);
  return index;
}

void Debug::setValue(const std::string& caption, const runtime::Value& value) {
  for (std::size_t i = 0; i < captions.size(); ++i) {
    // Captions need not be unique, since addValue does not look for an earlier one.
    if (captions[i] != caption) continue;
    values[i] = value;
    writeLabel(i);
    return;
  }
  addValue(caption, value);
}

void Debug::show() {
  // Called for its side effect: it makes the column when no label has been added yet, so the stage
  // is not handed a null sprite.
  column();
  if (Plox::stage) Plox::stage->addChild(sprite);
}

void Debug::reset() {
  if (field_) Depth::removeChild(field_);
  field_.reset();
  if (sprite) Depth::removeChild(sprite);
  sprite.reset();
  captions.clear();
  values.clear();
  labels.clear();
}

}  // namespace plox
