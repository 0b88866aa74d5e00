#pragma once
// The root display object of the application; the game's document class extends it.
//
// It waits until its own content is loaded (a ProgressEvent::PROGRESS on the root whose loaded
// count reaches a non-zero total) and the stage is reachable, then starts the framework services
// in a fixed order, has the screens found among its children and finally calls the overridable
// init(). Start-up is a second phase: it only ever runs from a progress report or a display frame,
// which come after the document class's construction has returned (a root under construction has
// no parent and so cannot be on the stage), so init() always reaches the override. A root made
// without a parent (the usual case) starts at the first display frame at which it is on the stage.
//
// The services around Motor and Data are started through replaceable start hooks. Full screen,
// benchmark, keyboard, pointer, sounds and quality have default hooks (FullScreen::init,
// Benchmark::init, Keyb::init, Cursor::init, Sounds::init, Quality::high), and so have the
// screens (GameScreen::initManager and GameScreen::scan). A step whose
// hook is cleared, or was never set, is skipped, except quality, which then sets the stage's render
// quality to "high" itself. The external configuration and assets package are fetched through
// loader hooks (data only, never code), by default Load::xml and Load::assets; without a loader
// start-up traces the location and stops before the scan.
//
// The class-wide `stage` and `root` hide DisplayObject's stage() and root(); inside Plox the
// instance's own are reached as runtime::DisplayObject::stage().
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "runtime/core/Event.hpp"
#include "runtime/core/EventDispatcher.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Stage.hpp"

namespace plox {

class Plox : public runtime::MovieClip {
 public:
  // Start-up steps run through hooks, in the order they run (Motor and Data, started between
  // them, are called directly).
  enum class Service : std::size_t {
    FULL_SCREEN,  // before Motor
    BENCHMARK,    // after Motor
    KEYBOARD,
    POINTER,
    SOUNDS,   // after Data
    QUALITY,  // without a hook the stage's render quality is simply set to "high"
    SCREENS,
    COUNT
  };
  using StartHook = std::function<void()>;
  // Finds the screens among the children of a clip (the screen manager's scan).
  using ScanHook = std::function<void(const runtime::DisplayObjectContainerPtr& clip)>;
  // Loads an XML document and hands its decoded data tree on; a failed load never calls back.
  using ConfigLoader = std::function<void(const std::string& url,
                                          std::function<void(const runtime::Value& config)> done)>;
  // Loads an assets package (data only) and hands its root content on; a failed load never calls
  // back.
  using AssetsLoader = std::function<void(
      const std::string& url,
      std::function<void(const runtime::DisplayObjectContainerPtr& content)> done)>;

  // Class-wide: set at start-up and kept for the life of the application.
  static inline std::shared_ptr<Plox> root;
  static inline runtime::StagePtr stage;
  // Optional external configuration document and assets package, relative to the program's
  // folder unless they are web addresses.
  static inline std::optional<std::string> externalConfig;
  static inline std::optional<std::string> externalAssets;
  // Appends "?rand=" and a time stamp to each external location that is set.
  static inline bool AVOID_CACHING = false;

  // The clip whose children are scanned for screens: start-up makes it the root itself (held
  // weakly, as the root holds it).
  std::weak_ptr<runtime::DisplayObjectContainer> target;

  // Makes a root (the same as std::make_shared).
  template <class T = Plox, class... A>
  static std::shared_ptr<T> create(A&&... args) {
    static_assert(std::is_base_of_v<Plox, T>, "create makes roots");
    return std::make_shared<T>(std::forward<A>(args)...);
  }

  // Makes a root as the platform makes one it has placed into `parent` already: start-up then
  // waits for the content's load report instead of the display frames.
  template <class T = Plox, class... A>
  static std::shared_ptr<T> createIn(runtime::DisplayObjectContainer& parent, A&&... args) {
    auto p = create<T>(std::forward<A>(args)...);
    parent.addChild(p);
    p->Plox::awaitContent();
    return p;
  }

  Plox();
  explicit Plox(runtime::TimelinePtr timeline);
  ~Plox() override;

  // Mouse input of the whole display off / on (both switches of the root).
  static void block();
  static void unblock();

  // Called once at the end of start-up, after the screens are made and before any is shown.
  virtual void init() {}
  // Start-up continues here when the external configuration / assets package has arrived.
  void onConfig(const runtime::Value& config);
  void onAssets(const runtime::DisplayObjectContainerPtr& content);

  bool started() const { return started_; }
  bool initialized() const { return initCalled_; }

  // Each returns the hook it replaces; nullptr clears.
  static StartHook setStartHook(Service service, StartHook hook);
  static ScanHook setScanHook(ScanHook hook);
  static ConfigLoader setConfigLoader(ConfigLoader loader);
  static AssetsLoader setAssetsLoader(AssetsLoader loader);

  // Forgets root, stage and the external settings (tests); hooks stay.
  static void reset();

 protected:
  // The construction's registration: listens to the content's load progress and, when the root
  // has no parent, goes to the stage check at once (which, for a root still being made, installs
  // the per-frame check).
  void bind();
  // Leaves the per-frame check to the load report (see createIn).
  void awaitContent();
  void onPreload(runtime::Event& e);
  void getStage();
  void onStageLoaded();
  void _init();

 private:
  void runHook(Service service);
  void scanAndInit(const runtime::DisplayObjectContainerPtr& clip);
  void loadConfig(const std::string& location);
  void loadAssets(const std::string& location);

  bool started_ = false;
  bool initCalled_ = false;
  runtime::ListenerId progressListener_ = 0;
  runtime::ListenerId frameListener_ = 0;
};

}  // namespace plox
