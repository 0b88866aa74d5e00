#pragma once
// Recognises compressed sound data (WAV, Ogg Vorbis/Opus, MP3) and reads its length from the
// headers, without decoding: the null device plays by the clock and needs nothing more.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace runtime {

struct SoundInfo {
  std::string format;  // "wav", "ogg", "mp3"
  double lengthMs = 0;
  int sampleRate = 0;
  int channels = 0;
};

class SoundFormat {
 public:
  // nullopt when the bytes are none of the known formats or their headers are broken.
  [[nodiscard]] static std::optional<SoundInfo> probe(std::span<const std::uint8_t> bytes);

  [[nodiscard]] static std::optional<SoundInfo> probeWav(std::span<const std::uint8_t> bytes);
  [[nodiscard]] static std::optional<SoundInfo> probeOgg(std::span<const std::uint8_t> bytes);
  static std::optional<SoundInfo> probeMp3(std::span<const std::uint8_t> bytes);
};

}  // namespace runtime
