#include "game/project/GameReset.hpp"

#include "game/com/brevonic/MixPanelHelper.hpp"
#include "game/com/brevonic/TapJoyHelper.hpp"
#include "game/project/Destructible.hpp"
#include "game/project/FeaturedGameItem.hpp"
#include "game/project/GPUWrapper.hpp"
#include "game/project/Game.hpp"
#include "game/project/Launcher.hpp"
#include "game/project/Screen_Game.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Standalone.hpp"

namespace project {

void resetGame() {
  // Users before what they use: the screens and the document class before the rules, the level's
  // pieces and the helpers they call.
  Screen_Splash::resetClass();
  Screen_Game::resetClass();
  FeaturedGameItem::reset();
  Standalone::reset();
  Game::resetClass();
  Launcher::clear();
  Destructible::clear();
  GPUWrapper::reset();
  com::brevonic::TapJoyHelper::reset();
  com::brevonic::MixPanelHelper::reset();
}

}  // namespace project
