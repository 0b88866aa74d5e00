// The media view's video player on the program's real decoder and a real clip: the picture
// comes and fits, the duration is the clip's length less half a second, loops play it again,
// and a clip that cannot play is reported and never shown.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

#include "PictureFixture.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/sound/NullSoundDevice.hpp"
#include "runtime/video/decoder/AvVideoDecoder.hpp"
#include "support/PacedClock.hpp"

namespace picturetest {
namespace {

class RealVideoTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    for (const char* clip : {"clip.mp4", "clip-720p.mp4", "audio-only.m4a"})
      fs::copy_file(fs::path(PLOX_SOURCE_DIR) / "tests/media" / clip, folder / clip);
    runtime::AvVideoDecoder::install();
  }
};

TEST_F(RealVideoTest, AClipPlaysInAViewLoopsAndFinishes) {
  auto clip = viewClip();
  auto view = plox::Picture::getInstance(clip);
  int finished = 0, started = 0;
  view->onFinish = [&] { ++finished; };
  view->fill(runtime::Value::record({{"video", "clip.mp4"}}));
  view->video()->onVideo = [&](plox::VideoWrapper&) { ++started; };
  view->video()->loop(2);
  view->play();
  step(5);
  ASSERT_EQ(started, 1);
  EXPECT_NEAR(view->video()->duration, 2.5, 0.05);
  EXPECT_EQ(view->video()->videoWidth(), 320);
  EXPECT_TRUE(shown(view->video(), *clip));
  step(60);
  EXPECT_NEAR(view->video()->position, 1, 0.1);
  EXPECT_EQ(view->timeText(), "00:01 / 00:02");
  step(150);  // past the first play's end: it went back to the start
  EXPECT_EQ(finished, 0);
  EXPECT_LT(view->video()->position, 1.5);
  step(150);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(view->isPlaying);
}

// The loudest sample heard over the last tenth of a second.
int loudest(const runtime::NullPcmOutput& voice) {
  const auto heard = voice.heard();
  int peak = 0;
  for (std::size_t i = heard.size() - std::min<std::size_t>(heard.size(), 8820); i < heard.size();
       ++i)
    peak = std::max(peak, std::abs(int{heard[i]}));
  return peak;
}

TEST_F(RealVideoTest, TheSoundSwitchAndTheEffectsVolumeReachAClipsSound) {
  auto* device = dynamic_cast<runtime::NullSoundDevice*>(&runtime::SoundMixer::device());
  ASSERT_NE(device, nullptr);
  auto player = plox::VideoWrapper::create();
  auto holder = viewClip();
  holder->addChild(player);
  player->setUri(std::string("clip.mp4"));
  player->play();
  step(30);
  auto voice = device->lastPcm();
  ASSERT_NE(voice, nullptr);
  const int full = loudest(*voice);
  EXPECT_GT(full, 1000);
  plox::Sounds::fx->volume = 0.5;
  step(15);
  EXPECT_NEAR(loudest(*voice), full / 2.0, 0.1 * full);
  plox::Sounds::off();
  step(15);
  EXPECT_EQ(loudest(*voice), 0);
  plox::Sounds::on();
  plox::Sounds::fx->volume = 1;
  step(15);
  EXPECT_NEAR(loudest(*voice), full, 0.1 * full);
}

// Where the clip's black bar is in the player's picture, in the video's own pixels (the
// picture is made at the size it is drawn at), or -1.
int barOf(const plox::VideoWrapper& player) {
  const auto picture = player.picture()->bitmapData();
  for (int x = 0; picture && x < picture->width(); ++x) {
    const std::uint32_t p = picture->getPixel(x, picture->height() / 4);
    if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 120)
      return static_cast<int>(std::lround(x * player.videoWidth() / picture->width()));
  }
  return -1;
}

TEST_F(RealVideoTest, DraggingTheSeekBarOfAPausedVideoShowsThePictureThere) {
  auto clip = viewClip();
  auto view = plox::Picture::getInstance(clip);
  view->fill(runtime::Value::record({{"video", "clip.mp4"}}));
  view->play();
  step(5);
  ASSERT_TRUE(view->video()->streaming);
  view->seekAndPause(40);  // 40 % of the 2.5 s: 1 s in, where the bar is at 240
  step(2);
  const auto bar = [&] { return barOf(*view->video()); };
  EXPECT_EQ(bar(), 240);
  EXPECT_DOUBLE_EQ(view->video()->netStream()->time(), 1);
  // Still paused, the drag goes on: the picture follows at the next tick.
  view->video()->goTo(80);  // 2 s in: the bar is at 480 mod 320
  step(2);
  EXPECT_EQ(bar(), 160);
  EXPECT_TRUE(view->video()->streaming);
  EXPECT_FALSE(view->video()->playing);
}

TEST_F(RealVideoTest, AClipWithoutAPictureIsReportedAndNeverShown) {
  runtime::TraceCapture trace;
  auto player = plox::VideoWrapper::create();
  auto holder = viewClip();
  holder->addChild(player);
  std::vector<std::string> codes;
  player->setUri(std::string("audio-only.m4a"));
  player->netStream()->onStatus = [&](const std::string& c) { codes.push_back(c); };
  player->play();
  step(30);
  EXPECT_EQ(codes, std::vector<std::string>{runtime::NetStream::PLAY_FAILED});
  EXPECT_TRUE(trace.contains("NetStream: cannot play audio-only.m4a: no video stream"));
  EXPECT_FALSE(player->streaming);
  EXPECT_FALSE(player->visible());
}

TEST_F(RealVideoTest, OnARealClockALoopingClipKeepsMovingAfterItStartsOver) {
  auto real = std::make_shared<testsupport::PacedClock>();
  runtime::setProgramClock(real);  // the fixture puts its own back
  auto clip = viewClip();
  auto view = plox::Picture::getInstance(clip);
  // A clip without sound, so only the pictures taken move the decoder on, with pictures large
  // enough to fill its queue before the loop's end.
  view->fill(runtime::Value::record({{"video", "clip-720p.mp4"}}));
  view->video()->loop(3);
  view->play();
  const auto pace = [&] {
    real->tick();
    runtime::Network::poll();
    runtime::SoundMixer::poll();
    plox::Motor::tick();
  };
  auto& player = *view->video();
  for (int i = 0; i < 600 && !player.streaming; ++i) pace();
  ASSERT_TRUE(player.streaming);
  // Near the end of the first pass (1.5 s of the 2 s clip) the decoder is given the time to
  // fill its queue (a build with checks decodes these large pictures at about their pace).
  // The loop's seek comes in the tick that took a picture, so the decoder has room again then.
  for (int i = 0; i < 400 && player.position < 1.3; ++i) pace();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  double before = 0;
  for (int i = 0; i < 400 && player.position >= before; ++i) {
    before = player.position;
    pace();
  }
  ASSERT_LT(player.position, 1) << "started over";
  // The second pass shows the picture due tick after tick, as the first did (timestamps are
  // rounded, so a picture due exactly on a tick may come a millisecond after it).
  const auto barAt = [](double seconds) {
    return 8 * static_cast<int>(std::floor(seconds * 30 + 1e-6)) % 1280;
  };
  int inStep = 0;
  for (int i = 0; i < 120 && inStep < 12; ++i) {
    pace();
    // Within a pixel of the drawn picture.
    const int bar = barOf(player), slack = 1280 / player.picture()->bitmapData()->width();
    const bool due = std::abs(bar - barAt(player.position)) <= slack ||
                     std::abs(bar - barAt(player.position - 0.001)) <= slack;
    inStep = due ? inStep + 1 : 0;
  }
  EXPECT_EQ(inStep, 12) << "at " << player.position << " s the bar is at " << barOf(player);
  EXPECT_TRUE(player.playing);
}

}  // namespace
}  // namespace picturetest
