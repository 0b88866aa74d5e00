/*
 * Tests the music player, which keeps one current track on top of the sound service. Playing a new
 * name stops the old track and makes the new one Current, playing the current name again does
 * nothing, and stop clears Current so that the same name can start afresh. Time moves through the
 * fixture's tick.
 */
#include <gtest/gtest.h>

#include "SoundsFixture.hpp"
#include "plox/system/Music.hpp"

using plox::Music;
using plox::Sounds;

namespace {

class MusicTest : public plox_test::SoundsFixture {};

TEST_F(MusicTest, TheCurrentTrackIsNotRestartedByPlayingItAgain) {
  Music::play("Music_GUI");
  ASSERT_EQ(Music::Current, "Music_GUI");
  auto track = Sounds::getSound("Music_GUI");
  // Moves the track away from 0, so that a restart would show in its position.
  tick(700);
  Music::play("Music_GUI");
  EXPECT_TRUE(track->isPlaying());
  EXPECT_DOUBLE_EQ(track->position(), 700) << "not started again";
  EXPECT_EQ(runtime::SoundMixer::playingChannels(), 1u);
  EXPECT_EQ(track->group(), Sounds::music);
}

TEST_F(MusicTest, AnotherTrackStopsTheFirstAndClearsPlayedLast) {
  Music::play("Music_GUI");
  auto first = Sounds::getSound("Music_GUI");
  tick(500);
  // The test fills PlayedLast itself. Playing a different name must empty it, whereas stop, in the
  // next test, leaves it alone.
  Music::PlayedLast = Music::Current;
  Music::play("Music_Game");
  EXPECT_FALSE(first->isPlaying());
  EXPECT_DOUBLE_EQ(first->position(), 0);
  EXPECT_EQ(Music::Current, "Music_Game");
  EXPECT_EQ(Music::sound, Sounds::getSound("Music_Game"));
  EXPECT_TRUE(Music::sound->isPlaying());
  EXPECT_FALSE(Music::PlayedLast.has_value());
  EXPECT_EQ(runtime::SoundMixer::playingChannels(), 1u);
}

TEST_F(MusicTest, StopEndsTheTrackAndAllowsTheSameNameAgain) {
  Music::stop();  // nothing ever started
  EXPECT_FALSE(Music::Current.has_value());
  EXPECT_EQ(Music::sound, nullptr);

  Music::play("Music_GUI");
  tick(300);
  Music::PlayedLast = Music::Current;
  Music::stop();
  EXPECT_FALSE(Music::Current.has_value());
  EXPECT_EQ(Music::PlayedLast, "Music_GUI") << "kept for the game to resume";
  EXPECT_FALSE(Sounds::getSound("Music_GUI")->isPlaying());
  Music::play(*Music::PlayedLast);
  EXPECT_TRUE(Sounds::getSound("Music_GUI")->isPlaying());
  EXPECT_DOUBLE_EQ(Sounds::getSound("Music_GUI")->position(), 0);
}

TEST_F(MusicTest, WhileMutedATrackBecomesCurrentUnplayedAndStaysSo) {
  Sounds::off();
  Music::play("Music_Game");
  EXPECT_EQ(Music::Current, "Music_Game");
  EXPECT_FALSE(Music::sound->isPlaying());
  Sounds::on();
  tick(100);
  EXPECT_FALSE(Music::sound->isPlaying()) << "unmuting starts nothing";
  Music::play("Music_Game");
  EXPECT_FALSE(Music::sound->isPlaying()) << "the current name again does nothing";
  // A different name gets past the check on Current, so this track really starts.
  Music::play("Music_GUI");
  EXPECT_TRUE(Music::sound->isPlaying());
}

}  // namespace
