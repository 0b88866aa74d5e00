#pragma once
// Full-screen switch: puts the stage into full-screen or normal display and tells the registered
// functions, with the new status, whenever the stage's display state changes (whoever changed it).
#include "runtime/core/Fn.hpp"

namespace runtime {
class Event;
}

namespace plox {

class FullScreen {
 public:
  using Listener = runtime::Fn<void(bool)>;

  // Listens to the display-state changes of the stage (Plox::stage; leaves an earlier one first).
  static void init();
  // Full screen / normal display; nothing when the stage is already so (or there is no stage).
  static void on();
  static void off();
  // Registering the same function twice is once.
  static void add(const Listener& fn);
  static void remove(const Listener& fn);
  // Whether the stage is in full screen; false without a stage.
  static bool status();

  // Stops listening and forgets the functions (tests).
  static void reset();

 private:
  static void onChange(runtime::Event& e);
};

}  // namespace plox
