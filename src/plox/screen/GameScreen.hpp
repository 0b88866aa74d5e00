#pragma once
// The screen manager and the base of every screen.
//
// Class-wide: the screens' container with its layers (SCRLayer), the registry of screens by
// name, the stage size at the last resize and the screen sound. `scan` turns every root child
// clip whose instance name holds "_" into a screen: an object of the game's class of that name
// when one is registered, else a plain GameScreen. Screens are shown and hidden by name, one
// current screen per layer.
//
// A screen binds its clip's children by instance name (buttons, two-state toggles, the centring
// "area", value displays, the "anim" clip, the settings toggles, the custom pointer) and is then
// registered and hidden. The binding ends in the virtual `hide`, so it must run after the game
// class is completely made: screens are made with `create<T>`, which builds the object, binds it
// (setName) and only then runs the class's own construction steps, `construct`. A game class
// therefore keeps its C++ constructor to member set-up and does its construction in `construct`;
// its `hide` runs inside the binding and may rely on nothing made later.
//
// Class-wide and instance operations share the names show, hide and resize (they differ in their
// arguments): inside a subclass that overrides show or hide, call the class-wide ones qualified,
// as GameScreen::show("Screen_Title"). The class-wide start-up is `initManager` (the instance
// `init` runs each time a screen becomes current); the class-wide stage size and the pointer
// hooks carry names of their own (stageWidth..., mouseDownHook...) beside the clip base's
// instance members of the plain names.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plox/canvas/Clip.hpp"
#include "plox/gui/Members.hpp"
#include "plox/gui/TimelineClip.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/gui/button/Button_Boolean.hpp"
#include "plox/screen/SCRLayer.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Sprite.hpp"

namespace runtime {
class ClassRegistry;
}

namespace plox {

// The layer a screen lives in, named without holding it: layers belong to the layer pool for the
// run, and a layer holds its current and last screens, so a screen that held its layer would
// keep the two alive together for good. Used as the layer's pointer; empty once the pool let the
// layer go.
class LayerRef {
 public:
  LayerRef() = default;
  LayerRef(const SCRLayer::Ptr& layer) : layer_(layer) {}  // NOLINT: a layer is its reference
  SCRLayer::Ptr lock() const { return layer_.lock(); }
  SCRLayer* get() const { return layer_.lock().get(); }
  SCRLayer* operator->() const { return get(); }
  explicit operator bool() const { return !layer_.expired(); }

 private:
  std::weak_ptr<SCRLayer> layer_;
};

class GameScreen : public Clip, public Members {
 public:
  using Ptr = std::shared_ptr<GameScreen>;
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;
  using Hook = std::function<void(GameScreen& screen, Button& button)>;

  // Screen states: the game's screens set and test them in their own update.
  static constexpr std::uint32_t SCREEN_TRANSITION_IN = 0;
  static constexpr std::uint32_t SCREEN_TRANSITION_OUT = 1;
  static constexpr std::uint32_t SCREEN_ACTIVE = 2;
  static constexpr std::uint32_t SCREEN_INACTIVE = 3;
  static constexpr std::uint32_t SCREEN_SPECIAL = 4;
  static constexpr std::uint32_t SCREEN_WAITING = 5;
  static constexpr std::uint32_t SCREEN_LOADING = 6;
  static constexpr std::uint32_t SCREEN_HIDDEN = 7;

  // Transition kinds; every one (and any other number) is performed as a cut.
  static constexpr std::uint32_t CUT = 0;
  static constexpr std::uint32_t FADE_IN = 1;
  static constexpr std::uint32_t FADE_OUT = 2;
  static constexpr std::uint32_t PAN_LEFT = 3;
  static constexpr std::uint32_t PAN_RIGHT = 4;
  static constexpr std::uint32_t PAN_UP = 5;
  static constexpr std::uint32_t PAN_DOWN = 6;
  static constexpr std::uint32_t FLIP_LEFT = 7;
  static constexpr std::uint32_t FLIP_RIGHT = 8;
  static constexpr std::uint32_t FLIP_UP = 9;
  static constexpr std::uint32_t FLIP_DOWN = 10;
  static constexpr std::uint32_t ZOOM_IN = 11;
  static constexpr std::uint32_t ZOOM_OUT = 12;
  static constexpr std::uint32_t ROTATE_Y = 13;
  static constexpr std::uint32_t ROTATE_X = 14;

  // Seconds the game's screens wait in their transition states.
  static constexpr double TRANSITION_TIME = 0.6;

  // ---- class-wide state ----

  // The clip last scanned.
  static inline runtime::DisplayObjectContainerPtr assets;
  // Layer name -> layer.
  static inline std::map<std::string, SCRLayer::Ptr>& layers = SCRLayer::pool;
  // Holds the layers; on the root after initManager; takes no mouse input itself.
  static inline std::shared_ptr<runtime::Sprite> container;
  // Screen name -> screen.
  static inline std::map<std::string, Ptr> pool;
  // Called with no argument at every resize; no order.
  static inline runtime::FnRegistry<void()> resizePool;
  // The stage size at the last resize, its edges (left and top 0) and its centre.
  static inline double stageWidth = 0;
  static inline double stageHeight = 0;
  static inline double stageLeft = 0;
  static inline double stageTop = 0;
  static inline double stageRight = 0;
  static inline double stageBottom = 0;
  static inline runtime::Point stageCenter;
  // Started as an effect by every class-wide show when set.
  static inline std::optional<std::string> screenSound;
  // Called at the end of every scan.
  static inline std::function<void()> onAssets;
  // Called after a screen's button press, roll-over and roll-out.
  static inline Hook mouseDownHook;
  static inline Hook mouseOverHook;
  static inline Hook mouseOutHook;

  // ---- class-wide operations ----

  // Start-up: the stage stops scaling its content and its resize events call resize; the
  // container goes on top of the root; the seven layers, bottom to top.
  static void initManager();
  // Reads the clip's text field "config" into the configuration and makes a screen of every
  // child clip whose lower-cased name holds "_"; then resize and onAssets.
  static void scan(const runtime::DisplayObjectContainerPtr& clip);
  static Ptr getInstance(const std::string& name);
  // The named screen shown in its layer (nothing there when it is current already), then
  // resize and the screen sound; nothing for an unknown name.
  static Ptr show(const std::string& name, std::uint32_t kind = CUT);
  // The current screen of the named screen's layer hidden (whichever it is); no sound, no
  // resize; nothing for an unknown name.
  static Ptr hide(const std::string& name, std::uint32_t kind = FADE_IN);
  // A screen from an external asset package: "Popup_Loader" (when there is such a screen) is
  // shown while the package loads (Load::assets; the location resolved as Utils::addSWFURL
  // does), then the package root's child clip of that name becomes a screen as the scan makes
  // one, "Popup_Loader" is hidden and the screen shown with the kind. A screen of that name that
  // is registered already is shown at once. A package that fails to load, or holds no clip of
  // that name, is traced and takes "Popup_Loader" down again.
  static void load(const std::string& location, const std::string& screenName,
                   std::uint32_t kind = CUT);
  static constexpr const char* LOADER_SCREEN = "Popup_Loader";
  // Hides the current screen of every layer whose name does not occur within `except`.
  static void hideAll(const std::optional<std::string>& except = std::nullopt);
  static void layerToFront(const std::string& layerName);
  static void addResize(const runtime::Fn<void()>& fn);
  static void removeResize(const runtime::Fn<void()>& fn);
  // Takes the stage size, centres the container on the stage, resizes every layer's current
  // screen, then calls the resize pool.
  static void resize();
  using Clip::resize;

  // A screen of class T (a GameScreen) made, bound and then constructed (see above).
  template <class T = GameScreen, class... A>
  static std::shared_ptr<T> create(A&&... args) {
    static_assert(std::is_base_of_v<GameScreen, T>, "create makes screens");
    auto screen = std::make_shared<T>(std::forward<A>(args)...);
    GameScreen& base = *screen;
    base.bindScreen();
    base.construct();
    return screen;
  }
  // Registers T under the class name, so the scan makes the clip of that instance name a T.
  template <class T>
  static void registerClass(const std::string& className) {
    registerClass(className, [](const ClipPtr& clip) -> Ptr { return create<T>(clip); });
  }
  static void registerClass(const std::string& className,
                            std::function<Ptr(const ClipPtr& clip)> make);
  // The same into another registry than the global one.
  template <class T>
  static void registerClass(runtime::ClassRegistry& registry, const std::string& className) {
    registerClass(registry, className, [](const ClipPtr& clip) -> Ptr { return create<T>(clip); });
  }
  static void registerClass(runtime::ClassRegistry& registry, const std::string& className,
                            std::function<Ptr(const ClipPtr& clip)> make);

  // The registry, the layers, the container and every class-wide setting back to their start
  // (tests). Registered classes stay.
  static void reset();

  // ---- instance ----

  // Takes the clip and a new holder; the name is the given one or the clip's instance name.
  // Traces "NEW SCREEN" and the name. The binding comes later (create).
  explicit GameScreen(ClipPtr clip, std::optional<std::string> screenName = std::nullopt);
  ~GameScreen() override;

  // The binding: layer, custom pointer, buttons, toggles, centring, displays, registry, "anim",
  // settings toggles, "voiceOver", hide, mouse switches.
  void setName(const std::string& screenName);

  // Each time the screen becomes current, before show: the configuration's screen texts and the
  // language frame.
  void init() override;
  // Visible, "anim" plays its label "in" once, "voiceOver" plays from "start", then the screen
  // joins the frame loop.
  void show() override;
  // The countdown stops, invisible, "anim" and "voiceOver" back to their first frame. The screen
  // stays in the frame loop until it stops itself.
  void hide() override;

  // Button gestures of the screen's buttons: the press opens the screen named like the button
  // and calls mouseDownHook; roll-over and roll-out call their hooks. The release does nothing.
  virtual void _mouseDown(Button& button);
  virtual void _mouseOver(Button& button);
  virtual void _mouseOut(Button& button);
  virtual void _mouseUp(Button& button);
  using Clip::_mouseDown;
  using Clip::_mouseOut;
  using Clip::_mouseOver;
  using Clip::_mouseUp;

  // Toggle handlers "on_" + name: a game class answers them with its own member table.
  bool hasMember(std::string_view member) const override;
  runtime::Value callMember(std::string_view member, const runtime::Args& args = {}) override;

  void ScreenState(std::uint32_t state) { mScreenState = state; }

  std::string name;
  LayerRef screenLayer;
  std::vector<Button::Ptr> buttons;
  std::map<std::string, Button_Boolean::Ptr> button_booleans;
  TimelineClipPtr anim;
  ClipPtr voiceOver;
  Motor motor{true};
  std::uint32_t mScreenState = 0;

 protected:
  // The game class's own construction steps, after the binding.
  virtual void construct() {}

 private:
  // Binds unless the name holds "instance" (such a screen is neither bound nor registered).
  void bindScreen();
  std::vector<Button::Ptr> bindButtons(const runtime::DisplayObjectContainerPtr& clip,
                                       bool withRelease);
};

}  // namespace plox
