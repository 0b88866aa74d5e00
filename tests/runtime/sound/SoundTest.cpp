/*
 * Plays sounds against a manual clock and a device that makes no noise, so positions, gains and
 * end events can be checked to the millisecond. A Sound hands out a SoundChannel per play, the
 * mixer keeps the running channels, and its poll sends SOUND_COMPLETE to those whose time is up.
 * Sounds come from bytes, files, library symbols or the network, where data arrives only on
 * Network::poll. Mixer, library, network and program clock are shared by the whole process, so the
 * fixture sets them up and clears them around each test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/sound/NullSoundDevice.hpp"
#include "runtime/sound/Sound.hpp"
#include "runtime/sound/SoundChannel.hpp"
#include "runtime/sound/SoundLibrary.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "support/WavWriter.hpp"

namespace runtime {
namespace {
namespace fs = std::filesystem;
using testing_support::makeWav;

// One second of 8 kHz mono silence.
std::vector<std::uint8_t> oneSecond() { return makeWav({8000, 1, 16, 8000}); }

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setProgramClock(clock);
    SoundMixer::reset();
  }
  // Channels, symbols and the manual clock would otherwise carry over into the next test.
  void TearDown() override {
    SoundMixer::reset();
    SoundLibrary::clear();
    Network::reset();
    setProgramClock(nullptr);
  }
  // Counts SOUND_COMPLETE of a channel.
  static std::shared_ptr<int> countCompletes(SoundChannel& c) {
    // The listener holds its own reference to the counter, so a channel that outlives the test's
    // local variables can still count.
    auto n = std::make_shared<int>(0);
    c.addEventListener(Event::SOUND_COMPLETE, [n](Event&) { ++*n; });
    return n;
  }
  // Takes an absolute time, not a step. The clock must move before the poll, because the poll ends
  // channels by the time it reads.
  void at(double ms) {
    clock->set(ms);
    SoundMixer::poll();
  }
  // The cast to a reference throws if the mixer runs on another device, so a wrong setup fails at
  // once.
  NullSoundDevice& nullDevice() { return dynamic_cast<NullSoundDevice&>(SoundMixer::device()); }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(SoundTest, PositionRepeatsAndTheEndFollowTheProgramClock) {
  struct Case {
    double startMs;
    int loops;
    double endsAtMs;
    std::vector<std::pair<double, double>> positions;  // (clock, position)
  };
  // Loops 0 and 1 both play once, and each repeat goes back to the start offset, not to 0. From
  // 600 with 3 loops a pass lasts 400 ms, so the end comes at 1200; at 1000 two passes are over
  // and the third is 200 ms in, at position 800.
  const std::vector<Case> cases = {
      {0, 0, 1000, {{0, 0}, {400, 400}, {999, 999}}},
      {0, 1, 1000, {{250, 250}}},
      {0, 2, 2000, {{500, 500}, {1000, 0}, {1500, 500}}},
      {250, 1, 750, {{0, 250}, {500, 750}}},
      {600, 3, 1200, {{0, 600}, {400, 600}, {1000, 800}}},
      {5000, 1, 0, {}},  // past the end: over at once
  };
  auto sound = Sound::fromBytes(oneSecond());
  ASSERT_NE(sound, nullptr);
  EXPECT_DOUBLE_EQ(sound->length(), 1000);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "start " << c.startMs << " loops " << c.loops);
    // The clock runs on from case to case, so all times are counted from here.
    const double t0 = clock->nowMs();
    auto channel = sound->play(c.startMs, c.loops);
    ASSERT_NE(channel, nullptr);
    auto completes = countCompletes(*channel);
    for (auto [when, position] : c.positions) {
      at(t0 + when);
      EXPECT_DOUBLE_EQ(channel->position(), position) << "at " << when;
    }
    // For a sound that is over at once, one millisecond before the end would set the clock back
    // before the play.
    if (c.endsAtMs > 0) {
      at(t0 + c.endsAtMs - 1);
      EXPECT_EQ(*completes, 0);
      EXPECT_TRUE(channel->playing());
    }
    // Even when the start lies past the end, completion waits for a poll, which gives the caller
    // time to add a listener after play returns.
    at(t0 + c.endsAtMs);
    EXPECT_EQ(*completes, 1);
    EXPECT_FALSE(channel->playing());
    EXPECT_DOUBLE_EQ(channel->position(), 1000);
    at(t0 + c.endsAtMs + 5000);
    EXPECT_EQ(*completes, 1) << "once only";
  }
  EXPECT_EQ(SoundMixer::playingChannels(), 0u);
  EXPECT_EQ(nullDevice().busyVoices(), 0);
}

TEST_F(SoundTest, StoppedChannelsKeepTheirPositionAndSendNoEnd) {
  auto sound = Sound::fromBytes(oneSecond());
  auto a = sound->play();
  auto b = sound->play(0, 5);
  auto c = sound->play();
  auto endsA = countCompletes(*a), endsB = countCompletes(*b), endsC = countCompletes(*c);
  at(300);
  a->stop();
  at(600);
  EXPECT_DOUBLE_EQ(a->position(), 300);
  EXPECT_EQ(SoundMixer::playingChannels(), 2u);
  SoundMixer::stopAll();
  // Later than the 5000 ms at which the five loops of b would end, so a channel that was still
  // running would have sent its event by now.
  at(10000);
  EXPECT_EQ(*endsA + *endsB + *endsC, 0);
  EXPECT_DOUBLE_EQ(b->position(), 600);
  EXPECT_EQ(nullDevice().busyVoices(), 0);
}

TEST_F(SoundTest, NoChannelWhenEveryVoiceIsTaken) {
  auto sound = Sound::fromBytes(oneSecond());
  std::vector<std::shared_ptr<SoundChannel>> channels;
  for (int i = 0; i < SoundDevice::kVoices; ++i) channels.push_back(sound->play());
  for (const auto& c : channels) ASSERT_NE(c, nullptr);
  EXPECT_EQ(sound->play(), nullptr);
  channels[3]->stop();
  // The returned channel is dropped at once but keeps its voice, which is why the next play finds
  // none.
  EXPECT_NE(sound->play(), nullptr);
  EXPECT_EQ(sound->play(), nullptr);
  // Voices that played out are free for a play in the same tick, before the mixer's poll.
  clock->set(1000);
  EXPECT_NE(sound->play(), nullptr);
  // Taking over a voice that played out must not swallow its channel's end event: a listener added
  // after the takeover still gets it at the poll.
  auto ends = countCompletes(*channels[0]);
  SoundMixer::poll();
  EXPECT_EQ(*ends, 1);
}

TEST_F(SoundTest, ChannelAndMasterTransformsCombine) {
  auto sound = Sound::fromBytes(oneSecond());
  // A transform is volume, then pan. Pan -1 silences the right side and leaves the left at full
  // volume.
  auto channel = sound->play(0, 0, {0.5, -1});
  ASSERT_NE(channel, nullptr);
  const int voice = 0;
  EXPECT_DOUBLE_EQ(nullDevice().leftGain(voice), 0.5);
  EXPECT_DOUBLE_EQ(nullDevice().rightGain(voice), 0);
  // Gains multiply per side, and a pan to the right lowers only the left by 1 - pan. The master
  // gives 0.5 * 0.5 = 0.25 on the left, times the channel's 0.5 makes 0.125.
  SoundMixer::setSoundTransform({0.5, 0.5});
  EXPECT_DOUBLE_EQ(nullDevice().leftGain(voice), 0.125);
  channel->setSoundTransform({1, 0.25});
  EXPECT_DOUBLE_EQ(nullDevice().leftGain(voice), 0.75 * 0.25);
  EXPECT_DOUBLE_EQ(nullDevice().rightGain(voice), 0.5);
  SoundMixer::setSoundTransform({0, 0});
  EXPECT_DOUBLE_EQ(nullDevice().leftGain(voice), 0);
  EXPECT_TRUE(channel->playing()) << "silence does not stop a channel";
}

TEST_F(SoundTest, DroppedChannelsPlayOnAndListenersMayPlayAgain) {
  auto sound = Sound::fromBytes(oneSecond());
  std::weak_ptr<SoundChannel> dropped = sound->play();
  EXPECT_FALSE(dropped.expired());
  std::shared_ptr<SoundChannel> again;
  auto first = sound->play(500);
  // Runs inside the mixer's poll, so a new channel is added while the mixer is working through the
  // ended ones.
  first->addEventListener(Event::SOUND_COMPLETE, [&](Event&) { again = sound->play(); });
  at(500);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->playing());
  EXPECT_FALSE(dropped.expired());
  at(1000);
  EXPECT_TRUE(dropped.expired());
  at(1500);
  EXPECT_FALSE(again->playing());
}

TEST_F(SoundTest, LibrarySymbolsFromFilesAndBytes) {
  std::string pattern = (fs::temp_directory_path() / "sound-lib-XXXXXX").string();
  // mkdtemp writes the final name into the string itself, so the path may be taken from it only
  // afterwards.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  auto wav = makeWav({8000, 1, 16, 2000});
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // library reads it.
  std::ofstream(dir / "press.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  SoundLibrary::registerFile("Sound_Press", dir / "press.wav");
  // Registering a file that does not exist is accepted; the failure shows up as a null sound on
  // lookup.
  SoundLibrary::registerFile("Sound_Missing", dir / "missing.wav");
  SoundLibrary::registerBytes("Sound_Win", oneSecond());
  SoundLibrary::registerBytes("Sound_Noise", std::vector<std::uint8_t>(100, 7));

  auto press = Sound::fromLibrary("Sound_Press");
  ASSERT_NE(press, nullptr);
  EXPECT_DOUBLE_EQ(press->length(), 250);
  auto win = Sound::fromLibrary("Sound_Win");
  ASSERT_NE(win, nullptr);
  EXPECT_DOUBLE_EQ(win->length(), 1000);
  EXPECT_EQ(Sound::fromLibrary("Sound_Missing"), nullptr);
  EXPECT_EQ(Sound::fromLibrary("Sound_Noise"), nullptr);
  EXPECT_EQ(Sound::fromLibrary("Sound_Unknown"), nullptr);
  EXPECT_EQ(Sound().play(), nullptr) << "a sound without data plays nothing";
  fs::remove_all(dir);
}

// One music stream: the first play of a stream sound takes it, a play while it is taken gets a
// decoded voice, and both keep time and end on the clock.
TEST_F(SoundTest, OneMusicStreamAndVoicesWhileItIsTaken) {
  const fs::path ogg = fs::path(PLOX_SOURCE_DIR) / "tests/runtime/sound/fixtures/tone-1500ms.ogg";
  auto music = Sound::fromFile(ogg, true);
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->stream());
  EXPECT_DOUBLE_EQ(music->length(), 1500);

  auto streamed = music->play(0, 2);
  ASSERT_NE(streamed, nullptr);
  EXPECT_TRUE(nullDevice().streaming());
  EXPECT_EQ(nullDevice().busyVoices(), 1);
  auto decoded = music->play(1000);
  ASSERT_NE(decoded, nullptr) << "the stream is taken: a voice plays it";
  EXPECT_EQ(nullDevice().busyVoices(), 2);
  auto endsStreamed = countCompletes(*streamed), endsDecoded = countCompletes(*decoded);
  // The streamed channel is 500 ms into its second pass of 1500, while the decoded one had only
  // 500 ms left to play and ended long before.
  at(2000);
  EXPECT_DOUBLE_EQ(streamed->position(), 500) << "second repeat";
  EXPECT_EQ(*endsDecoded, 1);
  EXPECT_EQ(*endsStreamed, 0);
  at(3000);
  EXPECT_EQ(*endsStreamed, 1);
  EXPECT_FALSE(nullDevice().streaming());

  // Free again; a start offset and the master volume reach the stream like any voice.
  SoundMixer::setSoundTransform({0.5, 0});
  auto resumed = music->play(1400);
  ASSERT_NE(resumed, nullptr);
  EXPECT_TRUE(nullDevice().streaming());
  EXPECT_DOUBLE_EQ(resumed->position(), 1400);
  EXPECT_DOUBLE_EQ(nullDevice().leftGain(SoundDevice::kStreamVoice), 0.5);
  resumed->stop();
  EXPECT_FALSE(nullDevice().streaming());

  // WAV is never streamed.
  auto wav = Sound::fromBytes(oneSecond());
  EXPECT_FALSE(wav->setStream(true));
  EXPECT_FALSE(wav->stream());
  wav->play();
  EXPECT_FALSE(nullDevice().streaming());
}

TEST_F(SoundTest, LongLibrarySoundsAreStreams) {
  const fs::path ogg = fs::path(PLOX_SOURCE_DIR) / "tests/runtime/sound/fixtures/tone-1500ms.ogg";
  SoundLibrary::registerFile("Music_Track", ogg);
  SoundLibrary::registerBytes("Sound_Long_Wav", makeWav({8000, 1, 16, 8000 * 20}));
  EXPECT_FALSE(Sound::fromLibrary("Music_Track")->stream()) << "shorter than the default";
  // The limit counts at lookup, not at registration: the same symbol now gives a stream, as 1500
  // ms is above 1000. The 20 s WAV is longer still but stays decoded.
  SoundLibrary::setStreamFromMs(1000);
  auto track = Sound::fromLibrary("Music_Track");
  EXPECT_TRUE(track->stream());
  EXPECT_FALSE(Sound::fromLibrary("Sound_Long_Wav")->stream());
  ASSERT_NE(track->play(), nullptr);
  EXPECT_TRUE(nullDevice().streaming());
}

TEST_F(SoundTest, LoadedFromAnAddressPlaysWhenTheDataArrives) {
  std::string pattern = (fs::temp_directory_path() / "sound-url-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  auto wav = oneSecond();
  std::ofstream(dir / "music.wav", std::ios::binary)
      .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  std::ofstream(dir / "text.wav") << "not a sound";
  Network::setAssetFolder(dir);

  auto sound = Sound::fromURL(URLRequest("music.wav"));
  std::vector<std::string> events;
  for (const char* type :
       {Event::OPEN, ProgressEvent::PROGRESS, Event::COMPLETE, ErrorEvent::IO_ERROR}) {
    sound->addEventListener(type, [&](Event& e) { events.push_back(e.type()); });
  }
  auto early = sound->play(0, 2);
  ASSERT_NE(early, nullptr) << "waits for its data";
  EXPECT_DOUBLE_EQ(early->position(), 0);
  // The waiting channel's time starts when the data arrives at 100, not at the play call, so two
  // loops of 1000 ms end at 2100.
  at(100);
  Network::poll();
  EXPECT_EQ(events, (std::vector<std::string>{"open", "progress", "complete"}));
  EXPECT_DOUBLE_EQ(sound->length(), 1000);
  EXPECT_TRUE(early->playing());
  auto ends = countCompletes(*early);
  at(2099);
  EXPECT_EQ(*ends, 0);
  at(2100);
  EXPECT_EQ(*ends, 1);

  auto broken = Sound::fromURL(URLRequest("text.wav"));
  auto missing = Sound::fromURL(URLRequest("nothing.wav"));
  int errors = 0;
  broken->addEventListener(ErrorEvent::IO_ERROR, [&](Event&) { ++errors; });
  missing->addEventListener(ErrorEvent::IO_ERROR, [&](Event&) { ++errors; });
  // Played before the failure is known, so it gets a waiting channel, which the failed load must
  // end. Once the error has been delivered, play returns null instead.
  auto silent = broken->play();
  Network::poll();
  EXPECT_EQ(errors, 2);
  EXPECT_FALSE(silent->playing());
  EXPECT_EQ(broken->play(), nullptr);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace runtime
