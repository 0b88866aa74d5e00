/*
 * Tests the sound service through whole plays on a clock that moves when a test says so. A name
 * maps to one shared sound object that holds its position, volume, callbacks and group. A tick
 * advances the clock, lets the mixer report ended channels and then runs the frame loop, so
 * positions, gains and finish callbacks are checked after a tick. The last tests look up names
 * that are not library sounds and stream files from a temporary asset folder, with Network::poll
 * delivering the data.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SoundsFixture.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/SoundsGroup.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetSource.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"

using plox::Sounds;
using plox::SoundsGroup;
using plox_test::silence;

namespace {

class SoundsTest : public plox_test::SoundsFixture {};

// ---- the effects group, the mute and what is heard ----

TEST_F(SoundsTest, SilencedEffectsStartNothingAndMakeNoObject) {
  // At volume 0 the effects group makes start return null before any object exists, so a caller
  // must check the pointer.
  Sounds::fx->volume = 0;
  EXPECT_EQ(Sounds::start("Sound_Press"), nullptr);
  EXPECT_FALSE(Sounds::exists("Sound_Press"));
  EXPECT_EQ(runtime::SoundMixer::playingChannels(), 0u);

  // Music does not ask the effects group.
  auto track = Sounds::loop("Music_GUI");
  ASSERT_NE(track, nullptr);
  EXPECT_TRUE(track->isPlaying());
}

TEST_F(SoundsTest, MutedStartGivesTheObjectUnplayedAndNeverFinishes) {
  Sounds::off();
  int finished = 0;
  auto press = Sounds::start("Sound_Press", [&finished] { ++finished; });
  ASSERT_NE(press, nullptr);
  EXPECT_TRUE(Sounds::exists("Sound_Press"));
  EXPECT_FALSE(press->isPlaying());
  auto track = Sounds::loop("Music_GUI");
  ASSERT_NE(track, nullptr);
  EXPECT_FALSE(track->isPlaying());
  // 2500 ms pass, well over the 1000 ms of the effect, so a finish callback would have had time to
  // run.
  for (int i = 0; i < 5; ++i) tick(500);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(runtime::SoundMixer::playingChannels(), 0u);
}

TEST_F(SoundsTest, MuteSilencesWhatPlaysWithoutStoppingIt) {
  auto track = Sounds::loop("Music_GUI");
  // A new channel is silent until a tick has set its volume, so one is needed before listening.
  tick(10);
  EXPECT_DOUBLE_EQ(heard(), 1);
  Sounds::off();
  tick(10);
  EXPECT_DOUBLE_EQ(runtime::SoundMixer::soundTransform().volume, 0);
  EXPECT_DOUBLE_EQ(heard(), 0);
  EXPECT_TRUE(track->isPlaying());
  // Two ticks of 10 ms: playback went on while muted.
  EXPECT_DOUBLE_EQ(track->position(), 20);
  Sounds::on();
  // The mixer settings are plain fields; the next tick carries them to the mixer.
  Sounds::mixerVolume = 0.5;
  Sounds::mixerPan = -1;
  tick(10);
  EXPECT_DOUBLE_EQ(runtime::SoundMixer::soundTransform().volume, 0.5);
  EXPECT_DOUBLE_EQ(runtime::SoundMixer::soundTransform().pan, -1);
  // Panned fully left, the left side still carries the whole 0.5, and heard() takes the louder
  // side.
  EXPECT_DOUBLE_EQ(heard(), 0.5);
}

TEST_F(SoundsTest, ChannelVolumeIsTheSoundsTimesItsGroupsFromTheNextTick) {
  struct Case {
    const char* group;
    double soundVolume;
    double groupVolume;
  };
  const std::vector<Case> cases = {
      {"fx", 1, 1}, {"fx", 0.5, 1}, {"fx", 0.5, 0.5}, {"music", 1, 0}, {"music", 0.25, 0.8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.soundVolume << " x " << c.groupVolume);
    // Groups are shared between rows, and the previous row may have left one at 0, which would
    // keep an effect from starting.
    Sounds::fx->volume = Sounds::music->volume = 1;
    auto s =
        std::string(c.group) == "fx" ? Sounds::start("Sound_Press") : Sounds::loop("Music_GUI");
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->channel(), nullptr);
    EXPECT_DOUBLE_EQ(s->channel()->soundTransform().volume, 0) << "silent until the first tick";
    s->volume = c.soundVolume;
    s->pan = 0.5;
    SoundsGroup::getGroup(c.group)->volume = c.groupVolume;
    tick(1);
    EXPECT_DOUBLE_EQ(s->channel()->soundTransform().volume, c.soundVolume * c.groupVolume);
    EXPECT_DOUBLE_EQ(s->channel()->soundTransform().pan, 0.5);
    // Pan 0.5 leaves the louder side at the full product, for example 0.25 * 0.8 = 0.2 in the last
    // row.
    EXPECT_DOUBLE_EQ(heard(), c.soundVolume * c.groupVolume);
    // Ends this voice so that the next row hears nothing but its own sound.
    s->stop();
  }
}

TEST_F(SoundsTest, SilencedMusicGroupStillStartsTracksSilently) {
  // Unlike effects, a music track at group volume 0 does start and moves on, so raising the volume
  // later finds it under way.
  Sounds::music->volume = 0;
  auto track = Sounds::loop("Music_Game");
  ASSERT_TRUE(track->isPlaying());
  tick(100);
  EXPECT_DOUBLE_EQ(heard(), 0);
  EXPECT_DOUBLE_EQ(track->position(), 100);
}

// ---- groups ----

TEST_F(SoundsTest, ASoundBelongsToOneGroupAtATime) {
  auto s = Sounds::getSound("Sound_Press");
  EXPECT_EQ(s->group(), nullptr);
  s->play();
  EXPECT_EQ(s->group(), Sounds::fx) << "a sound without a group plays in fx";
  // loop moves the sound to music and start moves it back to fx, leaving the old group in both
  // cases.
  s->loop();
  EXPECT_EQ(s->group(), Sounds::music);
  EXPECT_TRUE(Sounds::music->contains(*s));
  EXPECT_FALSE(Sounds::fx->contains(*s));
  s->start();
  EXPECT_TRUE(Sounds::fx->contains(*s));
  EXPECT_FALSE(Sounds::music->contains(*s));

  EXPECT_TRUE(s->setGroup("music"));
  EXPECT_EQ(s->group(), Sounds::music);
  // An unknown group name is refused and the present group stays.
  EXPECT_FALSE(s->setGroup("voices"));
  EXPECT_EQ(s->group(), Sounds::music);
  EXPECT_EQ(SoundsGroup::getGroup("voices"), nullptr);
  EXPECT_EQ(Sounds::fx->size(), 0u);
  EXPECT_EQ(Sounds::music->size(), 1u);
}

// ---- one sound: start, loop, pause, goto, end ----

TEST_F(SoundsTest, StartOfAPlayingSoundRestartsIt) {
  auto s = Sounds::start("Sound_Press");
  tick(400);
  EXPECT_DOUBLE_EQ(s->position(), 400);
  auto again = Sounds::start("Sound_Press");
  EXPECT_EQ(again, s) << "one object per name";
  EXPECT_DOUBLE_EQ(s->position(), 0);
  tick(100);
  EXPECT_DOUBLE_EQ(s->position(), 100);
  // The restart gave up the old channel instead of playing over it.
  EXPECT_EQ(runtime::SoundMixer::playingChannels(), 1u);
}

TEST_F(SoundsTest, TheEndOfAPlayStopsTheSoundThenCallsOnFinish) {
  std::vector<std::string> log;
  // Declared before the assignment because the callback captures s by reference and reads it when
  // the sound ends, by which time it is set.
  Sounds::Ptr s;
  s = Sounds::start("Sound_Press", [&] {
    log.push_back(s->isPlaying() ? "finish while playing" : "finish idle");
  });
  tick(500);
  EXPECT_DOUBLE_EQ(s->percent(), 50);
  tick(499);
  EXPECT_TRUE(log.empty());
  tick(1);
  // The entry shows the order: the sound is already stopped when the callback runs.
  EXPECT_EQ(log, std::vector<std::string>{"finish idle"});
  EXPECT_FALSE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->position(), 0);
  EXPECT_DOUBLE_EQ(s->percent(), 0);
  tick(5000);
  EXPECT_EQ(log.size(), 1u);

  // Stopping or pausing is no end.
  s->start(0, [&] { log.push_back("after stop"); });
  tick(100);
  s->stop();
  // Playing and then pausing without a tick between must not reach the callback either.
  s->play();
  s->pause();
  tick(5000);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(SoundsTest, RepeatsPlayBackToBackAndFinishCanStartAgain) {
  auto s = Sounds::getSound("Sound_Win");  // 500 ms
  int finished = 0;
  s->start(3, [&] {
    // The restart relies on the sound being stopped before the callback runs; stopping it
    // afterwards would end the new play. The new callback must also survive the return of the old
    // one, or finished would stay at 1.
    if (++finished == 1) s->start(0, [&] { ++finished; });
  });
  // Three repeats last 1500 ms. At 1499 the third has run for 1499 - 1000 = 499 ms.
  tick(1499);
  EXPECT_EQ(finished, 0);
  EXPECT_DOUBLE_EQ(s->position(), 499) << "third repeat";
  tick(1);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(s->isPlaying()) << "restarted from its own finish callback";
  tick(500);
  EXPECT_EQ(finished, 2);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SoundsTest, ALoopCounts999999RepeatsAndClearsOnFinish) {
  auto s = Sounds::getSound("Music_GUI");
  bool called = false;
  // Set beforehand to show that loop drops a callback left from earlier use.
  s->onFinish = [&called] { called = true; };
  Sounds::loop("Music_GUI");
  EXPECT_EQ(s->loops(), 999999u);
  EXPECT_FALSE(s->onFinish);
  for (int i = 0; i < 20; ++i) tick(1000);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->position(), 0);  // 20 s into 2 s repeats
  // Not endless: the last of the 999999 repeats ends.
  tick(2000.0 * 999999 - 20000 - 1);
  // In all, 2000 * 999999 - 1 ms have passed, which is 1 ms short of the end of the last repeat.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_DOUBLE_EQ(s->position(), 1999);
  tick(1);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(called);
}

TEST_F(SoundsTest, PauseKeepsTheLastTicksPositionAndPlayResumesThere) {
  auto s = Sounds::start("Sound_Press");
  tick(300);
  clock_->advance(50);  // heard but not yet taken by a tick
  // Position is sampled at ticks, so pausing keeps 300 and the 50 ms since then are played again
  // on resume. A null result from pause or play means there was nothing to change.
  EXPECT_NE(s->pause(), nullptr);
  EXPECT_EQ(s->pause(), nullptr) << "nothing to do";
  EXPECT_DOUBLE_EQ(s->position(), 300);
  tick(1000);
  EXPECT_DOUBLE_EQ(s->position(), 300);
  EXPECT_NE(s->play(), nullptr);
  EXPECT_EQ(s->play(), nullptr) << "already playing";
  tick(200);
  EXPECT_DOUBLE_EQ(s->position(), 500);
}

TEST_F(SoundsTest, GotoClampsAndPlaysFromThatShare) {
  struct Case {
    double percent;
    double offset;
  };
  // Shares of a 1000 ms sound, limited to 0 to 100 percent. 33.33 percent is 333.3 ms, cut to 333,
  // and NaN counts as 0.
  const std::vector<Case> cases = {{50, 500}, {-20, 0}, {150, 1000}, {33.33, 333}, {NAN, 0}};
  auto s = Sounds::getSound("Sound_Press");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    s->start();
    tick(100);
    s->pause();
    s->goTo(c.percent);
    // Holds for the 150 row too: it starts at 1000, the very end, and no tick has run yet to
    // report that.
    EXPECT_TRUE(s->isPlaying()) << "a paused sound plays after goto";
    EXPECT_DOUBLE_EQ(s->position(), c.offset);
    s->stop();
  }
}

TEST_F(SoundsTest, PositionWritesTheNextStartInWholeMilliseconds) {
  auto s = Sounds::getSound("Sound_Press");
  // Fractions are cut, not rounded: 250.9 becomes 250. Negative values become 0.
  s->setPosition(250.9);
  EXPECT_DOUBLE_EQ(s->position(), 250);
  s->setPosition(-5);
  EXPECT_DOUBLE_EQ(s->position(), 0);
  s->setPosition(700.2);
  s->play();
  // Starts from 700, so 100 ms later the position is 800 of 1000, or 80 percent.
  tick(100);
  EXPECT_DOUBLE_EQ(s->position(), 800);
  EXPECT_DOUBLE_EQ(s->percent(), 80);
}

TEST_F(SoundsTest, OnStreamOncePerPlayAtTheFirstTickPastZero) {
  auto s = Sounds::getSound("Sound_Press");
  int streams = 0;
  s->onStream = [&streams] { ++streams; };
  s->play();
  // Runs the frame loop without letting time pass.
  tick(0);
  EXPECT_EQ(streams, 0) << "position still 0";
  EXPECT_FALSE(s->streaming());
  tick(10);
  tick(10);
  EXPECT_EQ(streams, 1);
  EXPECT_TRUE(s->streaming());
  // Pausing and playing again counts as a new play, so onStream fires once more although the sound
  // resumes at 20 ms and not at 0.
  s->pause();
  s->play();
  tick(10);
  EXPECT_EQ(streams, 2);
}

TEST_F(SoundsTest, StaticStopOfANameNeverPlayedMakesItIdle) {
  // Stopping a name that has no object yet creates and loads it rather than doing nothing.
  Sounds::stop("Music_Game");
  ASSERT_TRUE(Sounds::exists("Music_Game"));
  auto s = Sounds::getSound("Music_Game");
  EXPECT_FALSE(s->isPlaying());
  EXPECT_NE(s->sound(), nullptr) << "loaded from the library";
  EXPECT_DOUBLE_EQ(s->duration(), 3000);

  auto a = Sounds::start("Sound_Press");
  auto b = Sounds::loop("Music_GUI");
  Sounds::stopAll();
  EXPECT_FALSE(a->isPlaying());
  EXPECT_FALSE(b->isPlaying());
  EXPECT_EQ(runtime::SoundMixer::playingChannels(), 0u);
}

TEST_F(SoundsTest, NoFreeChannelMeansNotPlaying) {
  std::vector<Sounds::Ptr> voices;
  for (int i = 0; i < runtime::SoundDevice::kVoices; ++i) {
    // A separate name per voice is needed, because one name has one object and would restart on
    // its own channel.
    runtime::SoundLibrary::registerBytes("Voice" + std::to_string(i), silence(1000));
    voices.push_back(Sounds::start("Voice" + std::to_string(i)));
    ASSERT_TRUE(voices.back()->isPlaying());
  }
  auto extra = Sounds::start("Sound_Press");
  // The object is still returned when no channel is free, so a non-null result does not prove that
  // it plays. goTo and stop must cope with its null channel.
  ASSERT_NE(extra, nullptr);
  EXPECT_FALSE(extra->isPlaying());
  EXPECT_EQ(extra->channel(), nullptr);
  extra->goTo(50);
  extra->stop();
  tick(10);
  EXPECT_FALSE(extra->isPlaying());
}

// ---- time texts ----

TEST_F(SoundsTest, TimeTextsShowMinutesAndSecondsAndFillTheFields) {
  auto s = Sounds::getSound("Long");  // 200 s
  auto position = std::make_shared<runtime::TextField>();
  auto length = std::make_shared<runtime::TextField>();
  s->positionTextField = position;
  s->durationTextField = length;
  EXPECT_EQ(s->timeText(), "00:00 / 03:20");
  s->play();
  // 65.4 s is 1 minute 5.4 seconds; the fraction is dropped.
  tick(65400);
  EXPECT_EQ(s->timeText(), "01:05 / 03:20");
  EXPECT_EQ(position->text(), "01:05");
  EXPECT_EQ(length->text(), "03:20");
  // Drops the last owning pointer. The sound does not keep the field alive and must still work out
  // the text without it.
  position.reset();
  EXPECT_EQ(s->positionText(), "01:05") << "a field that died is left alone";
}

// ---- bytes ----

TEST_F(SoundsTest, BytesMakeAnEffectUnderTheFileName) {
  auto first = Sounds::fromBytes("voice.wav", silence(400));
  EXPECT_EQ(first->group(), Sounds::fx);
  EXPECT_EQ(Sounds::getSound("voice.wav"), first);
  EXPECT_DOUBLE_EQ(first->duration(), 400);
  EXPECT_DOUBLE_EQ(first->percentLoaded(), 100);
  first->play();
  // The new object takes over the name. The old one lives on through the test's pointer, but it
  // has been stopped.
  auto second = Sounds::fromBytes("voice.wav", silence(800));
  EXPECT_FALSE(first->isPlaying()) << "the replaced object is stopped";
  EXPECT_EQ(Sounds::getSound("voice.wav"), second);
  EXPECT_DOUBLE_EQ(second->duration(), 800);

  auto junk = Sounds::fromBytes("notes.txt", std::vector<std::uint8_t>{'h', 'i'});
  EXPECT_EQ(junk->sound(), nullptr);
  // With nothing to play, play returns the object itself, not the null that means already playing.
  EXPECT_EQ(junk->play(), junk);
  EXPECT_FALSE(junk->isPlaying());
  EXPECT_DOUBLE_EQ(junk->duration(), 0);
  EXPECT_DOUBLE_EQ(junk->percentLoaded(), 0);
}

TEST_F(SoundsTest, ASoundOfALibraryLoadedAtRunTimeIsFoundThroughItsAddress) {
  auto source = std::make_shared<runtime::AssetMemory>();
  source->add("library.xml", R"(<library><sound name="Sound_Extra" src="extra.wav"/></library>)");
  const std::vector<std::uint8_t> wav = silence(700);
  source->add("extra.wav", std::string(wav.begin(), wav.end()));
  std::shared_ptr<const runtime::AssetLibrary> fetched =
      runtime::AssetLibrary::open(source, nullptr, false);
  std::vector<std::string> asked;
  auto previous = plox::Utils::setLibraryLookup(
      [&](const std::string& url) -> std::shared_ptr<const runtime::AssetLibrary> {
        asked.push_back(url);
        return url == "extras.pack" ? fetched : nullptr;
      });
  runtime::TraceCapture trace;
  auto s = Sounds::start("Sound_Extra", nullptr, std::string("extras.pack"));
  // Restored before the first ASSERT, since a failed one leaves the test at once and the lookup
  // would keep references to dead locals.
  plox::Utils::setLibraryLookup(previous);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->sound(), nullptr) << "the sound of the named library";
  EXPECT_DOUBLE_EQ(s->duration(), 700);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FALSE(trace.contains("stays silent"));
  EXPECT_EQ(asked, std::vector<std::string>{"extras.pack"});
}

// ---- names that are no library sound ----

class SoundsAddressTest : public SoundsTest {
 protected:
  void SetUp() override {
    // The base setup runs first and the asset folder is set last, once its files exist.
    SoundsTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "plox-sounds-XXXXXX").string();
    // mkdtemp replaces the X characters in the buffer with the name it chose, so root_ is taken
    // from pattern afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    assets_ = root_ / "assets";
    std::filesystem::create_directories(assets_ / "audio");
    write(assets_ / "audio" / "tone.wav", silence(600));
    write(assets_ / "text.wav", std::vector<std::uint8_t>{'n', 'o', 'p', 'e'});
    write(root_ / "outside.wav", silence(600));
    std::filesystem::create_symlink(root_ / "outside.wav", assets_ / "link.wav");
    runtime::Network::setAssetFolder(assets_);
  }
  void TearDown() override {
    // The base teardown goes first so that sounds and network are reset before the files are
    // deleted.
    SoundsTest::TearDown();
    std::filesystem::remove_all(root_);
  }
  static void write(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the file is complete when write
    // returns.
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path root_, assets_;
};

TEST_F(SoundsAddressTest, OnlyWebAddressesAndAssetFilesAreStreamed) {
  struct Case {
    std::string name;
    bool streamed;
  };
  // The scheme is matched without regard to case and a query part is accepted. A file name has to
  // lead to an existing file that really lies inside the asset folder, after ".." steps and links
  // are followed.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:9/a.mp3", true},
      {"HTTPS://127.0.0.1:9/b.ogg?x=1", true},
      {"audio/tone.wav", true},
      {"audio/tone.wav?v=2", true},
      {"Sound_Typo", false},  // no library sound and no file
      {"audio/missing.wav", false},
      {"../outside.wav", false},
      {"audio/../../outside.wav", false},
      {"link.wav", false},  // a link out of the folder
      {(root_ / "outside.wav").string(), false},
      {"file://" + (root_ / "outside.wav").string(), false},
      {"ftp://127.0.0.1/c.mp3", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime::TraceCapture trace;
    auto s = Sounds::getSound(c.name);
    // Checks that a stream object was made, not that data arrived, so the web rows need no server
    // to answer.
    EXPECT_EQ(s->sound() != nullptr, c.streamed);
    // A refused name leaves a trace message; a streamed one must not.
    EXPECT_EQ(trace.contains("stays silent"), !c.streamed);
    if (!c.streamed) {
      s->play();
      EXPECT_FALSE(s->isPlaying());
      EXPECT_EQ(runtime::SoundMixer::playingChannels(), 0u);
    }
    EXPECT_EQ(Sounds::getSound(c.name), s) << "made once";
  }
}

TEST_F(SoundsAddressTest, AStreamedAssetFilePlaysOnceItArrives) {
  int finished = 0;
  auto s = Sounds::start("audio/tone.wav", [&finished] { ++finished; });
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->isPlaying());
  // Nothing has been delivered yet, so the duration is unknown and percent must give 0 rather than
  // the NaN of 0 / 0.
  tick(0);
  EXPECT_DOUBLE_EQ(s->percent(), 0) << "length not known yet";
  EXPECT_FALSE(std::isnan(s->percent()));
  // Delivers the file. From here the duration is known and percentages mean something.
  runtime::Network::poll();
  EXPECT_DOUBLE_EQ(s->duration(), 600);
  EXPECT_DOUBLE_EQ(s->percentLoaded(), 100);
  tick(300);
  EXPECT_DOUBLE_EQ(s->percent(), 50);
  tick(300);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(SoundsAddressTest, AStreamThatIsNoSoundGoesIdleWithoutFinishing) {
  int finished = 0;
  auto s = Sounds::start("text.wav", [&finished] { ++finished; });
  ASSERT_TRUE(s->isPlaying());
  // Delivers four bytes of text that cannot be decoded. The sound counted as playing until then
  // and must go idle without reporting a normal end.
  runtime::Network::poll();
  tick(1000);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(finished, 0);
}

}  // namespace
