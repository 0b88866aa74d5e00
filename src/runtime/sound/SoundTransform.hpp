#pragma once
// Volume (0 silent .. 1 full) and pan (-1 left .. 0 centre .. 1 right) of a channel or of the
// whole mix.
#include <algorithm>

namespace runtime {

struct SoundTransform {
  double volume = 1;
  double pan = 0;

  // Gains of the two speakers: the pan fades the far side out, the volume scales both.
  double leftGain() const { return clampedVolume() * (pan > 0 ? 1 - std::min(pan, 1.0) : 1); }
  double rightGain() const { return clampedVolume() * (pan < 0 ? 1 + std::max(pan, -1.0) : 1); }
  double clampedVolume() const { return volume > 0 ? volume : 0; }

  friend bool operator==(const SoundTransform&, const SoundTransform&) = default;
};

}  // namespace runtime
