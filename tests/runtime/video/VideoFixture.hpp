#pragma once
// Streams on the real decoder, stepped like a headless run: a ManualClock moved 1/60 s a tick,
// the clips of tests/media as the asset folder, the null sound device keeping what it heard.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/sound/NullSoundDevice.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "runtime/video/NetStream.hpp"
#include "runtime/video/decoder/AvVideoDecoder.hpp"

namespace videotest {

inline std::vector<std::uint8_t> media(const std::string& name) {
  std::ifstream in(std::string(PLOX_SOURCE_DIR) + "/tests/media/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The left edge of the clip's black bar: the first dark pixel of a row in the red quadrant;
// -1 when there is none.
inline int barLeft(const runtime::BitmapData& picture) {
  for (int x = 0; x < picture.width(); ++x) {
    const std::uint32_t p = picture.getPixel(x, picture.height() / 4);
    if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 120) return x;
  }
  return -1;
}

// Where the bar of the picture due at `seconds` is (30 pictures a second, 8 pixels each).
inline int barAt(double seconds, int width = 320) {
  return 8 * static_cast<int>(std::floor(seconds * 30 + 1e-6)) % width;
}

// A checksum of every pixel of a picture.
inline std::uint64_t checksum(const runtime::BitmapData& picture) {
  std::uint64_t sum = 1469598103934665603ull;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      sum = (sum ^ picture.getPixel32(x, y)) * 1099511628211ull;
  return sum;
}

class VideoTest : public ::testing::Test {
 protected:
  static constexpr double kTickMs = 1000.0 / 60;

  void SetUp() override {
    previousClock_ = runtime::setProgramClock(clock);
    runtime::Network::setAssetFolder(std::string(PLOX_SOURCE_DIR) + "/tests/media");
    runtime::Network::setTotalTimeoutMs(1e9);
    runtime::SoundMixer::useDevice(sound);
    previousFactory_ = runtime::NetStream::setDecoderFactory(nullptr);
    runtime::AvVideoDecoder::install();
    stream = std::make_shared<runtime::NetStream>();
    stream->onStatus = [this](const std::string& code) { codes.push_back(code); };
    stream->onMetaData = [this](double length) { lengths.push_back(length); };
  }

  void TearDown() override {
    stream.reset();
    runtime::NetStream::setDecoderFactory(previousFactory_);
    runtime::SoundMixer::reset();
    runtime::Network::reset();
    runtime::setProgramClock(previousClock_);
  }

  // One tick of the program: the clock moves on, the network and the stream are polled.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      clock->advance(kTickMs);
      runtime::Network::poll();
      stream->poll();
    }
  }

  // Ticks until the stream reported something (at most `limit` ticks); true when it did.
  bool tickUntilStatus(int limit = 600) {
    for (int i = 0; i < limit && codes.empty(); ++i) tick();
    return !codes.empty();
  }

  void playBytes(const std::vector<std::uint8_t>& bytes) {
    stream->playBytes();
    stream->resetBytes();
    stream->appendBytes(bytes);
    stream->endBytes();
  }

  std::shared_ptr<runtime::ManualClock> clock = std::make_shared<runtime::ManualClock>(1000);
  std::shared_ptr<runtime::NullSoundDevice> sound = std::make_shared<runtime::NullSoundDevice>();
  std::shared_ptr<runtime::NetStream> stream;
  std::vector<std::string> codes;
  std::vector<double> lengths;

 private:
  std::shared_ptr<runtime::Clock> previousClock_;
  runtime::NetStream::Factory previousFactory_;
};

}  // namespace videotest
