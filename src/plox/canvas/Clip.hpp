#pragma once
// The base of every framework object that drives a display clip: screens, timeline players and,
// through them, buttons. A Clip keeps the clip it drives (`target`) and the container that
// carries it (`sprite`), a logical position, size and alignment with the bounds that follow,
// the mouse wiring of its target with overridable handlers, child clips that it updates and
// renders, and play/pause, which put it into and take it out of the frame loop's clip registry.
//
// Mouse handlers are wired to the target with this object's address; the destructor unwires
// them (and the one-shot release handler), so a dead Clip is never called back.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "plox/system/Tickable.hpp"
#include "plox/system/math/Vector3.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/EventDispatcher.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class Clip : public runtime::Object, public Tickable {
 public:
  static constexpr std::uint32_t ALIGN_TOPLEFT = 0;
  static constexpr std::uint32_t ALIGN_FLOOR = 1;
  static constexpr std::uint32_t ALIGN_CENTER = 2;

  // What the button calls with the clip that fired; the base never calls them.
  using Callback = std::function<void(Clip&)>;

  Clip();
  ~Clip() override;

  // Logical position; storing one does not recompute the bounds.
  double x = 0;
  double y = 0;
  double z = 0;

  // How the position relates to the bounds; values above ALIGN_CENTER are stored as it.
  std::uint32_t align() const { return align_; }
  void setAlign(std::uint32_t value);

  // Size (set by resize), halves with the fraction cut, and the half diagonal (nothing reads it).
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t depth = 0;
  std::uint32_t width2 = 0;
  std::uint32_t height2 = 0;
  std::uint32_t depth2 = 0;
  std::uint32_t radius = 0;

  // Bounds, set by updateBounds (fractions cut).
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t back = 0;
  std::int32_t front = 0;

  // Carries the target on the display.
  std::shared_ptr<runtime::DisplayObjectContainer> sprite;

  Callback mouseUp;
  Callback mouseDown;
  Callback mouseOver;
  Callback mouseOut;
  Callback doubleClick;

  bool isButtonEnabled = false;
  bool playing = false;
  // When set, play and pause join and leave the frame loop; otherwise the owner ticks it.
  bool selfControlled = true;
  // Read by the timeline player to trace missing labels.
  bool debugMode = false;

  // The clip driven; subclasses set it while they are constructed.
  std::shared_ptr<runtime::MovieClip> target;

  // Logical orientation and scale, read by a projection.
  double rotation = 0;
  double rotationX = 0;
  double rotationY = 0;
  double rotationZ = 0;
  double scale = 1;
  // Centre of the bounds (its z is never set).
  Vector3 center;

  // Ignored when width or height is 0 (or not a number); otherwise stores the sizes, their
  // halves and the radius, and runs updateBounds.
  void resize(double w, double h, double d = 0);
  void updateBounds();

  // The target takes the mouse with the hand cursor (its children do not); its press,
  // roll-over, roll-out and double-click reach the handlers below. Again: wired once.
  void enableButton();
  // disableButton, then the target takes no mouse input at all.
  void blockMouse();
  // Unwires the handlers of enableButton and the pending release handler.
  void disableButton();
  // The target stops taking the mouse, its children take it.
  void enableMouseChildren();
  // blockMouse, then enableMouseChildren.
  void enableContent();

  // Registers _mouseUp with the pointer service, so the next release anywhere on the stage
  // reaches this clip.
  virtual void _mouseDown(runtime::MouseEvent& e);
  virtual void _mouseOver(runtime::MouseEvent& e);
  // Takes _mouseUp out of the pointer service's release registry.
  virtual void _mouseUp(runtime::MouseEvent& e);
  virtual void _mouseOut(runtime::MouseEvent& e);
  virtual void _doubleClick(runtime::MouseEvent& e);

  void start();
  virtual void stop();
  void play();
  void pause();
  virtual void show();
  virtual void hide();

  // The object becomes the target (when it is a clip) and the sprite (when it is a container).
  void setTarget(const runtime::DisplayObjectPtr& object);
  // A new container takes the target's place in its parent and position; the target moves into
  // it at (0, 0).
  void setSprite();

  virtual void init();

  // Child clips, updated and rendered by this clip; adding one twice keeps it once.
  void addClip(const std::shared_ptr<Clip>& clip);
  void remove(const std::shared_ptr<Clip>& clip);
  const std::vector<std::shared_ptr<Clip>>& clips() const { return clips_; }

  void update() override;
  void render() override;

 private:
  runtime::Fn<void(runtime::MouseEvent&)> releaseHandler();
  void unwireMouse();

  std::uint32_t align_ = ALIGN_TOPLEFT;
  std::vector<std::shared_ptr<Clip>> clips_;
  // Listeners of enableButton and the object they are on (the target may be replaced).
  std::weak_ptr<runtime::EventDispatcher> wiredTo_;
  std::vector<runtime::ListenerId> listeners_;
};

using ClipPtr = std::shared_ptr<Clip>;

}  // namespace plox
