/*
 * Drives the single application object through activation, device keys, exit and idle mode, and
 * records what reaches its listeners and hooks. Listeners receive events, while the exit and idle
 * mode hooks are plain callbacks, one of each at a time. All of them run inside the call that
 * causes them, so the tests can check the results straight afterwards. Since the object is shared
 * by the whole process, the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/services/NativeApplication.hpp"

using runtime::Event;
using runtime::KeyboardEvent;
using runtime::NativeApplication;
using runtime::SystemIdleMode;

namespace {

class NativeApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { NativeApplication::resetForTests(); }
  void TearDown() override { NativeApplication::resetForTests(); }
  // Bound before SetUp() runs and used after it, so resetForTests() has to clear the object in
  // place; replacing it would leave this reference dangling.
  NativeApplication& app = NativeApplication::nativeApplication();
};

}  // namespace

// Six calls give three events, since only a real change of state is reported. The first
// deactivate() is silent because a reset application starts inactive.
TEST_F(NativeApplicationTest, ActivateAndDeactivateOnlyOnChange) {
  std::vector<std::string> seen;
  app.addEventListener(Event::ACTIVATE, [&](Event& e) { seen.push_back(e.type()); });
  app.addEventListener(Event::DEACTIVATE, [&](Event& e) { seen.push_back(e.type()); });
  EXPECT_FALSE(app.isActive());
  app.deactivate();  // already inactive
  app.activate();
  app.activate();  // focus reported twice
  app.deactivate();
  app.deactivate();
  app.activate();
  EXPECT_EQ(seen, (std::vector<std::string>{"activate", "deactivate", "activate"}));
  EXPECT_TRUE(app.isActive());
  EXPECT_EQ(NativeApplication::instance().get(), &app);
}

TEST_F(NativeApplicationTest, DeviceKeysReachKeyListeners) {
  std::vector<unsigned> keys;
  app.addEventListener(KeyboardEvent::KEY_DOWN, [&](Event& e) {
    // The cast relies on key events being dispatched as KeyboardEvent objects.
    auto& k = static_cast<KeyboardEvent&>(e);
    keys.push_back(k.keyCode);
    if (k.keyCode == NativeApplication::BACK) e.preventDefault();
  });
  EXPECT_FALSE(app.keyDown(NativeApplication::BACK));  // the listener kept the default action
  // The listener sees this key too but does not prevent the default, so the result stays true.
  EXPECT_TRUE(app.keyDown(NativeApplication::HOME));
  EXPECT_TRUE(app.keyUp(NativeApplication::HOME));  // no key-up listener
  EXPECT_EQ(keys, (std::vector<unsigned>{NativeApplication::BACK, NativeApplication::HOME}));
  // Outside the desktop keyboard's codes (Home is 36 there).
  EXPECT_NE(NativeApplication::HOME, 36u);
  EXPECT_NE(NativeApplication::BACK, NativeApplication::HOME);
}

TEST_F(NativeApplicationTest, ExitRunsTheHookAndIsRemembered) {
  EXPECT_FALSE(app.exitRequested());
  app.exit(3);  // no hook yet: only remembered
  EXPECT_TRUE(app.exitRequested());
  EXPECT_EQ(app.exitCode(), 3);
  std::vector<int> codes;
  app.setExitHook([&](int c) {
    codes.push_back(c);
    // exit() must cope with its hook being replaced while it runs. The code is recorded first, and
    // the lambda does nothing after this call.
    app.setExitHook(nullptr);  // a hook may remove itself
  });
  app.exit(0);
  // No hook is left to call, yet the newer code still replaces the remembered 0.
  app.exit(1);
  EXPECT_EQ(codes, (std::vector<int>{0}));
  EXPECT_EQ(app.exitCode(), 1);
}

TEST_F(NativeApplicationTest, IdleModeTellsTheHookOnChange) {
  std::vector<SystemIdleMode> modes;
  app.setIdleModeHook([&](SystemIdleMode m) { modes.push_back(m); });
  app.setSystemIdleMode(SystemIdleMode::KEEP_AWAKE);
  // Repeating the current mode is not a change, so three calls give two notices.
  app.setSystemIdleMode(SystemIdleMode::KEEP_AWAKE);
  app.setSystemIdleMode(SystemIdleMode::NORMAL);
  EXPECT_EQ(modes,
            (std::vector<SystemIdleMode>{SystemIdleMode::KEEP_AWAKE, SystemIdleMode::NORMAL}));
}

TEST_F(NativeApplicationTest, ResetForgetsEverything) {
  int calls = 0;
  app.addEventListener(Event::ACTIVATE, [&](Event&) { ++calls; });
  app.setExitHook([&](int) { ++calls; });
  app.setIdleModeHook([&](SystemIdleMode) { ++calls; });
  app.activate();
  app.setSystemIdleMode(SystemIdleMode::KEEP_AWAKE);
  app.exit(2);
  EXPECT_EQ(calls, 3);
  NativeApplication::resetForTests();
  EXPECT_FALSE(app.isActive());
  EXPECT_FALSE(app.exitRequested());
  EXPECT_EQ(app.systemIdleMode(), SystemIdleMode::NORMAL);
  // The same three calls as before would each add one if a listener or hook had survived. The idle
  // mode call counts as a change again because the reset went back to NORMAL.
  app.activate();
  app.setSystemIdleMode(SystemIdleMode::KEEP_AWAKE);
  app.exit(2);
  EXPECT_EQ(calls, 3);
}

// The state has to be set before ACTIVATE is dispatched; otherwise the nested deactivate() would
// find the application inactive and send nothing. Nor may activate() set it again afterwards.
TEST_F(NativeApplicationTest, ListenerMayDeactivateDuringActivate) {
  std::vector<std::string> seen;
  app.addEventListener(Event::ACTIVATE, [&](Event& e) {
    seen.push_back(e.type());
    app.deactivate();
  });
  app.addEventListener(Event::DEACTIVATE, [&](Event& e) { seen.push_back(e.type()); });
  app.activate();
  EXPECT_EQ(seen, (std::vector<std::string>{"activate", "deactivate"}));
  EXPECT_FALSE(app.isActive());
}
