#pragma once
// The framework's class-wide state in one place: every service, registry and pool back to how a
// fresh process finds it (tests, restarts). Each class resets its own statics; this calls those
// resets in order, so a class that gains class-wide state gives itself a reset and joins here.

namespace plox {

// Stops every service (frame loop, pointer, keyboard, sounds, tweens, screens, level flow) and
// forgets every registration, widget registry and pool, the named values, the configuration and
// the open cookie, and the root and stage. Hooks set on `Plox` and registered screen classes stay.
void resetServices();

}  // namespace plox
