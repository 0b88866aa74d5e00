#pragma once
// The root of the display tree. It owns the frame step (enterFrame) and the pointer and key
// input entry points: the shell (or a test) reports input here in stage coordinates, the stage
// finds the target by hit testing and dispatches the events.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayObjectContainer.hpp"

namespace runtime {
class ContextMenuView;
}

namespace runtime {

class Stage : public DisplayObjectContainer {
 public:
  static constexpr double DOUBLE_CLICK_MS = 500;

  Stage(int width = 550, int height = 400);
  ~Stage() override;

  int stageWidth() const { return stageWidth_; }
  int stageHeight() const { return stageHeight_; }
  // The window's size changed: dispatches RESIZE when it differs.
  void setStageSize(int width, int height);
  double frameRate() const { return frameRate_; }
  // Clamped to 0.01..1000.
  void setFrameRate(double fps);
  // "low", "medium", "high", "best" (any case); anything else is ignored. Reads lower case.
  const std::string& quality() const { return quality_; }
  void setQuality(const std::string& q);
  // "showAll", "exactFit", "noBorder", "noScale"; anything else is ignored.
  const std::string& scaleMode() const { return scaleMode_; }
  void setScaleMode(const std::string& mode);
  // "" (centre) or a combination of "T", "B", "L", "R" (upper case kept).
  const std::string& align() const { return align_; }
  void setAlign(const std::string& a);
  // "normal", "fullScreen", "fullScreenInteractive"; a change dispatches FullScreenEvent.
  const std::string& displayState() const { return displayState_; }
  void setDisplayState(const std::string& state);
  bool fullScreen() const { return displayState_ != "normal"; }
  std::uint32_t color() const { return color_; }
  void setColor(std::uint32_t rgb);

  // The object that receives key events (nullptr: the stage).
  std::shared_ptr<DisplayObject> focus() const { return focus_.lock(); }
  void setFocus(const std::shared_ptr<DisplayObject>& obj) { focus_ = obj; }

  // One frame: playing clips move on, ENTER_FRAME goes to every object in the tree (parents
  // before children) and then to listening objects off the display, frame scripts run, then
  // EXIT_FRAME in the same way. The clips and listeners of the tree are kept in lists that are
  // made again only when the tree or its frame listeners changed.
  void enterFrame();

  // --- input (stage coordinates) ---
  void pointerDown(double x, double y);
  void pointerMove(double x, double y);
  void pointerUp(double x, double y);
  void wheel(int delta);
  void keyDown(unsigned keyCode, unsigned charCode = 0, bool repeat = false);
  void keyUp(unsigned keyCode, unsigned charCode = 0);
  void setModifiers(bool shift, bool ctrl, bool alt);
  // The pointer left the window: out/roll-out for the hovered object and MOUSE_LEAVE here.
  void pointerLeave();

  double pointerX() const { return pointerX_; }
  double pointerY() const { return pointerY_; }
  bool pointerIsDown() const { return pointerDown_; }
  // --- context menu (see ContextMenu.hpp) ---
  // Opens the menu for the stage point, drawn at `scale` stage units per menu unit (the shell
  // passes what makes it read at the window's own size); false when no menu with a visible item
  // is there. While it is open it takes the pointer: a release on the item pressed chooses it, a
  // press outside or the Escape key closes it, and neither reaches the display.
  bool openContextMenu(double x, double y, double scale = 1);
  void closeContextMenu();
  // The open menu's view (nullptr when closed).
  const std::shared_ptr<ContextMenuView>& contextMenuView() const { return menuView_; }

  // The top-most pointer target under a stage point (the stage when nothing else).
  DisplayObject* hitTarget(double x, double y);
  // Whether the shell should show the hand cursor (over a button-mode object that wants it).
  bool handCursor() const;
  // Whether the shell shows the system pointer at all.
  bool cursorVisible() const { return cursorVisible_; }
  void setCursorVisible(bool on) { cursorVisible_ = on; }

 private:
  struct FrameLists;
  // The lists of the tree as it stands now.
  std::shared_ptr<const FrameLists> frameLists();
  // One frame event for the stage, the tree's listeners and then those off the display.
  void broadcastFrame(const char* type);
  void broadcastOffStage(const char* type, std::uint64_t pass);

  std::shared_ptr<DisplayObject> targetAt(double x, double y);
  void updateOver(const std::shared_ptr<DisplayObject>& target);
  void dispatchMouse(DisplayObject& target, const char* type, bool bubbles = true,
                     DisplayObject* related = nullptr);

  int stageWidth_, stageHeight_;
  double frameRate_ = 60;
  std::string quality_ = "high";
  std::string scaleMode_ = "showAll";
  std::string align_;
  std::string displayState_ = "normal";
  std::uint32_t color_ = 0xFFFFFF;
  std::weak_ptr<DisplayObject> focus_;
  double pointerX_ = 0, pointerY_ = 0;
  bool pointerDown_ = false;
  bool shift_ = false, ctrl_ = false, alt_ = false;
  bool cursorVisible_ = true;
  std::weak_ptr<DisplayObject> over_;
  std::weak_ptr<DisplayObject> pressed_;
  std::weak_ptr<DisplayObject> lastClick_;
  double lastClickMs_ = -1e18;
  std::shared_ptr<const FrameLists> frameLists_;
  std::shared_ptr<ContextMenuView> menuView_;
  std::weak_ptr<DisplayObject> menuOwner_, menuTarget_;
  int menuPressed_ = -1;      // the row pressed in the open menu
  bool menuTakesUp_ = false;  // the press went to the menu, so its release does too
};

using StagePtr = std::shared_ptr<Stage>;

}  // namespace runtime
