/*
 * Switches the stage's display state and passes its full-screen event on to the registered
 * functions. The stage listened to is kept beside the listener id, so the listener comes off that
 * same stage even after Plox::stage has changed. Calling init again therefore leaves one listener,
 * and the registered functions stay.
 */
#include "plox/system/FullScreen.hpp"

#include "plox/Plox.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/display/Stage.hpp"

namespace plox {

namespace {

struct State {
  runtime::FnRegistry<void(bool)> listeners;
  runtime::StagePtr stage;
  runtime::ListenerId listener = 0;
};

State& state() {
  static auto* s = new State;
  return *s;
}

void stopListening() {
  State& s = state();
  if (s.stage && s.listener) s.stage->removeEventListener(s.listener);
  s.stage.reset();
  s.listener = 0;
}

}  // namespace

void FullScreen::init() {
  stopListening();
  State& s = state();
  s.stage = Plox::stage;
  if (!s.stage) return;
  s.listener =
      s.stage->addEventListener(runtime::FullScreenEvent::FULL_SCREEN, &FullScreen::onChange);
}

// The status is read from the current Plox::stage at the time of the call; the event itself is not
// consulted.
void FullScreen::onChange(runtime::Event&) { state().listeners.call(status()); }

void FullScreen::on() {
  if (Plox::stage && !Plox::stage->fullScreen()) Plox::stage->setDisplayState("fullScreen");
}

void FullScreen::off() {
  if (Plox::stage) Plox::stage->setDisplayState("normal");
}

void FullScreen::add(const Listener& fn) { state().listeners.add(fn); }

void FullScreen::remove(const Listener& fn) { state().listeners.remove(fn); }

bool FullScreen::status() { return Plox::stage && Plox::stage->fullScreen(); }

void FullScreen::reset() {
  stopListening();
  state().listeners.clear();
}

}  // namespace plox
