// Video and online-video streams of media views: the player waits for a picture, fits it and
// plays; loops; no decoder and no embeddable player are reported, never played as if they worked;
// the controls fade with the pointer over a playing video.
#include "PictureFixture.hpp"
#include "plox/com/google/YoutubePlayer.hpp"
#include "plox/gui/YouTubeWrapper.hpp"
#include "plox/system/Cursor.hpp"
#include "runtime/core/Trace.hpp"

namespace picturetest {
namespace {

using plox::Picture;
using runtime::Value;

// Leaves the decoder factory unset, so the view has to cope with a stream that can never deliver a
// picture.
TEST_F(PictureTest, WithoutADecoderAVideoIsReportedAndNeverShows) {
  runtime::TraceCapture trace;
  auto clip = viewClip();
  auto view = Picture::getInstance(clip);
  // The query part is there to be left out: the trace below must name the file without it.
  view->fill(Value::record({{"video", "films/intro.flv?token=s3cret"}}));
  EXPECT_EQ(view->timeText(), "00:00 / 01:00");  // no metadata yet
  view->button->_mouseDown();
  EXPECT_TRUE(view->isPlaying);
  // Half a second of ticks gives a message repeated on each tick the chance to show up in the
  // count at the end.
  step(30);
  EXPECT_TRUE(
      trace.contains("NetStream: no video decoder in this build; cannot play films/intro.flv"));
  EXPECT_FALSE(trace.contains("s3cret"));
  EXPECT_FALSE(view->video()->streaming);
  EXPECT_FALSE(view->video()->visible());  // hidden until a picture comes
  view->stop();
  EXPECT_FALSE(view->isPlaying);
  const auto failures = std::count_if(trace.lines().begin(), trace.lines().end(), [](auto& l) {
    return l.find("no video decoder") != std::string::npos;
  });
  EXPECT_EQ(failures, 1);  // once per start, not once per tick
}

TEST_F(PictureTest, RefusedVideoAddresses) {
  useScriptedVideo();
  runtime::TraceCapture trace;
  // Covers a local file by scheme and by absolute path, a climb out of the folder at once and one
  // that first enters a subfolder (one step in, two steps out), and a scheme other than the web's.
  for (const char* address : {"file:///etc/passwd", "/etc/passwd", "../outside.flv",
                              "films/../../x.flv", "ftp://host/x.flv"}) {
    SCOPED_TRACE(address);
    // The script is shared by all rounds, so an address left from an earlier one would hide a
    // refusal.
    video.opened.reset();
    auto player = plox::VideoWrapper::create();
    std::vector<std::string> codes;
    player->setUri(std::string(address));
    // Attached before start, because no step follows: the refusal has to be reported within that
    // call.
    player->netStream()->onStatus = [&](const std::string& c) { codes.push_back(c); };
    player->start();
    EXPECT_FALSE(video.opened);
    EXPECT_EQ(codes, std::vector<std::string>{runtime::NetStream::STREAM_NOT_FOUND});
  }
}

TEST_F(PictureTest, AVideoStartsWhenItsPictureHasAWidthAndFinishesAtItsLength) {
  useScriptedVideo();
  auto clip = viewClip();
  auto view = Picture::getInstance(clip);
  int finished = 0, started = 0;
  view->onFinish = [&] { ++finished; };
  view->video()->onVideo = [&](plox::VideoWrapper&) { ++started; };
  view->fill(Value::record({{"video", "films/intro.flv"}, {"remote_video", "other.flv"}}));
  view->play();
  EXPECT_EQ(video.opened, "films/intro.flv");  // "video" wins over "remote_video"
  step(1);
  // After one tick the decoder has no picture to give, so the start may not be announced, even
  // though the stream is open.
  EXPECT_EQ(started, 0);
  step(3);
  ASSERT_EQ(started, 1);
  EXPECT_TRUE(view->video()->streaming);
  EXPECT_DOUBLE_EQ(view->video()->duration, 10);  // the length less half a second
  // 160 x 90 covering the 200 x 150 area.
  EXPECT_NEAR(view->video()->height(), 150, 1e-9);
  // Covering takes the larger of the two scales: 150 / 90 is about 1.67 against 200 / 160 = 1.25.
  // The height then fits exactly and the width, about 266.7, overhangs the area.
  EXPECT_NEAR(view->video()->width(), 150.0 * 160 / 90, 1e-9);
  EXPECT_TRUE(shown(view->video(), *clip));

  video.playhead = 5;
  step(1);
  EXPECT_DOUBLE_EQ(view->percent(), 50);
  EXPECT_EQ(view->timeText(), "00:05 / 00:10");
  EXPECT_DOUBLE_EQ(view->video()->percentLoaded(), 50);
  view->seekAndPause(20);
  // Percentages are of the shortened duration: 20 percent of 10 s is 2 s.
  EXPECT_EQ(video.seeks.back(), 2);
  EXPECT_TRUE(video.paused);
  // A pause made for seeking holds the decoder but leaves the view counted as playing, so a drag
  // does not end the playback.
  EXPECT_TRUE(view->isPlaying);
  view->seekAndPlay(90);
  EXPECT_FALSE(video.paused);
  // The end is at the duration of 10, not at the decoder's length of 10.5.
  video.playhead = 10;
  step(1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(view->isPlaying);
  EXPECT_FALSE(shown(view->video(), *clip));
}

TEST_F(PictureTest, AVideosSoundPlaysAtTheEffectsVolumeAndFollowsTheSoundSwitch) {
  useScriptedVideo();
  auto player = plox::VideoWrapper::create();
  auto holder = viewClip();
  holder->addChild(player);
  player->setUri(std::string("talk.flv"));
  player->play();
  step(4);
  ASSERT_TRUE(player->streaming);
  EXPECT_EQ(video.sound.volume, 1);
  // The player passes the volume on during a tick, so each change needs a step before the decoder
  // shows it.
  plox::Sounds::fx->volume = 0.25;
  step(1);
  EXPECT_EQ(video.sound.volume, 0.25);
  plox::Sounds::off();
  step(1);
  EXPECT_EQ(video.sound.volume, 0);
  plox::Sounds::on();
  step(1);
  // Switching sound off silences the clip without losing the effects volume, which comes back as
  // 0.25 and not as 1.
  EXPECT_EQ(video.sound.volume, 0.25);
  // The effects volume belongs to the whole program, so it is put back.
  plox::Sounds::fx->volume = 1;
}

TEST_F(PictureTest, AByteArrayVideoIsAWholeStream) {
  useScriptedVideo();
  auto player = plox::VideoWrapper::create();
  // A byte array has no address, so the decoder is opened without one and records "<bytes>". The
  // whole content is known at the start, which is why the end is marked without any step.
  player->setUri(std::vector<std::uint8_t>{1, 2, 3});
  player->start();
  EXPECT_EQ(video.opened, "<bytes>");
  EXPECT_TRUE(video.bytesEnded) << "so it can play to its end";
}

TEST_F(PictureTest, LoopingVideoSeeksBackUntilItsCountRunsOut) {
  useScriptedVideo();
  auto player = plox::VideoWrapper::create();
  auto holder = viewClip();
  holder->addChild(player);
  int finished = 0;
  player->onFinish = [&] { ++finished; };
  player->setUri(std::string("loop.flv"));
  // The count is of plays, not of repeats: with 2, the first end seeks back to the start and the
  // second one finishes. The call also sets the player going, as there is no play() here.
  player->loop(2);
  step(4);
  ASSERT_TRUE(player->streaming);
  video.playhead = 10;
  step(1);
  EXPECT_EQ(finished, 0);
  // The zero was written by the decoder's seek, so it shows that the loop really asked for the
  // start.
  EXPECT_EQ(video.playhead, 0);
  video.playhead = 10;
  step(1);
  EXPECT_EQ(finished, 1);

  player->loop();  // the default count, as the unsigned count it stands for
  EXPECT_EQ(player->loops, 3567587327u);
}

TEST_F(PictureTest, ControlsFadeInWithThePointerOverAPlayingVideoAndOutWhenItLeaves) {
  useScriptedVideo();
  auto clip = viewClip();
  auto view = Picture::getInstance(clip);
  view->fill(Value::record({{"video", "films/intro.flv"}}));
  view->play();
  step(5);
  // Kept so that the same clip can be looked up after it has been taken off the view.
  const auto& controls = view->controls->target;
  stage->pointerMove(400, 600);  // outside the view at (100, 100) .. (300, 250)
  // Twenty ticks are a third of a second, still short of the delay; the forty after them make a
  // full second, enough for the delay and the fade.
  step(20);
  EXPECT_TRUE(shown(controls, *clip));  // fading out after half a second
  step(40);
  EXPECT_FALSE(shown(controls, *clip));
  stage->pointerMove(150, 150);
  step(30);
  ASSERT_TRUE(shown(controls, *clip));
  EXPECT_DOUBLE_EQ(controls->alpha(), 1);
  // The last child is drawn on top, so the controls come back above the video.
  EXPECT_EQ(clip->getChildIndex(controls.get()), clip->numChildren() - 1);
}

// An embedding that records the calls and sends the events the test asks for.
class RecordingEmbed : public plox::YoutubePlayer::Embed {
 public:
  // Keeps a reference, so the list must outlive the embedding, which still records "destroy" when
  // it goes.
  explicit RecordingEmbed(std::vector<std::string>& calls) : calls_(calls) {}
  runtime::DisplayObjectPtr content() override { return std::make_shared<runtime::Sprite>(); }
  // Writes each call as one line, the operation and then its arguments separated by spaces, so
  // tests can compare whole lines. The three questions get answers from the fields or the fixed 60
  // s; other operations return an empty value.
  Value call(const std::string& op, const runtime::Args& args) override {
    std::string line = op;
    for (const Value& a : args) line += " " + a.toString();
    calls_.push_back(line);
    if (op == "getCurrentTime") return Value(time);
    if (op == "getDuration") return Value(60.0);
    if (op == "getPlayerState") return Value(state);
    return Value();
  }
  // Set by the test to stand for the playback position, in seconds.
  double time = 0;
  double state = -1;

 private:
  std::vector<std::string>& calls_;
};

TEST_F(PictureTest, OnlineVideoWithoutAnEmbeddablePlayerNeverStarts) {
  runtime::TraceCapture trace;
  auto view = Picture::getInstance(viewClip());
  view->fill(Value::record({{"youtube", "abc123"}}));
  view->button->_mouseDown();
  EXPECT_TRUE(view->isPlaying);  // counts as playing, though no video starts
  EXPECT_FALSE(plox::YouTubeWrapper::getInstance()->ready);
  EXPECT_TRUE(trace.contains("YoutubePlayer: no embeddable player in this build"));
  // A second press still stops the view, so a video that never started does not leave it stuck as
  // playing.
  view->button->_mouseDown();
  EXPECT_FALSE(view->isPlaying);
}

TEST_F(PictureTest, OnlineVideoThroughAnEmbeddingOnceReady) {
  std::vector<std::string> calls;
  // Only a borrowed pointer: the player owns the embedding once the factory returns it, so it may
  // be used up to the Picture::reset() below and not after.
  RecordingEmbed* embed = nullptr;
  plox::YoutubePlayer::PLAYER_URL = "https://video.example.test/apiplayer?version=3";
  plox::YoutubePlayer::embedder = [&](const std::string& address) {
    calls.push_back("embed " + address);
    auto e = std::make_unique<RecordingEmbed>(calls);
    embed = e.get();
    return e;
  };
  auto view = Picture::getInstance(viewClip());
  view->fill(Value::record({{"youtube", "abc123"}}));
  // The embedding is asked for while the view is filled, before anything is played.
  ASSERT_NE(embed, nullptr);
  EXPECT_EQ(calls.front(), "embed https://video.example.test/apiplayer?version=3");
  view->play();
  EXPECT_EQ(calls.size(), 1u);  // not ready: nothing asked of the player
  view->pause();

  embed->onEvent("ready", Value());
  view->play();
  // The size passed on is that of the view's area, 200 x 150.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "setSize 200 150"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "loadVideoById abc123 0 medium"), calls.end());
  embed->onEvent("playbackQualityChange", Value("medium"));
  embed->onEvent("playbackQualityChange", Value("large"));
  // Two quality changes are reported but only one request may go out; answering each of them would
  // let request and report chase each other.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "setPlaybackQuality hd720"), 1);

  embed->time = 30;
  step(1);
  EXPECT_DOUBLE_EQ(view->percent(), 50);
  EXPECT_EQ(view->timeText(), "00:30 / 01:00");
  int finished = 0;
  view->onFinish = [&] { ++finished; };
  embed->time = 60;
  step(1);
  EXPECT_EQ(finished, 1);

  // toggleVideo goes by the state the embedding reports; with 1 it pauses.
  embed->state = 1;
  plox::YouTubeWrapper::getInstance()->player->toggleVideo();
  EXPECT_EQ(calls.back(), "pauseVideo");
  Picture::reset();  // the views and the shared player go before the calls they record
  EXPECT_EQ(calls.back(), "destroy");
  // The factory's lambda captures locals of this test by reference, so it cannot stay installed
  // once the test returns.
  plox::YoutubePlayer::embedder = nullptr;
  plox::YoutubePlayer::PLAYER_URL.clear();
}

}  // namespace
}  // namespace picturetest
