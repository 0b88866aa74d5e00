// The runtime's reset: every area's class-wide state back to how a fresh process finds it, so
// the next test or run starts clean whatever the last one left.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/Reset.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/core/Timer.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/io/AtomicFile.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/io/BrowserOpener.hpp"
#include "runtime/io/ClassAliases.hpp"
#include "runtime/io/FileDialog.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/net/Network.hpp"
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

namespace fs = std::filesystem;
using namespace runtime;

namespace {

// Carries no data: it only gives the class alias row a type to register.
struct Record : Object {};

// One piece of class-wide state: how a test changes it and how its default looks.
struct Piece {
  // Names the row in a failure message, through SCOPED_TRACE.
  const char* what;
  std::function<void()> change;
  // Called twice, after the change and after the reset, so it has to answer false first and true
  // later, and must not depend on being called just once.
  std::function<bool()> isDefault;
};

class ResetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manual clock stands still at 1000, so the tween and the timer started below cannot
    // finish by themselves and pass for reset ones. The clock it replaces is kept for TearDown.
    previousClock_ = setProgramClock(std::make_shared<ManualClock>(1000));
    folder_ = fs::path(PLOX_BINARY_DIR) / "tests" / "runtime-reset";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    // Runs even when the test stopped at a failed assertion, so no change reaches the next test.
    // The folder goes last, because until the reset the asset and store folders may still point
    // into it.
    resetRuntime();
    setProgramClock(previousClock_);
    fs::remove_all(folder_);
  }

  fs::path folder_;

 private:
  std::shared_ptr<Clock> previousClock_;
};

TEST_F(ResetTest, PutsEveryAreaBackToItsDefault) {
  // Both defaults depend on the machine or the process, so they are read before anything changes
  // instead of being compared with constants.
  const std::string defaultFolder = SharedObject::storageDirectory();
  const std::string machine = Capabilities::cpuArchitecture();
  const std::string file = (folder_ / "kept.txt").string();
  ASSERT_TRUE(AtomicFile::write(file, "kept"));
  std::shared_ptr<SharedObject> store;
  // The rows capture these locals by reference and use them again after the reset, so they must be
  // declared before the table and live as long as it does.
  Timer timer(100);
  auto tweened = std::make_shared<Sprite>();
  auto dialog = std::make_shared<RecordingFileDialog>();
  std::vector<std::string> traced;

  // Each change must pick a value that differs from the default on any machine. The architecture
  // row therefore chooses between two names by what the machine reports, and the dialog row
  // compares addresses rather than contents.
  const Piece pieces[] = {
      {"network settings",
       [&] {
         Network::setAssetFolder(folder_);
         Network::setConnectTimeoutMs(5);
       },
       [] {
         return Network::assetFolder() == "." &&
                Network::connectTimeoutMs() == Network::kDefaultConnectTimeoutMs;
       }},
      {"development room server", [] { RoomConnection::developmentServer = "ws://127.0.0.1:9"; },
       [] { return RoomConnection::developmentServer.empty(); }},
      {"video decoder", [] { NetStream::setDecoderFactory([] { return nullptr; }); },
       [] { return !NetStream::canDecode(); }},
      {"tweens", [&] { TweenEngine::to(tweened, 5, TweenVars().set("x", 100)); },
       [] { return TweenEngine::activeCount() == 0; }},
      {"master sound", [] { SoundMixer::setSoundTransform(SoundTransform{0.25}); },
       [] { return SoundMixer::soundTransform().volume == 1; }},
      {"sounds",
       [] {
         SoundLibrary::registerBytes("beep", {1, 2, 3});
         SoundLibrary::setStreamFromMs(5);
       },
       [] {
         return !SoundLibrary::contains("beep") &&
                SoundLibrary::streamFromMs() == SoundLibrary::kDefaultStreamFromMs;
       }},
      {"timers",
       [&] {
         // A running timer and a class-wide limit are changed together, so the reset has to stop
         // the timers as well as restore the number.
         timer.start();
         Timer::setMaxCatchUp(4);
       },
       [&] { return !timer.running() && Timer::maxCatchUp() == Timer::kDefaultMaxCatchUp; }},
      {"classes",
       [] { ClassRegistry::global().add("Record", [](const Value&) { return nullptr; }); },
       [] { return !ClassRegistry::global().has("Record"); }},
      {"class aliases",
       [] {
         ClassAliases::registerClassAlias<Record>(
             "Record", [](const Record&) { return Value(); },
             [](const Value&) { return std::make_shared<Record>(); });
       },
       [] { return ClassAliases::forAlias("Record") == nullptr; }},
      {"stores and their folder",
       [&] {
         // The folder is set before the store is opened, so "kept" belongs to the test's folder
         // and not to the default one.
         SharedObject::setStorageDirectory(folder_.string());
         store = SharedObject::getLocal("kept");
       },
       [&] {
         // Only this test holds the store once the open ones are forgotten.
         return SharedObject::storageDirectory() == defaultFolder && store.use_count() == 1;
       }},
      {"file dialog", [&] { FileDialog::setCurrent(dialog); },
       [&] { return &FileDialog::current() != dialog.get(); }},
      {"browser opener", [&] { Browser::setOpener(std::make_shared<RecordingBrowserOpener>()); },
       [] { return dynamic_cast<SystemBrowserOpener*>(&Browser::opener()) != nullptr; }},
      {"failing reads", [] { AtomicFile::failReadsForTests(EIO); },
       [&] { return AtomicFile::read(file) == "kept"; }},
      {"application state", [] { NativeApplication::nativeApplication().activate(); },
       [] { return !NativeApplication::nativeApplication().isActive(); }},
      {"architecture", [&] { Capabilities::setCpuArchitecture(machine == "ARM" ? "x86" : "ARM"); },
       [&] { return Capabilities::cpuArchitecture() == machine; }},
      {"launch parameters", [] { LaunchParameters::set("RESET_PROBE", "1"); },
       [] { return !LaunchParameters::get("RESET_PROBE"); }},
      {"offer wall", [] { OfferWall::setInstance(std::make_shared<ScriptedOfferWall>()); },
       [] { return std::dynamic_pointer_cast<NullOfferWall>(OfferWall::instance()) != nullptr; }},
      {"memory source", [] { System::setMemorySource([] { return -7.0; }); },
       [] { return System::totalMemory() != -7.0; }},
      {"link handler",
       [] { TextField::setLinkHandler([](const std::string&, const std::string&) {}); },
       [] { return !TextField::linkHandler(); }},
      {"trace sink",
       [&] { setTraceSink([&](std::string_view line) { traced.emplace_back(line); }); },
       [&] {
         // The only way to see the sink here is to write a line: if the test's sink is still
         // installed, the line lands in traced and the row is not at its default.
         trace("after the reset");
         return traced.empty();
       }},
  };

  // All the pieces are changed before the single reset, so each area is put back while the others
  // are changed too.
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.what);
    p.change();
    // The change shows, so the check below can tell a reset piece from one left alone.
    EXPECT_FALSE(p.isDefault());
  }
  // The check in the loop above has just left its own line in traced. Without this clear, the
  // trace row would fail even after a correct reset.
  traced.clear();
  resetRuntime();
  for (const Piece& p : pieces) {
    SCOPED_TRACE(p.what);
    EXPECT_TRUE(p.isDefault());
  }
}

}  // namespace
