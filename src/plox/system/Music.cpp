/*
 * play() records the name it starts, so repeating it returns early; stop() clears that name,
 * letting the track start again.
 */
#include "plox/system/Music.hpp"

namespace plox {

void Music::play(const std::string& name) {
  if (Current && *Current == name) return;
  stop();
  Current = name;
  sound = Sounds::loop(name);
  PlayedLast.reset();
}

void Music::stop() {
  if (!sound) return;
  sound->stop();
  Current.reset();
}

void Music::reset() {
  sound.reset();
  Current.reset();
  PlayedLast.reset();
}

}  // namespace plox
