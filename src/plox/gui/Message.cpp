/*
 * Shows short texts as bitmap snapshots of template clips, each moved by a tween effect and then
 * recycled. scan builds a kind from each matching clip and fills the static slots that showBig,
 * showMedium and showMini use. show writes the text into the template, draws it into a holder and
 * starts the effect; when that ends, onEnd resets the holder, queues it for reuse and runs the
 * finish callback. The holder collections are shared by all kinds.
 */
#include "plox/gui/Message.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>
#include <vector>

#include "plox/system/util/Depth.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/TextField.hpp"

namespace plox {

namespace {

// The display object of one message on screen: one bitmap, no pointer input, and the end
// callback of the message it shows.
class MessageSprite : public runtime::Sprite {
 public:
  MessageSprite() {
    setMouseEnabled(false);
    setMouseChildren(false);
    // `bitmap` is initialised where it is declared, before this constructor body runs, so it is
    // ready to be added here.
    addChild(bitmap);
  }
  std::shared_ptr<runtime::Bitmap> bitmap = std::make_shared<runtime::Bitmap>();
  Message::Finish onFinish;
};

// show moves a holder from `waiting` to `onScreen`, and onEnd moves it back. Being in `onScreen`
// also keeps it alive, since the effect's end callback holds it only weakly.
struct Holders {
  std::vector<std::shared_ptr<MessageSprite>> onScreen;
  std::deque<std::shared_ptr<MessageSprite>> waiting;
};

Holders& holders() {
  static Holders h;
  return h;
}

std::int32_t cut(double v) {
  if (!std::isfinite(v)) return 0;
  // Clamped before the cast, because converting a double outside the 32-bit range is undefined.
  // 12.9 gives 12, -12.9 gives -12 and 1e12 gives 2147483647.
  return static_cast<std::int32_t>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

Tweenr::Effect fadeUp() { return static_cast<Tweenr::Effect>(&Tweenr::FADE_UP); }

void onEnd(const std::shared_ptr<MessageSprite>& holder) {
  Depth::removeChild(holder);
  // Puts back what an effect may have changed, so the next message in this holder starts plain.
  // Position is left alone because show sets it each time.
  holder->setScaleX(1);
  holder->setScaleY(1);
  holder->setAlpha(1);
  holder->setRotation(0);
  holder->setRotationX(0);
  holder->setRotationY(0);
  holder->setRotationZ(0);
  holder->setFilters({});
  holder->setVisible(false);
  Holders& h = holders();
  h.waiting.push_back(holder);
  h.onScreen.erase(std::remove(h.onScreen.begin(), h.onScreen.end(), holder), h.onScreen.end());
  if (holder->onFinish) {
    // The holder is already queued, so the callback may show a message that reuses it and stores a
    // new onFinish in it. Moving and clearing the old one beforehand keeps the new one intact.
    Message::Finish done = std::move(holder->onFinish);
    holder->onFinish = nullptr;
    done();
  }
}

}  // namespace

Message::Message(std::shared_ptr<runtime::MovieClip> clip, Tweenr::Effect withPreset,
                 std::optional<std::string> soundName)
    : target(std::move(clip)),
      preset(withPreset ? withPreset : fadeUp()),
      sound(std::move(soundName)) {
  if (!target) return;
  name = StringUtil::getPrefix(StringUtil::toLowerCase(target->name()), Depth::KEY_MESSAGE);
  // Parent and position must be read before the clip leaves the display, after which it has no
  // parent to remember as `container`. With x = 100 and a width of 41 the centre is 120.5, cut to
  // 120.
  if (auto* parent = target->parent()) container = parent->self<runtime::DisplayObjectContainer>();
  x = cut(target->x() + target->width() / 2);
  y = cut(target->y() + target->height() / 2);
  Depth::removeChild(target);
}

void Message::scan(const runtime::DisplayObjectContainerPtr& in) {
  if (!in) return;
  for (const Depth::ClipPtr& clip : Depth::getClips(in, Depth::KEY_MESSAGE)) {
    // Constructing the kind already takes the clip off the display, so a clip whose name matches
    // none of the cases below disappears too, without filling a slot.
    auto m = std::make_shared<Message>(clip);
    const std::string& kind = m->name;
    if (kind == "big" || kind == "big2") {
      m->preset = static_cast<Tweenr::Effect>(&Tweenr::FLICKER_OUT);
      m->duration = 2;
      (kind == "big" ? big : big2) = m;
    } else if (kind == "medium" || kind == "bad") {
      m->duration = 1.5;
      (kind == "medium" ? medium : bad) = m;
    } else if (kind == "mini") {
      m->preset = static_cast<Tweenr::Effect>(&Tweenr::PICK_UP);
      m->duration = 1.5;
      mini = m;
    }
  }
}

std::shared_ptr<runtime::Sprite> Message::show(const std::string& text, std::optional<double> atX,
                                               std::optional<double> atY, Tweenr::Effect withPreset,
                                               Finish onFinish,
                                               const runtime::DisplayObjectContainerPtr& in) {
  if (!target) return nullptr;
  Holders& h = holders();
  std::shared_ptr<MessageSprite> holder;
  if (!h.waiting.empty()) {
    holder = h.waiting.front();
    h.waiting.pop_front();
  } else {
    holder = std::make_shared<MessageSprite>();
  }

  auto field = std::dynamic_pointer_cast<runtime::TextField>(target->getChildByName("textField"));
  if (field) {
    // The order matters: the field must fit itself to the new text before its width is used to
    // size `area`.
    field->setAutoSize(runtime::TextFieldAutoSize::LEFT);
    field->setHtmlText(text);
  }
  if (auto area = target->getChildByName("area"); area && field) {
    // Leaves the same margin on both sides of the text: a field at x = 10 that is 120 wide gives
    // an area of 140.
    area->setWidth(field->x() * 2 + field->width());
  }

  std::int32_t px = atX ? cut(*atX) : 0;
  std::int32_t py = atY ? cut(*atY) : 0;
  // The test is made after cutting, so 0.6 counts as 0 and means the template's centre, just like
  // a missing position.
  holder->setX(px == 0 ? x : px);
  holder->setY(py == 0 ? y : py);
  holder->setVisible(true);
  holder->onFinish = std::move(onFinish);

  // The template's drawing starts at its origin: the snapshot runs from there to its far edges.
  runtime::Rectangle r = target->getBounds(target.get());
  // Rounded up so that no partial pixel is lost, and kept within 1 to 8192: bounds from 5 with a
  // width of 100.2 end at 105.2 and give 106 pixels.
  const int w = std::max(1, static_cast<int>(std::ceil(std::clamp(r.x + r.width, 0.0, 8192.0))));
  const int ht = std::max(1, static_cast<int>(std::ceil(std::clamp(r.y + r.height, 0.0, 8192.0))));
  auto snapshot = runtime::BitmapData::create(w, ht, true, 0);
  snapshot->draw(*target);
  holder->bitmap->setBitmapData(snapshot);
  h.onScreen.push_back(holder);
  // Centres the snapshot on the holder's origin, so the holder's position is the message's centre
  // and scaling or turning happens around it. A width of 107 gives -53.5.
  holder->bitmap->setX(-w / 2.0);
  holder->bitmap->setY(-ht / 2.0);

  const runtime::DisplayObjectContainerPtr& into = in ? in : container;
  if (into) into->addChild(holder);

  // The caller's effect comes first, then the kind's; fadeUp covers a `preset` that was set to
  // null later.
  Tweenr::Effect effect = withPreset ? withPreset : preset ? preset : fadeUp();
  std::weak_ptr<MessageSprite> weak = holder;
  effect(holder, duration, [weak] {
    if (auto held = weak.lock()) onEnd(held);
  });
  return holder;
}

void Message::showBig(const std::string& text, Finish onFinish) {
  // Without a "big" kind onFinish is not called either, so a caller must not depend on it before
  // scan has found one.
  if (big) big->show(text, std::nullopt, std::nullopt, nullptr, std::move(onFinish));
}

void Message::showMedium(const std::string& text, std::optional<double> atX,
                         std::optional<double> atY) {
  if (medium) medium->show(text, atX, atY);
}

void Message::showMini(const std::string& text, std::optional<double> atX,
                       std::optional<double> atY) {
  if (mini) mini->show(text, atX, atY);
}

std::size_t Message::onScreen() { return holders().onScreen.size(); }
std::size_t Message::waiting() { return holders().waiting.size(); }

void Message::clear() {
  big = big2 = medium = bad = mini = nullptr;
  Holders& h = holders();
  // Finish callbacks are not run here, and a holder nobody else keeps is destroyed, so its
  // effect's end finds nothing to lock.
  for (auto& holder : h.onScreen) Depth::removeChild(holder);
  h.onScreen.clear();
  h.waiting.clear();
}

}  // namespace plox
