/*
 * Keeps the registry of screens by name, builds them from the clips of an asset container or a
 * loaded package, and switches them through their layers. initManager prepares the stage listener,
 * the container and the layers, and scan or load then makes the screens. Each is wired in setName,
 * which finds its layer, buttons, toggles and animation and enters it in the pool. The static show
 * and hide look a screen up there and hand it to its layer, while the instance show and hide act
 * on the clip itself. resize publishes the stage measures that layers and resize pool entries
 * read.
 */
#include "plox/screen/GameScreen.hpp"

#include <array>

#include "plox/Plox.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/SFXCursorControl.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/util/Align.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "plox/system/util/Utils.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/net/Network.hpp"

namespace plox {

namespace {

constexpr std::array<const char*, 7> LAYERS = {"Background", "Screen", "Cover", "Dialog",
                                               "Navigation", "Popup",  "HUD"};

// Remembers where the resize listener was added, so that it can be removed from that same stage.
// The weak pointer does not keep the stage alive.
struct StageListener {
  std::weak_ptr<runtime::Stage> stage;
  runtime::ListenerId id = 0;
};

StageListener& resizeListener() {
  static StageListener l;
  return l;
}

void stopListening() {
  StageListener& l = resizeListener();
  // A stage that is already gone needs no removal; the record is emptied either way.
  if (auto s = l.stage.lock()) s->removeEventListener(l.id);
  l = StageListener{};
}

// The game's class registered for a screen name: the name itself, then "project." + name. Only
// classes count: a library symbol of the same name is the screen's art, not its class.
runtime::ClassRegistry::Constructor screenClass(const std::string& name) {
  const runtime::ClassRegistry& registry = runtime::ClassRegistry::global();
  if (auto make = registry.getClass(name)) return make;
  return registry.getClass("project." + name);
}

std::shared_ptr<runtime::MovieClip> childClip(const runtime::DisplayObjectContainer& parent,
                                              std::string_view childName) {
  // Gives null both for a missing child and for one that is not a movie clip, so callers need a
  // single test.
  return std::dynamic_pointer_cast<runtime::MovieClip>(parent.getChildByName(childName));
}

}  // namespace

// ---- class-wide ----

void GameScreen::initManager() {
  if (runtime::StagePtr stage = Plox::stage) {
    stage->setScaleMode("noScale");
    // Drops the listener of an earlier call first; otherwise a second initManager would run resize
    // twice per stage event.
    stopListening();
    resizeListener().stage = stage;
    resizeListener().id =
        stage->addEventListener(runtime::Event::RESIZE, [](runtime::Event&) { resize(); });
  }
  if (!container) container = std::make_shared<runtime::Sprite>();
  container->setMouseEnabled(false);
  if (Plox::root) Plox::root->addChild(container);
  for (const char* layer : LAYERS)
    if (!layers.count(layer)) SCRLayer::make(layer);
}

void GameScreen::registerClass(const std::string& className,
                               std::function<Ptr(const ClipPtr& clip)> make) {
  registerClass(runtime::ClassRegistry::global(), className, std::move(make));
}

void GameScreen::registerClass(runtime::ClassRegistry& registry, const std::string& className,
                               std::function<Ptr(const ClipPtr& clip)> make) {
  // An empty function is not registered, so a lookup cannot return an entry that throws when
  // called.
  if (!make) return;
  registry.add(className,
               [make = std::move(make)](const runtime::Value& arg) -> runtime::ObjectPtr {
                 auto clip = arg.object<runtime::MovieClip>();
                 // An argument that holds no movie clip yields null instead of reaching the game's
                 // factory.
                 return clip ? make(clip) : nullptr;
               });
}

void GameScreen::scan(const runtime::DisplayObjectContainerPtr& clip) {
  if (!clip) return;
  if (Plox::stage) Plox::stage->setAlign("TL");
  assets = clip;

  // The field is only noted in the loop and removed afterwards, so the child list does not change
  // while it is walked. With several fields of that name the last one counts.
  std::shared_ptr<runtime::TextField> config;
  for (const runtime::DisplayObjectPtr& child : clip->children()) {
    auto field = std::dynamic_pointer_cast<runtime::TextField>(child);
    if (field && field->name() == "config") config = field;
  }
  if (config) {
    // Read before the screens are built, so their code can already use Data::config.
    Data::loadConfig(XMLCodec::toObject(config->text()));
    Depth::removeChild(config);
  }

  for (const auto& [screenName, screenClip] : Depth::getClipsNames(clip, Depth::KEY_SCREEN)) {
    if (auto make = screenClass(screenName)) {
      // Whatever the class builds is kept by its own means (a screen registers itself).
      make(runtime::Value(screenClip));
    } else {
      create<GameScreen>(screenClip);
    }
  }
  resize();
  if (onAssets) {
    // Called through a copy, so the hook may replace or clear onAssets while it runs.
    std::function<void()> hook = onAssets;
    hook();
  }
}

namespace {

// Takes "Popup_Loader" down when it is still the current screen of its layer (another pop-up
// shown meanwhile stays).
void endLoading() {
  GameScreen::Ptr loader = GameScreen::getInstance(GameScreen::LOADER_SCREEN);
  if (loader && loader->screenLayer && loader->screenLayer->current == loader)
    GameScreen::hide(GameScreen::LOADER_SCREEN);
}

// A screen made of a clip as the scan makes one: the game's class of the name, else a plain one.
void makeScreen(const std::string& screenName, const std::shared_ptr<runtime::MovieClip>& clip) {
  // The result is not kept here; load finds the screen again by name through the pool.
  if (auto make = screenClass(screenName)) {
    make(runtime::Value(clip));
  } else {
    GameScreen::create<GameScreen>(clip);
  }
}

constexpr std::uintptr_t LOAD_WATCH = 1;

// Rebuilds the key of a job's watch from the same owner and number with an empty body, so the
// watch can be removed without a reference to the function itself.
runtime::FnKey watchKey(const void* job) {
  return runtime::Fn<void()>::keyed(job, LOAD_WATCH, [] {}).key();
}

runtime::Fn<void()> watchLoad(const Load::Ptr& job, const std::string& address) {
  // The raw pointer serves as part of the key and is not dereferenced; the weak pointer is the one
  // used to reach the job.
  const void* owner = job.get();
  std::weak_ptr<Load> weak = job;
  return runtime::Fn<void()>::keyed(owner, LOAD_WATCH, [owner, weak, address] {
    Load::Ptr watched = weak.lock();
    // The watch does not keep the job alive, and a job that no longer exists is treated as failed.
    const Load::State state = watched ? watched->state() : Load::State::FAILED;
    // Still under way: stay registered and look again on the next call. Any other state ends the
    // watch, but only a failure takes the loading pop-up down here, since success is handled by
    // the load callback.
    if (state == Load::State::PENDING || state == Load::State::LOADING) return;
    Motor::removeKey(watchKey(owner));
    if (state == Load::State::FAILED) {
      runtime::trace("[GameScreen::load] " + address + " did not load");
      endLoading();
    }
  });
}

}  // namespace

void GameScreen::load(const std::string& location, const std::string& screenName,
                      std::uint32_t kind) {
  // A screen already in the pool is shown at once, without loading the package again.
  if (getInstance(screenName)) {
    show(screenName, kind);
    return;
  }
  const std::optional<std::string> url = Utils::addSWFURL(location);
  if (!url) {
    runtime::trace("[GameScreen::load] cannot load " + location);
    return;
  }
  // Shown before the request starts, because the callback may run inside Load::load and must find
  // the pop-up to take down.
  show(LOADER_SCREEN);
  const std::string address = runtime::Network::addressForLog(*url);
  Load::Callback onLoaded([screenName, kind, address](const runtime::Value& root) {
    // A result that is not a container leaves package null and ends in the "no screen" branch
    // below.
    auto package = root.object<runtime::DisplayObjectContainer>();
    if (getInstance(screenName)) {
      // Made by an earlier load of the same package.
    } else if (auto clip = package ? childClip(*package, screenName) : nullptr) {
      makeScreen(screenName, clip);
    } else {
      runtime::trace("[GameScreen::load] no screen " + screenName + " in " + address);
      endLoading();
      return;
    }
    // The pop-up goes before the new screen is shown.
    endLoading();
    show(screenName, kind);
  });
  Load::Ptr job = Load::load(*url, "assets", onLoaded);
  if (job->state() == Load::State::DONE) return;  // answered inside the call
  if (job->state() == Load::State::FAILED) {
    runtime::trace("[GameScreen::load] " + address + " did not load");
    endLoading();
    return;
  }
  // A failed load calls nothing back: the frame loop watches the job so the loading pop-up
  // does not stay up for good.
  Motor::add(watchLoad(job, address));
}

GameScreen::Ptr GameScreen::getInstance(const std::string& screenName) {
  auto it = pool.find(screenName);
  return it == pool.end() ? nullptr : it->second;
}

GameScreen::Ptr GameScreen::show(const std::string& screenName, std::uint32_t kind) {
  Ptr screen = getInstance(screenName);
  if (!screen) return nullptr;
  // The layer is held weakly, so a screen whose layer is gone is not switched. The resize and the
  // sound below still happen, and the screen is still returned.
  if (SCRLayer::Ptr layer = screen->screenLayer.lock()) layer->show(screen, kind);
  resize();
  if (screenSound) Sounds::start(*screenSound);
  return screen;
}

GameScreen::Ptr GameScreen::hide(const std::string& screenName, std::uint32_t kind) {
  Ptr screen = getInstance(screenName);
  if (!screen) return nullptr;
  if (SCRLayer::Ptr layer = screen->screenLayer.lock()) layer->hide(screen, kind);
  return screen;
}

void GameScreen::hideAll(const std::optional<std::string>& except) {
  // A copy: hiding runs the screens' own code.
  const std::map<std::string, SCRLayer::Ptr> all = layers;
  for (const auto& [layerName, layer] : all) {
    if (!layer->current) continue;
    // The layer's name is searched for inside `except`, not the other way round, so one string can
    // spare several layers: "Popup,HUD" keeps both of those.
    if (except && except->find(layerName) != std::string::npos) continue;
    hide(layer->current->name);
  }
}

void GameScreen::layerToFront(const std::string& layerName) {
  auto it = layers.find(layerName);
  if (it == layers.end() || !container) return;
  // Adding a child that the container already holds moves it to the top of its siblings.
  container->addChild(it->second);
}

void GameScreen::addResize(const runtime::Fn<void()>& fn) { resizePool.add(fn); }

void GameScreen::removeResize(const runtime::Fn<void()>& fn) { resizePool.remove(fn); }

void GameScreen::resize() {
  // Without a stage the last measures stay in force and are applied again.
  if (Plox::stage) {
    stageWidth = Plox::stage->stageWidth();
    stageHeight = Plox::stage->stageHeight();
  }
  stageCenter = runtime::Point(stageWidth / 2, stageHeight / 2);
  if (container) {
    // The container's origin sits at the middle of the stage: 800 by 600 puts it at (400, 300).
    // The edge values below are in stage coordinates instead, from 0 to the full size.
    container->setX(stageWidth / 2);
    container->setY(stageHeight / 2);
  }
  stageTop = 0;
  stageLeft = 0;
  stageBottom = stageHeight;
  stageRight = stageWidth;
  // Layers and pool entries come last because they depend on the measures set above; the benchmark
  // overlay, for one, reads stageWidth when it redraws its band.
  SCRLayer::resize(stageWidth, stageHeight);
  resizePool.call();
}

void GameScreen::reset() {
  stopListening();
  // Motors are stopped before the pool lets go, since a screen that is also held elsewhere would
  // otherwise keep running.
  for (auto& [n, screen] : pool) screen->motor.stop();
  pool.clear();
  SCRLayer::clear();
  if (container) Depth::removeChild(container);
  container.reset();
  assets.reset();
  // Drops entries of other owners too, such as those of the benchmark overlay, which then no
  // longer follow the stage.
  resizePool.clear();
  stageWidth = stageHeight = stageLeft = stageTop = stageRight = stageBottom = 0;
  stageCenter = runtime::Point();
  screenSound.reset();
  onAssets = nullptr;
  mouseDownHook = nullptr;
  mouseOverHook = nullptr;
  mouseOutHook = nullptr;
}

// ---- instance ----

GameScreen::GameScreen(ClipPtr clip, std::optional<std::string> screenName) {
  // Only stores the clip and settles the name: the one given, else the clip's, else empty. Layer,
  // buttons and registry wait for setName.
  target = std::move(clip);
  sprite = std::make_shared<runtime::Sprite>();
  name = screenName ? *screenName : (target ? target->name() : std::string());
  runtime::trace("NEW SCREEN " + name);
}

GameScreen::~GameScreen() = default;

void GameScreen::bindScreen() {
  // The text may stand anywhere in the name. A clip called "instance12", for example, gets no
  // layer, no buttons and no place in the registry.
  if (name.find("instance") != std::string::npos) return;
  setName(name);
}

std::vector<Button::Ptr> GameScreen::bindButtons(const runtime::DisplayObjectContainerPtr& clip,
                                                 bool withRelease) {
  // The screen owns its buttons and they own these handlers, so a shared pointer here would form a
  // cycle and keep the screen alive for good. Once the screen is gone the handlers do nothing.
  std::weak_ptr<GameScreen> weak = self<GameScreen>();
  auto handler = [weak](void (GameScreen::*method)(Button&)) -> Button::Handler {
    return [weak, method](Button& b) {
      if (auto s = weak.lock()) ((*s).*method)(b);
    };
  };
  std::vector<Button::Ptr> made = Button::scan(clip, handler(&GameScreen::_mouseDown));
  for (const Button::Ptr& b : made) {
    b->setEvents(handler(&GameScreen::_mouseOver), handler(&GameScreen::_mouseOut),
                 withRelease ? handler(&GameScreen::_mouseUp) : nullptr);
  }
  return made;
}

// The order of the steps matters. A screen without a clip gets its name and layer but is not
// registered. The pool entry comes after the buttons and toggles are bound, and a later screen of
// the same name takes the place of the earlier one. The hide near the end follows the search for
// "anim" and "voiceOver", so that it stops those as well.
void GameScreen::setName(const std::string& screenName) {
  // 1. name and layer
  name = screenName;
  screenLayer = SCRLayer::getLayer(name);
  if (!target) return;
  Ptr me = self<GameScreen>();

  // 2. custom pointer
  if (auto cursor = childClip(*target, "cursor")) Cursor::setCustom(cursor);
  // 3. buttons
  buttons = bindButtons(target, true);
  // 4. toggles
  button_booleans = Button_Boolean::scan(target, me);
  // 5. centred on the holder's origin
  Align::selfCenter(target, sprite);
  // 6. value displays
  Displayer::scan(target);
  // 7. registry
  if (me) pool[name] = me;
  // 8. the animation clip with its own buttons and toggles
  if (auto animClip = childClip(*target, "anim")) {
    // Appended to the screen's own list so that they live as long as the screen; they get no
    // release handler.
    for (Button::Ptr& b : bindButtons(animClip, false)) buttons.push_back(std::move(b));
    anim = std::make_shared<TimelineClip>(animClip);
    // A toggle here replaces one of the same name found directly on the screen's clip.
    for (auto& [n, t] : Button_Boolean::scan(animClip, me)) button_booleans[n] = t;
  }
  // 9. settings toggles
  if (auto settings = childClip(*target, "sfxcursorcontrol")) SFXCursorControl::init(settings);
  // 10. voice-over
  voiceOver = childClip(*target, "voiceOver");
  if (voiceOver) voiceOver->gotoAndStop(1);
  // 11. hidden (the game class's hide)
  hide();
  // 12, 13. only the children take the mouse; the area takes none
  target->setMouseEnabled(false);
  if (auto area = target->getChildByName("area")) SpriteUtil::allowMouse(area, false);
}

void GameScreen::init() {
  if (!target) return;
  if (Data::config.has("text")) SpriteUtil::scan_text(target, Data::config["text"]);
  if (auto language = childClip(*target, "language")) {
    auto stored = Data::data.find("language");
    // The stored value picks the frame. Without an entry, or when the jump reports failure, the
    // clip is halted where it is, since it would otherwise play through its frames.
    if (stored == Data::data.end() || !language->gotoAndStop(stored->second.toString()))
      language->stop();
  }
}

void GameScreen::show() {
  if (sprite) sprite->setVisible(true);
  if (anim) anim->gotoLabel("in", 1);
  if (voiceOver) voiceOver->gotoAndPlay("start");
  play();
}

void GameScreen::hide() {
  // Stopped first, so the motor no longer works on a screen that is being hidden.
  motor.stop();
  if (sprite) sprite->setVisible(false);
  if (anim) anim->stopAt(0);
  if (voiceOver) voiceOver->gotoAndStop(1);
}

void GameScreen::_mouseDown(Button& button) {
  // The button's name is taken as a screen name. If no such screen is registered, show returns
  // null and nothing is switched, but the hook below still runs.
  show(button.name, CUT);
  if (mouseDownHook) {
    // Copied before the call, so a hook may replace or clear mouseDownHook, for instance through
    // reset, without destroying the function being run. The other two hooks follow the same rule.
    Hook hook = mouseDownHook;
    hook(*this, button);
  }
}

void GameScreen::_mouseOver(Button& button) {
  if (mouseOverHook) {
    Hook hook = mouseOverHook;
    hook(*this, button);
  }
}

void GameScreen::_mouseOut(Button& button) {
  if (mouseOutHook) {
    Hook hook = mouseOutHook;
    hook(*this, button);
  }
}

// A screen's own clip never arms a release of its own, so the clip base has nothing to undo.
void GameScreen::_mouseUp(Button&) {}

// A plain screen offers no members by name, so toggles scanned with it as owner find no "on_"
// handler. A class that wants them has to supply both this and callMember.
bool GameScreen::hasMember(std::string_view) const { return false; }

runtime::Value GameScreen::callMember(std::string_view, const runtime::Args&) {
  return runtime::Value();
}

}  // namespace plox
