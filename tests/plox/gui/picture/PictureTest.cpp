// Media views: pictures loaded, fitted and faded; stills counted; sounds started and paused by
// the hit area and the controls; the seek bar; load failures.
#include "PictureFixture.hpp"
#include "plox/apps/Connect.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/core/Trace.hpp"

namespace picturetest {
namespace {

using plox::Picture;
using runtime::Value;

TEST_F(PictureTest, ThumbnailFadesInFittedAndAStillPlaysFiveSeconds) {
  auto clip = viewClip();
  auto view = Picture::getInstance(clip);
  // The clip is called "photo_picture"; the view's name is that without the suffix.
  EXPECT_EQ(view->name, "photo");
  EXPECT_EQ(view->width, 200);
  EXPECT_FALSE(shown(view->arrow, *clip));  // taken off until a stream can start
  EXPECT_FALSE(shown(view->controls->target, *clip));
  int finished = 0;
  std::vector<std::shared_ptr<runtime::BitmapData>> images;
  // Callbacks are set before fill, so an image that is answered inside the call would be counted
  // too.
  view->onFinish = [&] { ++finished; };
  view->onBitmapData = [&](const auto& b) { images.push_back(b); };

  view->fill(Value::record({{"thumbnail", "wide.png"}}));
  ASSERT_TRUE(waitFor([&] { return view->bitmapData() != nullptr; }));
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0]->width(), 300);
  // Cropped: 300 x 150 covers 200 x 150 at scale 1, centred.
  EXPECT_DOUBLE_EQ(view->frontLayer()->width(), 300);
  // The image is 100 wider than the area, and half of that hangs over on each side: (200 - 300) /
  // 2 = -50.
  EXPECT_DOUBLE_EQ(view->frontLayer()->x(), -50);
  EXPECT_LT(view->frontLayer()->alpha(), 0.1);  // fading in
  // Seventy rounds are about 1.17 seconds, enough for the fade to end.
  step(70);
  EXPECT_DOUBLE_EQ(view->frontLayer()->alpha(), 1);
  EXPECT_TRUE(shown(view->images(), *clip));
  // A thumbnail alone brings no stream, so the arrow, the hit area and the controls remain off the
  // clip.
  EXPECT_FALSE(shown(view->arrow, *clip));
  EXPECT_FALSE(shown(view->hitArea(), *clip));
  EXPECT_FALSE(shown(view->controls->target, *clip));

  view->play();
  EXPECT_TRUE(view->isPlaying);
  // 250 rounds are about 4.17 seconds. The position is in whole seconds and reads 4, still short
  // of the end at 5.
  step(60 * 4 + 10);
  EXPECT_EQ(view->position, 4);
  EXPECT_EQ(finished, 0);
  step(60);
  // At about 5.17 seconds the still has ended: the callback has run once, and the view has stopped
  // and gone back to 0.
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(view->isPlaying);
  EXPECT_EQ(view->position, 0);
}

TEST_F(PictureTest, FittingWithAndWithoutCrop) {
  // Cropping takes the larger of the two scales, fitting the smaller. For tall.png, 100 x 200 in
  // an area of 200 x 150, the scales are 2 and 0.75. Cropped it becomes 200 x 400 with y = (150 -
  // 400) / 2 = -125; fitted it becomes 75 x 150 with x = (200 - 75) / 2 = 62.5.
  struct Case {
    const char* file;
    bool crop;
    double w, h, x, y;
  } cases[] = {
      {"wide.png", true, 300, 150, -50, 0},
      {"wide.png", false, 200, 100, 0, 25},
      {"tall.png", true, 200, 400, 0, -125},
      {"tall.png", false, 75, 150, 62.5, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The four cases share one body, so the trace names the file and mode of a case that fails.
    SCOPED_TRACE(std::string(c.file) + (c.crop ? " cropped" : " fitted"));
    auto view =
        Picture::create(viewClip("v" + std::to_string(n++) + "_picture"), nullptr, 0, c.crop);
    view->load(c.file);
    ASSERT_TRUE(waitFor([&] { return view->bitmapData() != nullptr; }));
    EXPECT_NEAR(view->frontLayer()->width(), c.w, 1e-9);
    EXPECT_NEAR(view->frontLayer()->height(), c.h, 1e-9);
    EXPECT_NEAR(view->frontLayer()->x(), c.x, 1e-9);
    EXPECT_NEAR(view->frontLayer()->y(), c.y, 1e-9);
  }
}

TEST_F(PictureTest, AnImageAlreadyLoadedShowsWithoutFadingAndTheSameImageChangesNothing) {
  auto first = Picture::getInstance(viewClip("a_picture"));
  first->load("wide.png");
  ASSERT_TRUE(waitFor([&] { return first->bitmapData() != nullptr; }));
  auto second = Picture::getInstance(viewClip("b_picture"));
  int calls = 0;
  // Has to be set before load, because for an image already in memory the callback runs before
  // load returns.
  second->onBitmapData = [&](const auto&) { ++calls; };
  second->load("wide.png");  // answered inside the call
  ASSERT_NE(second->bitmapData(), nullptr);
  EXPECT_DOUBLE_EQ(second->frontLayer()->alpha(), 1);
  // Both views hold the same bitmap object, so drawing into it through one would show in the
  // other.
  EXPECT_EQ(second->bitmapData(), first->bitmapData());
  EXPECT_EQ(calls, 1);
}

TEST_F(PictureTest, FadeModeCrossFadesOverThePreviousImage) {
  // The third argument turns fade mode on; the fitting cases pass 0 there.
  auto view = Picture::create(viewClip(), nullptr, 1);
  view->load("wide.png");
  ASSERT_TRUE(waitFor([&] { return view->bitmapData() != nullptr; }));
  auto old = view->bitmapData();
  view->load("tall.png");
  EXPECT_EQ(view->bitmapData(), old);  // clearing keeps the image shown in fade mode
  ASSERT_TRUE(waitFor([&] { return view->bitmapData() != old; }));
  // The previous image moves to the back layer at full opacity, and the new one rises over it in
  // front, so the area never goes blank between them.
  EXPECT_EQ(view->backLayer()->bitmapData(), old);
  EXPECT_DOUBLE_EQ(view->backLayer()->alpha(), 1);
  EXPECT_LT(view->frontLayer()->alpha(), 0.1);
}

TEST_F(PictureTest, SoundPlaysAndPausesFromTheHitAreaAndFinishesIntoTheDefaultView) {
  auto clip = viewClip();
  auto view = Picture::getInstance(clip);
  int finished = 0, presses = 0;
  view->onFinish = [&] { ++finished; };
  view->mouseDown = [&](Picture&) { ++presses; };
  // The sound gives the view a stream. That brings up the arrow, the hit area and the controls
  // before anything has played, unlike the thumbnail alone.
  view->fill(Value::record({{"audio", "Sound_Story"}, {"thumbnail", "wide.png"}}));
  ASSERT_TRUE(waitFor([&] { return view->bitmapData() != nullptr; }));
  EXPECT_TRUE(shown(view->arrow, *clip));
  EXPECT_TRUE(shown(view->hitArea(), *clip));
  EXPECT_TRUE(shown(view->controls->target, *clip));
  EXPECT_EQ(view->timeText(), "00:00 / 00:10");
  auto sound = plox::Sounds::getSound("Sound_Story");

  // Each press on the hit area switches between playing and paused, and view, sound, arrow and
  // toggle have to change together.
  view->button->_mouseDown();
  EXPECT_TRUE(view->isPlaying);
  EXPECT_TRUE(sound->isPlaying());
  EXPECT_FALSE(shown(view->arrow, *clip));
  EXPECT_TRUE(view->controls->play_pause_btn->value());
  // 125 rounds are about 2.08 seconds, shown as two whole seconds.
  step(125);
  EXPECT_EQ(view->controls->timeText(), "00:02 / 00:10");

  view->button->_mouseDown();
  EXPECT_FALSE(view->isPlaying);
  EXPECT_FALSE(sound->isPlaying());
  EXPECT_TRUE(shown(view->arrow, *clip));
  EXPECT_FALSE(view->controls->play_pause_btn->value());
  EXPECT_EQ(presses, 2);

  view->button->_mouseDown();
  // The sound goes on from about 2.08 seconds, so nine more pass its end at 10. Had it started
  // over, it would not have finished yet.
  step(60 * 9);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(view->isPlaying);
  // After the end the view is back in its starting look: arrow shown and seek bar at 0, ready for
  // another press.
  EXPECT_TRUE(shown(view->arrow, *clip));
  EXPECT_DOUBLE_EQ(view->controls->slider->percent, 0);
}

TEST_F(PictureTest, ToggleAndSeekBarDriveTheView) {
  auto view = Picture::getInstance(viewClip());
  // No thumbnail is given here; a sound is enough for the controls to work.
  view->fill(Value::record({{"audio", "Sound_Story"}}));
  auto sound = plox::Sounds::getSound("Sound_Story");
  auto& controls = *view->controls;

  controls.play_pause_btn->value(true);  // what the toggle's press does
  EXPECT_TRUE(view->isPlaying);
  // Half a second of play, so that the seek below starts from a running sound and not from
  // position 0.
  step(30);

  view->seekAndPause(50);  // on a playing sound: half its length, paused, the view still playing
  EXPECT_TRUE(view->isPlaying);
  EXPECT_FALSE(sound->isPlaying());
  // 50 percent of 10000 ms is 5000. The tolerance leaves room for the mixer's own steps.
  EXPECT_NEAR(sound->position(), 5000, 20);
  EXPECT_EQ(view->position, 2);  // 50 % of the still's 5 s, cut
  view->seekAndPlay(50);
  EXPECT_TRUE(sound->isPlaying());
  step(60);
  // One second of play after the seek takes the sound from 5000 to 6000 ms, which is 60 percent on
  // the seek bar.
  EXPECT_NEAR(sound->position(), 6000, 40);
  EXPECT_NEAR(controls.slider->percent, 60, 1);  // the seek bar follows the stream

  // Dragging the seek bar: the percentage cut to an integer, pause; releasing plays on.
  controls.slider->onUpdate(25.9);
  EXPECT_FALSE(sound->isPlaying());
  // 25.9 is cut to 25, and 25 percent of 10000 ms is 2500. Without the cut it would be 2590,
  // outside the tolerance.
  EXPECT_NEAR(sound->position(), 2500, 20);
  // 2.5 seconds are shown as 2: the time text cuts and does not round.
  EXPECT_EQ(controls.timeText(), "00:02 / 00:10");
  controls.slider->mouseUp(25.9);
  EXPECT_TRUE(sound->isPlaying());

  // Switching the toggle by value stops the view just as a press on the hit area does.
  controls.play_pause_btn->value(false);
  EXPECT_FALSE(view->isPlaying);
  EXPECT_FALSE(sound->isPlaying());

  // Controls that drive no view do nothing.
  controls.clear();
  // After clear() the toggle still changes its own value, but no view is attached to pass it on
  // to.
  controls.play_pause_btn->value(true);
  EXPECT_FALSE(view->isPlaying);
}

TEST_F(PictureTest, WithoutAStreamTimeTextAndPercentAreZero) {
  auto view = Picture::getInstance(viewClip());
  // With no stream there is no length to divide by, and both the text and the percentage fall back
  // to zero.
  EXPECT_EQ(view->timeText(), "00:00 / 00:00");
  EXPECT_EQ(view->percent(), 0);
  view->seekAndPlay(40);  // nothing to seek
  EXPECT_FALSE(view->isPlaying);
}

TEST_F(PictureTest, RemoteAudioIsOneFileUnderTheMediaPath) {
  // The path ends with a slash, and the kind of media and the encoded file name are appended to
  // it.
  plox::Connect::remote_mediapath = "https://media.example.test/media/";
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"song.mp3", "https://media.example.test/media/audio/song.mp3"},
      {"../../private/key", "https://media.example.test/media/audio/..%2F..%2Fprivate%2Fkey"},
      {"..", "https://media.example.test/media/audio/%2E%2E"},
      {"a b?c=1", "https://media.example.test/media/audio/a%20b%3Fc%3D1"},
  };
  // The name is encoded as a single path segment. A slash becomes %2F, so "../../private/key"
  // cannot climb out of the audio folder; a bare ".." gets its dots encoded; and "?" becomes %3F,
  // so it starts no query.
  for (const Case& c : cases) EXPECT_EQ(Picture::remotePath("audio", c.name), c.expected);

  auto view = Picture::getInstance(viewClip());
  view->fill(Value::record({{"remote_audio", "song.mp3"}}));
  // Filling registers the sound under its full address straight away, before any of it has
  // arrived.
  EXPECT_TRUE(plox::Sounds::exists("https://media.example.test/media/audio/song.mp3"));
  view->clear();
}

TEST_F(PictureTest, PicturesThatCannotLoadNeverArrive) {
  // Starts before the loads, since the errors checked at the end are traced while they fail.
  runtime::TraceCapture trace;
  testing_support::LoopbackServer down;
  // The server runs just long enough to give out a real local address. Once stopped, a connection
  // to that address fails.
  ASSERT_TRUE(down.start());
  const std::string gone = down.url("/gone.png");
  down.stop();  // nothing listens there any more

  struct Case {
    std::string address;
    const char* why;
  } cases[] = {
      {"missing.png", "missing file"}, {"broken.png", "not a picture"}, {gone, "server down"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Each case gets a clip name of its own, so a view from an earlier case is not mixed up with
    // this one.
    auto view = Picture::getInstance(viewClip("e" + std::to_string(n++) + "_picture"));
    int calls = 0;
    view->onBitmapData = [&](const auto&) { ++calls; };
    view->load(c.address);
    // A failed load calls nothing on the view, so the test waits for the job itself. Jobs are
    // found in the pool by address.
    ASSERT_TRUE(waitFor([&] {
      auto job = plox::Load::pool.find(c.address);
      return job != plox::Load::pool.end() && job->second->state() == plox::Load::State::FAILED;
    }));
    // Two more rounds give a late callback the chance to run before the count is checked.
    step(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(view->bitmapData(), nullptr);
    EXPECT_FALSE(view->frontLayer()->bitmapData());
  }
  EXPECT_TRUE(trace.contains("missing.png ERROR"));
  EXPECT_TRUE(trace.contains("broken.png ERROR"));
}

TEST_F(PictureTest, ALaterLoadDropsTheCallbackStillWaiting) {
  auto view = Picture::getInstance(viewClip());
  view->load("wide.png");
  // The second request replaces the first while that is still loading. Only tall.png, 100 wide,
  // may reach the view, whichever file is ready first.
  view->load("tall.png");
  ASSERT_TRUE(waitFor([&] { return view->bitmapData() != nullptr; }));
  step(2);
  EXPECT_EQ(view->bitmapData()->width(), 100);
  // The result is not checked on purpose: the wait only lets the remaining load end. If the
  // dropped callback still ran, the width would now be 300.
  waitFor([] { return plox::Load::loadingCount() == 0; }, 500);
  EXPECT_EQ(view->bitmapData()->width(), 100);
}

TEST_F(PictureTest, RemoteImageArrivesAtTheAreaSize) {
  auto view = Picture::getInstance(viewClip());
  view->fill(Value::record({{"thumbnail", "tall.png"}, {"remote_image", "wide.png"}}));
  ASSERT_TRUE(waitFor([&] { return view->bitmapData() != nullptr; }));
  // 200 x 150 is the size of the area and of neither file, so this is the remote image already
  // scaled, not the thumbnail. It needs no offset, hence x = 0.
  EXPECT_EQ(view->bitmapData()->width(), 200);
  EXPECT_EQ(view->bitmapData()->height(), 150);
  EXPECT_DOUBLE_EQ(view->frontLayer()->x(), 0);
}

TEST_F(PictureTest, FieldFillingShowsThumbnailsThroughViews) {
  auto holder = placed(plainClip("card"), *root);
  auto thumb = placed(plainClip("thumbnail"), *holder);
  placed(drawnClip("area",
                   [](runtime::Graphics& g) {
                     g.beginFill(0x222222);
                     g.drawRect(0, 0, 50, 50);
                     g.endFill();
                   }),
         *thumb);
  // The field view was installed in SetUp. It lets the record's "thumbnail" entry fill the child
  // clip of that name through a view.
  plox::SpriteUtil::fillFields(holder, Value::record({{"thumbnail", "wide.png"}}));
  // The pool is keyed by the address of the clip, so no name is needed to find the view.
  auto view = Picture::pool.at(thumb.get());
  ASSERT_TRUE(waitFor([&] { return view->bitmapData() != nullptr; }));
  // To cover 50 x 50, the 300 x 150 picture is scaled by a third, to 100 x 50.
  EXPECT_DOUBLE_EQ(view->frontLayer()->height(), 50);

  auto scanned = Picture::scan(root);
  EXPECT_EQ(scanned.size(), 0u);  // "card" holds no "picture" in its name
  placed(plainClip("hero_Picture"), *root);
  // The capital P shows that the search for "picture" in clip names ignores case.
  EXPECT_EQ(Picture::scan(root).size(), 1u);
}

TEST_F(PictureTest, AButtonShowsItsThumbnailThroughAViewThatSelectionStartsAndStops) {
  auto clip = placed(widgettest::labelledClip("story_btn", 220, 170), *root);
  auto thumb = viewClip("thumbnail", 10, 10);
  // viewClip places the clip on the root, and this moves it into the button's clip. It has to
  // happen before the button is made, which looks for its thumbnail then.
  clip->addChild(thumb);
  auto button = plox::Button::make(clip);
  ASSERT_TRUE(button->thumbnail);
  EXPECT_EQ(button->thumbnail, Picture::pool.at(thumb.get()));
  // The child is named "thumbnail", so it fills that field only and leaves picture empty.
  EXPECT_FALSE(button->picture);

  button->fill(Value::record({{"thumbnail", "wide.png"}, {"audio", "Sound_Story"}}));
  ASSERT_TRUE(waitFor([&] { return button->thumbnail->bitmapData() != nullptr; }));
  ASSERT_TRUE(button->thumbnail->stream);  // the field filling's load did not clear it
  // Selecting the button starts its view and the sound with it, and deselecting stops both.
  button->select();
  EXPECT_TRUE(button->thumbnail->isPlaying);
  EXPECT_TRUE(plox::Sounds::getSound("Sound_Story")->isPlaying());
  button->deselect();
  EXPECT_FALSE(button->thumbnail->isPlaying);
  EXPECT_FALSE(plox::Sounds::getSound("Sound_Story")->isPlaying());
}

TEST_F(PictureTest, APointerPressOnTheAreaPlaysTheView) {
  auto view = Picture::getInstance(viewClip());
  view->fill(Value::record({{"audio", "Sound_Story"}}));
  step(20);  // the arrow's fade
  // Sends real pointer events through the stage instead of calling _mouseDown. The area spans 100
  // to 300 across and 100 to 250 down, and the controls begin at 222, so the press lands on the
  // area above them.
  stage->pointerMove(150, 150);
  stage->pointerDown(150, 150);
  stage->pointerUp(150, 150);
  EXPECT_TRUE(view->isPlaying);
  stage->pointerDown(40, 40);  // outside the view
  stage->pointerUp(40, 40);
  // Still playing means the second press did not reach the view; had it done so, it would have
  // paused.
  EXPECT_TRUE(view->isPlaying);
}

}  // namespace
}  // namespace picturetest
