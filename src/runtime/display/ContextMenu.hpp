#pragma once
// The menu a secondary click opens (a right click in the window). An interactive object may
// carry one; the stage opens the menu of the top-most object under the point or of its nearest
// ancestor that has one, else of the top-most child of the stage that has one (the
// application's root). This runtime has no built-in items of its own: only the custom items
// show, each with an optional separator line before it. Choosing an item dispatches
// MENU_ITEM_SELECT on it; opening the menu dispatches MENU_SELECT on the menu first.
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Event.hpp"
#include "runtime/core/EventDispatcher.hpp"
#include "runtime/display/Sprite.hpp"

namespace runtime {

class DisplayObject;

class ContextMenuEvent : public Event {
 public:
  static constexpr const char* MENU_ITEM_SELECT = "menuItemSelect";
  static constexpr const char* MENU_SELECT = "menuSelect";

  explicit ContextMenuEvent(std::string type) : Event(std::move(type), false) {}
  DisplayObject* mouseTarget = nullptr;       // the object under the pointer
  DisplayObject* contextMenuOwner = nullptr;  // the object whose menu opened
};

class ContextMenuItem : public EventDispatcher {
 public:
  explicit ContextMenuItem(std::string caption_, bool separatorBefore_ = false,
                           bool enabled_ = true, bool visible_ = true)
      : caption(std::move(caption_)),
        separatorBefore(separatorBefore_),
        enabled(enabled_),
        visible(visible_) {}

  std::string caption;
  bool separatorBefore;
  bool enabled;  // a disabled item shows greyed and cannot be chosen
  bool visible;
};

using ContextMenuItemPtr = std::shared_ptr<ContextMenuItem>;

class ContextMenu : public EventDispatcher {
 public:
  // Kept for code written against platforms that have built-in items; there are none here.
  void hideBuiltInItems() { builtInHidden_ = true; }
  bool builtInItemsHidden() const { return builtInHidden_; }

  std::vector<ContextMenuItemPtr> customItems;

 private:
  bool builtInHidden_ = false;
};

using ContextMenuPtr = std::shared_ptr<ContextMenu>;

// The open menu as the stage shows it: a box of rows on top of the stage's children. The stage
// hands it the pointer while it is open; its geometry is in its own units, scaled by the stage
// so that it reads the same whatever the window's scale.
class ContextMenuView : public Sprite {
 public:
  static constexpr double ROW_HEIGHT = 24;
  static constexpr double SEPARATOR_HEIGHT = 9;
  static constexpr double PADDING = 4;
  static constexpr double MIN_WIDTH = 150;
  static constexpr double FONT_SIZE = 14;

  ContextMenuView(ContextMenuPtr menu, double scale);

  const ContextMenuPtr& menu() const { return menu_; }
  // The visible items in the order they show.
  const std::vector<ContextMenuItemPtr>& items() const { return items_; }
  // The item row under a stage point (-1: none), and the centre of row `i` on the stage (for
  // scripts and tests).
  int rowAt(double stageX, double stageY) const;
  Point rowCentre(int i) const;
  // Places the box at the stage point, moved in so that it fits a stage of w x h.
  void placeAt(double stageX, double stageY, double w, double h);
  void highlight(int row);
  int highlighted() const { return highlighted_; }

 private:
  void draw();

  ContextMenuPtr menu_;
  std::vector<ContextMenuItemPtr> items_;
  std::vector<double> rowTop_;  // in the view's units
  double boxWidth_ = MIN_WIDTH, boxHeight_ = 0;
  int highlighted_ = -1;
};

}  // namespace runtime
