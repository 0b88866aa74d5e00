/*
 * Runs the static reset, clear or pool call of one class after another, on a single path without
 * conditions or return values. The sequence matters because classes lean on each other: Connect,
 * for one, sends through Load and POSTConnector and answers through Callback, so those three
 * follow it. A class added here belongs ahead of the services its own reset still calls.
 */
#include "plox/Services.hpp"

#include "plox/Plox.hpp"
#include "plox/apps/Connect.hpp"
#include "plox/apps/multiplayer/Room.hpp"
#include "plox/canvas/View.hpp"
#include "plox/com/google/YoutubePlayer.hpp"
#include "plox/game/AnimOverlay.hpp"
#include "plox/game/Dust.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/GameObject.hpp"
#include "plox/game/Level.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/game/Score.hpp"
#include "plox/game/Time.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/game/behavior/Behavior.hpp"
#include "plox/gui/Controller.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/MCPool.hpp"
#include "plox/gui/Message.hpp"
#include "plox/gui/Picture.hpp"
#include "plox/gui/SFXCursorControl.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/gui/button/Button_Boolean.hpp"
#include "plox/screen/Benchmark.hpp"
#include "plox/screen/GameScreen.hpp"
#include "plox/system/Callback.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Debug.hpp"
#include "plox/system/FullScreen.hpp"
#include "plox/system/Keyb.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/connect/POSTConnector.hpp"
#include "plox/system/math/Pool.hpp"
#include "plox/system/math/SpringXY.hpp"
#include "plox/system/math/TrigY.hpp"
#include "plox/system/math/Trigonometry.hpp"
#include "plox/system/util/Align.hpp"
#include "plox/system/util/BitmapUtil.hpp"
#include "plox/system/util/FileUtil.hpp"
#include "plox/system/util/GraphicUtil.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace plox {

void resetServices() {
  // Users before what they use: screens and widgets leave the keyboard, the pointer and the frame
  // loop themselves, so those go after them; the tween wrappers before the engine they run on.
  Benchmark::reset();
  // Connect may still hold its lobby room through a shared pointer here; its hold on the room ends
  // only in the next call.
  Room::reset();
  // Closes the gateway connection and drops the backend client, then marks the launch parameters
  // as unread, so the next sign-in applies them again.
  Connect::reset();
  Debug::reset();
  GameScreen::reset();
  SFXCursorControl::reset();
  LevelEditor::reset();
  GameLogic::clear();
  Level::clear();
  AnimOverlay::clear();
  GameObject::reset();
  Dust::clear();
  View::reset();
  Behavior::clearLinkages();
  MCPool::reset();
  Tutorial::clear();
  Time::clear();
  Score::clear();
  Message::clear();
  Picture::reset();
  YoutubePlayer::reset();
  Displayer::clearPool();
  Controller::clearPool();
  Button::reset();
  Button_Boolean::clearPool();
  Align::clearMargins();
  Pool::resetRegistries();
  Trigonometry::reset();
  TrigY::reset();
  SpringXY::reset();
  FileUtil::reset();
  GraphicUtil::reset();
  BitmapUtil::reset();
  FullScreen::reset();
  Keyb::reset();
  Cursor::reset();
  Load::reset();
  POSTConnector::reset();
  // Connect registers its waiting answers here, under keys such as "backend" and "facebook"; its
  // client is gone by now.
  Callback::reset();
  Tweenr::clear();
  runtime::TweenEngine::killAll();
  Music::reset();
  Sounds::reset();
  Motor::reset();
  // connectBackend() sets up "coins" in Data on each call, so a new sign-in brings that name back.
  Data::clearAll();
  Plox::reset();
}

}  // namespace plox
