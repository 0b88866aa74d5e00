/*
 * Runs the resets of the runtime's classes one after another and holds no state of its own.
 * Nothing is returned, so a caller gets no result from any step. The order of the calls is part of
 * the behaviour: a new reset belongs before the reset of whatever it still uses while closing
 * down.
 */
#include "runtime/Reset.hpp"

#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Timer.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/io/AtomicFile.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/io/ClassAliases.hpp"
#include "runtime/io/FileDialog.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/online/BackendClient.hpp"
#include "runtime/online/PopupSignIn.hpp"
#include "runtime/online/RoomConnection.hpp"
#include "runtime/services/Capabilities.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "runtime/services/NativeApplication.hpp"
#include "runtime/services/OfferWall.hpp"
#include "runtime/services/System.hpp"
#include "runtime/sound/SoundLibrary.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "runtime/video/NetStream.hpp"

namespace runtime {

void resetRuntime() {
  // Users before what they use: the online flows and rooms before the network under them, the
  // stores before their folder, the trace sink last so the others' farewells still reach it.
  RoomConnection::reset();
  PopupSignIn::reset();
  BackendClient::reset();
  Network::reset();
  NetStream::setDecoderFactory(nullptr);
  TweenEngine::killAll();
  SoundMixer::reset();
  SoundLibrary::clear();
  Timer::resetAll();
  // Leaves the registry empty, so the registration functions must run again before objects can be
  // built by class name.
  ClassRegistry::global().clear();
  SharedObject::resetForTests();
  SharedObject::setStorageDirectory("");
  // Here and in the setters below, null takes out what the program installed; it must be installed
  // again after a reset if still wanted.
  FileDialog::setCurrent(nullptr);
  Browser::setOpener(nullptr);
  ClassAliases::clear();
  AtomicFile::failReadsForTests(0);
  NativeApplication::resetForTests();
  Capabilities::resetForTests();
  LaunchParameters::reset();
  OfferWall::setInstance(nullptr);
  System::setMemorySource(nullptr);
  TextField::setLinkHandler(nullptr);
  setTraceSink(nullptr);
}

}  // namespace runtime
