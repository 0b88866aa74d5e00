/*
 * Builds a whole WAV file in a byte vector by appending its chunks in order: the RIFF header, an
 * optional LIST chunk, "fmt " and "data". The put helpers append at the end, so the order of calls
 * is the file's layout. The RIFF size is known only at the end and is patched in last.
 */
#pragma once
// Writes small WAV files for the tests: silence of a given format and length.
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// The defaults give one second of 16-bit mono: 8000 frames at 8000 per second, 16000 data bytes.
struct WavSpec {
  int rate = 8000;
  int channels = 1;
  int bits = 16;
  int frames = 8000;
  bool listChunkFirst = false;         // an odd-sized LIST chunk before "fmt "
  bool extensible = false;             // WAVE_FORMAT_EXTENSIBLE header
  std::int64_t claimedDataBytes = -1;  // a "data" size other than the real one
};

// Low byte first, as RIFF wants. Bits above the low 16 are dropped: 0x12345 is written as 45 23.
inline void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
inline void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
// The tag needs at least four characters; its terminating zero is not written.
inline void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  out.insert(out.end(), tag, tag + 4);
}

inline std::vector<std::uint8_t> makeWav(const WavSpec& s) {
  std::vector<std::uint8_t> out;
  putTag(out, "RIFF");
  put32(out, 0);  // patched below
  putTag(out, "WAVE");
  if (s.listChunkFirst) {
    putTag(out, "LIST");
    // The size leaves out the pad byte, so a reader must skip 6 bytes for a size of 5 to land on
    // "fmt ".
    put32(out, 5);
    out.insert(out.end(), {'I', 'N', 'F', 'O', 'x', 0});  // 5 bytes and a pad byte
  }
  // Bytes of one frame over all channels: 2 channels of 16 bits give 4.
  const std::uint32_t block = static_cast<std::uint32_t>(s.channels * s.bits / 8);
  putTag(out, "fmt ");
  put32(out, s.extensible ? 40 : 16);
  put16(out, s.extensible ? 0xFFFE : 1);
  put16(out, static_cast<std::uint32_t>(s.channels));
  put32(out, static_cast<std::uint32_t>(s.rate));
  put32(out, static_cast<std::uint32_t>(s.rate) * block);
  put16(out, block);
  put16(out, static_cast<std::uint32_t>(s.bits));
  if (s.extensible) {
    // The extension after this field is 2 + 4 + 16 = 22 bytes. With the field itself and the 16
    // basic bytes that makes the 40 above.
    put16(out, 22);
    put16(out, static_cast<std::uint32_t>(s.bits));
    put32(out, s.channels == 1 ? 4 : 3);
    // KSDATAFORMAT_SUBTYPE_PCM
    const std::uint8_t guid[16] = {1,    0, 0, 0,    0, 0,    0x10, 0,
                                   0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    out.insert(out.end(), guid, guid + 16);
  }
  const std::uint32_t dataBytes = block * static_cast<std::uint32_t>(s.frames);
  putTag(out, "data");
  // A claimed size changes only this field; the sample bytes appended below stay the same.
  put32(out, s.claimedDataBytes >= 0 ? static_cast<std::uint32_t>(s.claimedDataBytes) : dataBytes);
  // 8-bit samples are unsigned, so their silence is the middle value 0x80; wider ones are signed
  // and rest at 0.
  out.resize(out.size() + dataBytes, s.bits == 8 ? 0x80 : 0);
  // The size leaves out the "RIFF" tag and the size field itself. The default spec makes 12 + 24 +
  // 8 + 16000 = 16044 bytes, so 16036 is stored.
  const std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>((riff >> (8 * i)) & 0xFF);
  return out;
}

}  // namespace testing_support
