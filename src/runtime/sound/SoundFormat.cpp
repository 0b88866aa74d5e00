/*
 * Finds the length of a sound from its container fields alone. probe() tries WAV, Ogg and MP3 in
 * turn: WAV walks the chunks up to the data, Ogg takes the codec from the first page and the
 * sample count from the last, and MP3 adds up the samples of its frames. The little-endian readers
 * check no bounds, so a caller has to compare against the size before it reads.
 */
#include "runtime/sound/SoundFormat.hpp"

#include <cstring>

namespace runtime {
namespace {
using Bytes = std::span<const std::uint8_t>;

std::uint32_t le16(Bytes b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t le32(Bytes b, std::size_t at) {
  // The top byte is widened before the shift because a byte of 0x80 or more, promoted to int,
  // would be shifted into the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint64_t le64(Bytes b, std::size_t at) {
  return le32(b, at) | (static_cast<std::uint64_t>(le32(b, at + 4)) << 32);
}
bool tagAt(Bytes b, std::size_t at, const char* tag) {
  const std::size_t n = std::strlen(tag);
  return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

// One Ogg page header at `at`; false when there is none.
struct OggPage {
  // Sample position at the end of the page; all ones when no packet ends on it.
  std::uint64_t granule;
  std::uint32_t serial;
  std::size_t payload;  // offset of the first packet byte
  std::size_t end;      // offset after the page
};
bool oggPageAt(Bytes b, std::size_t at, OggPage& page) {
  // The size test has to precede the read of the version byte, as a matching tag proves only four
  // bytes.
  if (!tagAt(b, at, "OggS") || at + 27 > b.size() || b[at + 4] != 0) return false;
  const std::size_t segments = b[at + 26];
  if (at + 27 + segments > b.size()) return false;
  std::size_t size = 0;
  // The segment table holds the body length in pieces of up to 255 bytes: entries 255 and 10 make
  // 265.
  for (std::size_t i = 0; i < segments; ++i) size += b[at + 27 + i];
  page.granule = le64(b, at + 6);
  page.serial = le32(b, at + 14);
  page.payload = at + 27 + segments;
  page.end = page.payload + size;
  // A page cut off by the end of the data counts as no page.
  return page.end <= b.size();
}
}  // namespace

std::optional<SoundInfo> SoundFormat::probe(Bytes bytes) {
  // WAV and Ogg open with a fixed signature, while an MP3 frame has only a few sync bits to go by,
  // so MP3 comes last.
  if (auto wav = probeWav(bytes)) return wav;
  if (auto ogg = probeOgg(bytes)) return ogg;
  return probeMp3(bytes);
}

std::optional<SoundInfo> SoundFormat::probeWav(Bytes b) {
  if (b.size() < 12 || !tagAt(b, 0, "RIFF") || !tagAt(b, 8, "WAVE")) return std::nullopt;
  SoundInfo info{"wav"};
  std::uint32_t byteRate = 0, blockAlign = 0, format = 0;
  std::uint64_t factFrames = 0, dataBytes = 0;
  bool haveFmt = false, haveData = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = le32(b, at + 4);
    const std::size_t body = at + 8;
    const std::size_t available = b.size() - body;
    if (tagAt(b, at, "fmt ")) {
      // The fields read below reach up to 14 bytes into the chunk, so a shorter one must not get
      // past here.
      if (size < 16 || available < 16) return std::nullopt;
      format = le16(b, body);
      info.channels = static_cast<int>(le16(b, body + 2));
      info.sampleRate = static_cast<int>(le32(b, body + 4));
      byteRate = le32(b, body + 8);
      blockAlign = le16(b, body + 12);
      haveFmt = true;
    } else if (tagAt(b, at, "fact") && available >= 4) {
      factFrames = le32(b, body);
    } else if (tagAt(b, at, "data")) {
      // A streamed or cut file may claim more than it holds.
      dataBytes = std::min<std::uint64_t>(size, available);
      haveData = true;
      // Chunks after the data are not looked at, so a "fmt " chunk has to come before it for the
      // file to be accepted.
      break;
    }
    // Chunks are padded to an even length: a size of 5 moves on by 6.
    at = body + size + (size & 1);
    if (at < body) break;  // overflow
  }
  if (!haveFmt || !haveData || info.sampleRate <= 0 || info.channels <= 0) return std::nullopt;
  const bool pcm = format == 1 || format == 3 || format == 0xFFFE;
  // Whole sample frames give the length: 176400 data bytes at 4 bytes per frame are 44100 frames,
  // or 1000 ms at 44100 Hz. Other formats have no fixed frame size to divide by, so they use the
  // frame count of "fact" and, failing that, the average byte rate.
  if (pcm && blockAlign > 0) {
    info.lengthMs = static_cast<double>(dataBytes / blockAlign) * 1000.0 / info.sampleRate;
  } else if (factFrames > 0) {
    info.lengthMs = static_cast<double>(factFrames) * 1000.0 / info.sampleRate;
  } else if (byteRate > 0) {
    info.lengthMs = static_cast<double>(dataBytes) * 1000.0 / byteRate;
  } else {
    return std::nullopt;
  }
  return info;
}

std::optional<SoundInfo> SoundFormat::probeOgg(Bytes b) {
  OggPage first{};
  if (!oggPageAt(b, 0, first)) return std::nullopt;
  SoundInfo info{"ogg"};
  double timeBase = 0;
  std::uint64_t preSkip = 0;
  const std::size_t p = first.payload;
  if (first.end >= p + 16 && b[p] == 1 && tagAt(b, p + 1, "vorbis")) {
    info.channels = b[p + 11];
    info.sampleRate = static_cast<int>(le32(b, p + 12));
    timeBase = info.sampleRate;
  } else if (first.end >= p + 16 && tagAt(b, p, "OpusHead")) {
    info.channels = b[p + 9];
    // Samples the decoder drops at the start. They are included in the granule, so they come off
    // the length: a last granule of 48312 with a skip of 312 leaves 48000 samples, or 1000 ms.
    preSkip = le16(b, p + 10);
    info.sampleRate = static_cast<int>(le32(b, p + 12));
    timeBase = 48000;  // Opus granules always count 48 kHz samples
  } else {
    return std::nullopt;
  }
  if (timeBase <= 0 || info.channels <= 0) return std::nullopt;
  // The last page of the stream carries the total sample count.
  std::uint64_t granule = 0;
  bool found = false;
  // Searches backwards from the last place where a 27-byte page header fits. The unsigned index
  // cannot go below 0, so the loop ends through the test at the bottom of its body.
  for (std::size_t at = b.size() >= 27 ? b.size() - 27 : 0;; --at) {
    OggPage page{};
    // Pages of another logical stream, and pages on which no packet ends, say nothing about this
    // stream's length and are passed over.
    if (b[at] == 'O' && oggPageAt(b, at, page) && page.serial == first.serial &&
        page.granule != ~0ull) {
      granule = page.granule;
      found = true;
      break;
    }
    if (at == 0) break;
  }
  // Without this test the unsigned subtraction below would wrap to a huge length.
  if (!found || granule < preSkip) return std::nullopt;
  info.lengthMs = static_cast<double>(granule - preSkip) * 1000.0 / timeBase;
  return info;
}

std::optional<SoundInfo> SoundFormat::probeMp3(Bytes b) {
  std::size_t at = 0;
  // Skip an ID3v2 tag (its size is stored in 7-bit bytes).
  if (tagAt(b, 0, "ID3") && b.size() >= 10) {
    // Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the first frame is expected at 267 with the
    // 10-byte tag header.
    at = 10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
    // This flag announces a 10-byte footer, which the stored size leaves out.
    if (b[5] & 0x10) at += 10;
  }
  static constexpr int kBitrates[2][3][15] = {
      // MPEG-1: layer I, II, III
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      // MPEG-2 and 2.5
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}},
  };
  static constexpr int kRates[3][3] = {
      {44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  SoundInfo info{"mp3"};
  std::uint64_t samples = 0;
  int frames = 0;
  while (at + 4 <= b.size()) {
    // Anything that is not a frame, such as a tag at the end, stops the walk; the frames counted
    // so far still stand.
    if (b[at] != 0xFF || (b[at + 1] & 0xE0) != 0xE0) break;
    const int versionBits = (b[at + 1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layerBits = (b[at + 1] >> 1) & 3;    // 1: III, 2: II, 3: I
    const int bitrateIndex = b[at + 2] >> 4;
    const int rateIndex = (b[at + 2] >> 2) & 3;
    const int padding = (b[at + 2] >> 1) & 1;
    // Besides rejecting reserved values, this keeps the table lookups in range: bitrate index 15,
    // rate index 3 and layer bits 0 all lie outside the tables.
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 ||
        rateIndex == 3)
      break;
    const bool mpeg1 = versionBits == 3;
    const int layer = 4 - layerBits;  // 1, 2 or 3
    const int rate = kRates[versionBits == 3 ? 0 : versionBits == 2 ? 1 : 2][rateIndex];
    const int bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * 1000;
    int frameBytes = 0;
    int frameSamples = 0;
    if (layer == 1) {
      frameBytes = (12 * bitrate / rate + padding) * 4;
      frameSamples = 384;
    } else if (layer == 2 || mpeg1) {
      // The division rounds down: 128 kbit/s at 44100 Hz gives 417 bytes, or 418 with padding.
      frameBytes = 144 * bitrate / rate + padding;
      frameSamples = 1152;
    } else {
      frameBytes = 72 * bitrate / rate + padding;
      frameSamples = 576;
    }
    if (frameBytes < 4) break;
    if (frames == 0) {
      info.sampleRate = rate;
      info.channels = ((b[at + 3] >> 6) == 3) ? 1 : 2;
    } else if (rate != info.sampleRate) {
      break;
    }
    samples += static_cast<std::uint64_t>(frameSamples);
    ++frames;
    // Frame bodies are not checked against the size, so a last frame that is cut short still
    // counts in full.
    at += static_cast<std::size_t>(frameBytes);
  }
  // A lone frame-like pair of bytes is more likely noise than a sound.
  if (frames < 2 || info.sampleRate <= 0) return std::nullopt;
  info.lengthMs = static_cast<double>(samples) * 1000.0 / info.sampleRate;
  return info;
}

}  // namespace runtime
