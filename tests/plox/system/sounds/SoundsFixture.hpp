#pragma once
// A sound world on the null device and a manual clock: library sounds of known lengths, the
// sound service started, and one tick = time passes, the mixer reports ends, the loop runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "plox/system/Motor.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/sound/NullSoundDevice.hpp"
#include "runtime/sound/SoundLibrary.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "support/Fixture.hpp"
#include "support/WavWriter.hpp"

namespace plox_test {

// Silence of the given length: 1 kHz, mono, 8 bits, so long sounds stay small.
inline std::vector<std::uint8_t> silence(int ms) {
  return testing_support::makeWav({1000, 1, 8, ms});
}

class SoundsFixture : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    runtime::SoundMixer::reset();
    runtime::SoundLibrary::registerBytes("Sound_Press", silence(1000));
    runtime::SoundLibrary::registerBytes("Sound_Win", silence(500));
    runtime::SoundLibrary::registerBytes("Music_GUI", silence(2000));
    runtime::SoundLibrary::registerBytes("Music_Game", silence(3000));
    runtime::SoundLibrary::registerBytes("Long", silence(200000));
    plox::Sounds::init();
  }
  void TearDown() override {
    FrameworkTest::TearDown();
    runtime::SoundMixer::reset();
    runtime::SoundLibrary::clear();
    runtime::Network::reset();
  }

  // `ms` pass, channel ends are reported, then one tick of the frame loop.
  void tick(double ms = 0) {
    clock_->advance(ms);
    runtime::SoundMixer::poll();
    plox::Motor::tick();
  }
  // The loudest speaker gain of the voices (stopped voices keep their last gains, so this is
  // what a listener hears while the sounds that matter are the only ones playing).
  static double heard() {
    auto& device = dynamic_cast<runtime::NullSoundDevice&>(runtime::SoundMixer::device());
    if (device.busyVoices() == 0) return 0;
    double loudest = 0;
    for (int v = 0; v < runtime::SoundDevice::kVoices; ++v) {
      loudest = std::max({loudest, device.leftGain(v), device.rightGain(v)});
    }
    return loudest;
  }
};

}  // namespace plox_test
