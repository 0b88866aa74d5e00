#pragma once
// The application's life cycle as the shell reports it: activation and deactivation (window focus
// and minimising), the device's BACK and HOME keys, the request to exit, and the system idle mode.
// One instance for the program; the shell installs the hooks that act on the real window.
#include <functional>
#include <memory>

#include "runtime/core/EventDispatcher.hpp"

namespace runtime {

enum class SystemIdleMode { NORMAL, KEEP_AWAKE };

class NativeApplication : public EventDispatcher {
 public:
  // Key codes of the device keys, outside the range of the desktop keyboard's codes.
  static constexpr unsigned BACK = 0x01000001;
  static constexpr unsigned HOME = 0x01000002;

  using ExitHook = std::function<void(int code)>;
  using IdleModeHook = std::function<void(SystemIdleMode mode)>;

  static NativeApplication& nativeApplication();
  static std::shared_ptr<NativeApplication> instance();
  // Drops listeners and hooks and returns to the start state (for tests).
  static void resetForTests();

  NativeApplication() = default;

  // Called by the shell. Each dispatches Event::ACTIVATE / DEACTIVATE when the state changes;
  // a repeated report of the same state dispatches nothing.
  void activate();
  void deactivate();
  bool isActive() const { return active_; }

  // Key events for the application's listeners (the shell forwards key presses here as well as
  // to the stage). Returns false when a listener prevented the default.
  bool keyDown(unsigned keyCode, unsigned charCode = 0);
  bool keyUp(unsigned keyCode, unsigned charCode = 0);

  // Asks the program to end with `code`: the hook runs when one is installed; the request is
  // remembered either way for a main loop to see.
  void exit(int code = 0);
  bool exitRequested() const { return exitRequested_; }
  int exitCode() const { return exitCode_; }
  void setExitHook(ExitHook hook) { exitHook_ = std::move(hook); }

  // KEEP_AWAKE keeps the screen on (the shell's hook disables the screen saver).
  void setSystemIdleMode(SystemIdleMode mode);
  SystemIdleMode systemIdleMode() const { return idleMode_; }
  void setIdleModeHook(IdleModeHook hook) { idleHook_ = std::move(hook); }

 private:
  void resetState();

  bool active_ = false;
  bool exitRequested_ = false;
  int exitCode_ = 0;
  SystemIdleMode idleMode_ = SystemIdleMode::NORMAL;
  ExitHook exitHook_;
  IdleModeHook idleHook_;
};

}  // namespace runtime
