/*
 * Lays out and draws an open context menu, and maps stage points to its rows. The constructor
 * picks the visible items once and fills items_, rowTop_ and the child text fields in step, so one
 * index names the same row in all three. Highlighting redraws the whole box from that layout and
 * the items' current enabled flags.
 */
#include "runtime/display/ContextMenu.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/display/TextField.hpp"

namespace runtime {
namespace {

constexpr std::uint32_t BOX = 0xF6F6F6;
constexpr std::uint32_t EDGE = 0x7A7A7A;
constexpr std::uint32_t TEXT = 0x1E1E1E;
constexpr std::uint32_t GREYED = 0x9A9A9A;
constexpr std::uint32_t HIGHLIGHT = 0x2F6FD0;
constexpr std::uint32_t HIGHLIGHT_TEXT = 0xFFFFFF;
constexpr double TEXT_INSET = 14;
constexpr double SHADOW = 3;

TextFieldPtr rowText(const std::string& caption) {
  auto t = std::make_shared<TextField>();
  TextFormat f;
  f.font = "_sans";
  f.size = ContextMenuView::FONT_SIZE;
  f.color = TEXT;
  t->setDefaultTextFormat(f);
  t->setAutoSize(TextFieldAutoSize::LEFT);
  t->setText(caption);
  t->setMouseEnabled(false);
  return t;
}

}  // namespace

ContextMenuView::ContextMenuView(ContextMenuPtr menu, double scale) : menu_(std::move(menu)) {
  setName("contextMenu");
  setMouseChildren(false);
  setScaleX(scale);
  setScaleY(scale);
  double y = PADDING;
  for (const auto& item : menu_->customItems) {
    if (!item || !item->visible) continue;
    // The first visible row gets no separator; draw() makes the same test. Two rows with a
    // separator between them have tops 4 and 4 + 24 + 9 = 37, in a box 65 high.
    if (item->separatorBefore && !items_.empty()) y += SEPARATOR_HEIGHT;
    auto text = rowText(item->caption);
    text->setX(TEXT_INSET);
    text->setY(y + std::floor((ROW_HEIGHT - text->height()) / 2));
    boxWidth_ = std::max(boxWidth_, std::ceil(text->width()) + 2 * TEXT_INSET);
    addChild(text);
    items_.push_back(item);
    rowTop_.push_back(y);
    y += ROW_HEIGHT;
  }
  boxHeight_ = y + PADDING;
  draw();
}

int ContextMenuView::rowAt(double stageX, double stageY) const {
  const Point local = globalToLocal({stageX, stageY});
  if (local.x < 0 || local.x >= boxWidth_) return -1;
  for (std::size_t i = 0; i < rowTop_.size(); ++i) {
    // Padding and separator gaps belong to no row and end in -1; a disabled row still returns its
    // index.
    if (local.y >= rowTop_[i] && local.y < rowTop_[i] + ROW_HEIGHT) return static_cast<int>(i);
  }
  return -1;
}

Point ContextMenuView::rowCentre(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= rowTop_.size()) return {};
  return localToGlobal({boxWidth_ / 2, rowTop_[static_cast<std::size_t>(i)] + ROW_HEIGHT / 2});
}

void ContextMenuView::placeAt(double stageX, double stageY, double w, double h) {
  const double bw = (boxWidth_ + SHADOW) * scaleX(), bh = (boxHeight_ + SHADOW) * scaleY();
  // The outer max keeps the top left corner in view when the menu is larger than the stage. At
  // scale 2 a box 150 wide takes (150 + 3) * 2 = 306, so on a stage 800 wide x stops at 494.
  setX(std::max(0.0, std::min(stageX, w - bw)));
  setY(std::max(0.0, std::min(stageY, h - bh)));
}

void ContextMenuView::highlight(int row) {
  if (row == highlighted_) return;
  highlighted_ = row;
  draw();
}

void ContextMenuView::draw() {
  Graphics& g = graphics();
  g.clear();
  // A soft shadow, the box and its edge.
  g.beginFill(0x000000, 0.18);
  g.drawRect(SHADOW, SHADOW, boxWidth_, boxHeight_);
  g.endFill();
  g.lineStyle(1, EDGE);
  g.beginFill(BOX);
  g.drawRect(0, 0, boxWidth_, boxHeight_);
  g.endFill();
  g.lineStyleNone();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const auto& item = *items_[i];
    const bool lit = static_cast<int>(i) == highlighted_ && item.enabled;
    if (lit) {
      g.beginFill(HIGHLIGHT);
      g.drawRect(1, rowTop_[i], boxWidth_ - 2, ROW_HEIGHT);
      g.endFill();
    }
    if (item.separatorBefore && i > 0) {
      // For a row top of 37 the gap is 28 to 37 and the line lies at 37 - 5 + 0.5 = 32.5, its
      // middle.
      const double line = rowTop_[i] - std::ceil(SEPARATOR_HEIGHT / 2);
      g.lineStyle(1, 0xC4C4C4);
      g.moveTo(6, line + 0.5);
      g.lineTo(boxWidth_ - 6, line + 0.5);
      g.lineStyleNone();
    }
    // Relies on child i being the text of row i.
    if (auto* text = dynamic_cast<TextField*>(getChildAt(static_cast<int>(i)).get()))
      text->setTextColor(!item.enabled ? GREYED : lit ? HIGHLIGHT_TEXT : TEXT);
  }
}

}  // namespace runtime
