#pragma once
// The one current music track. Playing the current name again does nothing; another name stops
// the current track first. PlayedLast is the game's slot for the track to resume after a pause.
#include <optional>
#include <string>

#include "plox/system/Sounds.hpp"

namespace plox {

class Music {
 public:
  // Null (nullopt) when no track is current.
  static inline std::optional<std::string> Current;
  static inline std::optional<std::string> PlayedLast;
  // The sound of the last track started (kept after stop).
  static inline Sounds::Ptr sound;

  // Loops the named track through Sounds::loop (so, while muted, it becomes current unplayed)
  // and clears PlayedLast.
  static void play(const std::string& name);
  // Stops the current track; nothing when none was ever started.
  static void stop();

  // Forgets the track and both names (tests).
  static void reset();
};

}  // namespace plox
