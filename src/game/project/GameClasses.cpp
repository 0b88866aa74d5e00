/*
 * Fills the two lookups that turn names into game objects: behaviours by the linkage of the object
 * they drive, and classes by name in the program's registry. `registerClasses` runs
 * `registerBehaviors` first and then adds the behaviours, the document class and the screens, so
 * one call sets up both.
 */
#include "game/project/GameClasses.hpp"

#include <memory>

#include "game/project/Popup_Menu.hpp"
#include "game/project/Popup_StoreMain.hpp"
#include "game/project/Screen_Game.hpp"
#include "game/project/Screen_LevelSelect.hpp"
#include "game/project/Screen_Lose.hpp"
#include "game/project/Screen_MoreGames.hpp"
#include "game/project/Screen_Resume.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Screen_Studio.hpp"
#include "game/project/Screen_WelcomeBack.hpp"
#include "game/project/Screen_Win.hpp"
#include "game/project/Standalone.hpp"
#include "game/project/behavior/Behavior_Commons.hpp"
#include "game/project/behavior/Behavior_Explosion.hpp"
#include "game/project/behavior/Behavior_Mine.hpp"
#include "game/project/behavior/Behavior_Target.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/screen/GameScreen.hpp"

namespace project {

namespace {

// Makes a registry constructor for a behaviour, which cannot exist without an object to act on.
// The argument must hold a plox::GameObject; with anything else the constructor returns null
// instead of a behaviour. T must be constructible from a GameObject reference.
template <class T>
runtime::ClassRegistry::Constructor behaviorOf() {
  return [](const runtime::Value& arg) -> runtime::ObjectPtr {
    auto object = arg.object<plox::GameObject>();
    if (!object) return nullptr;
    return std::make_shared<T>(*object);
  };
}

}  // namespace

// Also called by Game's constructor, so the linkages are in place even if the registry was never
// filled. "bomber", "splicer" and "cloud" each have two linkages: the plain name is the bomb and
// the one ending in "_target" its pickup. "basic" and "mini" have no pickup linkage here.
void registerBehaviors() {
  using plox::Behavior;
  for (const char* linkage : {"bomber_target", "splicer_target", "cloud_target"})
    Behavior::addLinkage(linkage, Behavior::kind<Behavior_Target>("Behavior_Target"));
  for (const char* linkage : {"basic", "mini", "bomber", "cloud", "splicer"})
    Behavior::addLinkage(linkage, Behavior::kind<Behavior_Mine>("Behavior_Mine"));
  Behavior::addLinkage("explosion", Behavior::kind<Behavior_Explosion>("Behavior_Explosion"));
}

void registerClasses(runtime::ClassRegistry& registry) {
  registerBehaviors();
  // Behavior_Commons has no linkage above, so this name is its one entry here. These four are
  // added with "project." written out, while the calls below pass the bare class name.
  registry.add("project.Behavior_Commons", behaviorOf<Behavior_Commons>());
  registry.add("project.Behavior_Mine", behaviorOf<Behavior_Mine>());
  registry.add("project.Behavior_Target", behaviorOf<Behavior_Target>());
  registry.add("project.Behavior_Explosion", behaviorOf<Behavior_Explosion>());

  registry.addDefault<Standalone>("Standalone");
  using plox::GameScreen;
  // A screen is looked up by the string, not by the C++ type, so the two must be kept in step when
  // a class is renamed.
  GameScreen::registerClass<Screen_Studio>(registry, "Screen_Studio");
  GameScreen::registerClass<Screen_WelcomeBack>(registry, "Screen_WelcomeBack");
  GameScreen::registerClass<Screen_MoreGames>(registry, "Screen_MoreGames");
  GameScreen::registerClass<Screen_Splash>(registry, "Screen_Splash");
  GameScreen::registerClass<Popup_Menu>(registry, "Popup_Menu");
  GameScreen::registerClass<Screen_LevelSelect>(registry, "Screen_LevelSelect");
  GameScreen::registerClass<Popup_StoreMain>(registry, "Popup_StoreMain");
  GameScreen::registerClass<Screen_Game>(registry, "Screen_Game");
  GameScreen::registerClass<Screen_Resume>(registry, "Screen_Resume");
  GameScreen::registerClass<Screen_Lose>(registry, "Screen_Lose");
  GameScreen::registerClass<Screen_Win>(registry, "Screen_Win");
}

}  // namespace project
