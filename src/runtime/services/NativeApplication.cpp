/*
 * Turns what the shell reports into events for listeners and calls the hooks the shell installed.
 * Each change is stored before listeners or hooks run, so code called from here already reads the
 * new state. The single instance is built on first use and kept for the program; a reset clears it
 * in place.
 */
#include "runtime/services/NativeApplication.hpp"

#include "runtime/core/Event.hpp"

namespace runtime {

std::shared_ptr<NativeApplication> NativeApplication::instance() {
  static std::shared_ptr<NativeApplication> app = std::make_shared<NativeApplication>();
  return app;
}

NativeApplication& NativeApplication::nativeApplication() { return *instance(); }

void NativeApplication::resetForTests() { nativeApplication().resetState(); }

// The hooks are dropped without being called, so the shell hears nothing of the idle mode's return
// to NORMAL.
void NativeApplication::resetState() {
  removeAllEventListeners();
  active_ = false;
  exitRequested_ = false;
  exitCode_ = 0;
  idleMode_ = SystemIdleMode::NORMAL;
  exitHook_ = nullptr;
  idleHook_ = nullptr;
}

void NativeApplication::activate() {
  if (active_) return;
  active_ = true;
  Event e(Event::ACTIVATE);
  dispatchEvent(e);
}

void NativeApplication::deactivate() {
  if (!active_) return;
  active_ = false;
  Event e(Event::DEACTIVATE);
  dispatchEvent(e);
}

bool NativeApplication::keyDown(unsigned keyCode, unsigned charCode) {
  KeyboardEvent e(KeyboardEvent::KEY_DOWN);
  e.keyCode = keyCode;
  e.charCode = charCode;
  return dispatchEvent(e);
}

bool NativeApplication::keyUp(unsigned keyCode, unsigned charCode) {
  KeyboardEvent e(KeyboardEvent::KEY_UP);
  e.keyCode = keyCode;
  e.charCode = charCode;
  return dispatchEvent(e);
}

// Nothing guards against a second request: it replaces the code and runs the hook again.
void NativeApplication::exit(int code) {
  exitRequested_ = true;
  exitCode_ = code;
  // A copy: the hook may replace itself.
  ExitHook hook = exitHook_;
  if (hook) hook(code);
}

void NativeApplication::setSystemIdleMode(SystemIdleMode mode) {
  if (mode == idleMode_) return;
  // Stored first, so a hook that sets the same mode again returns at the check above instead of
  // recursing.
  idleMode_ = mode;
  IdleModeHook hook = idleHook_;
  if (hook) hook(mode);
}

}  // namespace runtime
