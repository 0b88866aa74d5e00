/*
 * PictureTest gives every test its own asset folder and freshly reset sound and network state, and
 * puts the shared state back afterwards. A test builds a view with viewClip, hands it to the code
 * under test and moves everything on with step, which is where replies, time and motor ticks come
 * from. ScriptedVideo is the state a test shares with its decoder: the test sets the playhead and
 * reads back seeks, pausing and volume, while ScriptedDecoder works on the same struct.
 * useScriptedVideo has to run before a stream asks for its decoder, because it only installs the
 * factory.
 */
#pragma once
// Media views built in code on a stage: a view clip with its area, play arrow and controls
// (toggle, seek bar with load bar, time text), pictures written as PNG files into a temporary
// asset folder, library sounds of known lengths on the null device, and a scripted video
// decoder standing in for one.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plox/gui/Picture.hpp"
#include "plox/gui/VideoWrapper.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/sound/SoundLibrary.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "runtime/video/NetStream.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"
#include "support/WavWriter.hpp"
#include "support/WidgetFixture.hpp"

namespace picturetest {

namespace fs = std::filesystem;
using widgettest::placed;
using widgettest::plainClip;

// A clip of five frames (so buttons find their state frames) drawn by `draw`.
template <class Draw>
std::shared_ptr<runtime::MovieClip> drawnClip(const std::string& name, Draw draw) {
  // The timeline only supplies the frame count. The drawing goes on the clip's own graphics, so it
  // does not depend on the current frame, and `draw` runs once, here, and is not kept.
  auto t = std::make_shared<runtime::Timeline>();
  t->frames.resize(5);
  auto clip = std::make_shared<runtime::MovieClip>(t);
  clip->setName(name);
  draw(clip->graphics());
  return clip;
}

// A landscape: sky, sun, two hills, a lake; w x h pixels.
inline std::shared_ptr<runtime::BitmapData> landscape(int w, int h) {
  auto shape = std::make_shared<runtime::Shape>();
  auto& g = shape->graphics();
  const double W = w, H = h;
  // Painting order is depth: the sky comes first and covers the whole bitmap, so no pixel stays
  // transparent. Sizes are fractions of w and h, which keeps the top left corner plain sky at any
  // size; the render test reads a sky pixel there.
  g.beginFill(0x7EC8F0);
  g.drawRect(0, 0, W, H);
  g.beginFill(0xFFD34E);
  g.drawCircle(W * 0.78, H * 0.25, H * 0.12);
  g.beginFill(0x4E9A3A);
  g.moveTo(0, H * 0.75);
  g.curveTo(W * 0.25, H * 0.35, W * 0.55, H * 0.72);
  g.lineTo(0, H);
  g.beginFill(0x2F6F2A);
  g.moveTo(W * 0.35, H);
  g.curveTo(W * 0.7, H * 0.4, W, H * 0.7);
  g.lineTo(W, H);
  g.beginFill(0x3A7BD5);
  g.drawEllipse(W * 0.1, H * 0.82, W * 0.35, H * 0.1);
  g.endFill();
  auto bitmap = runtime::BitmapData::create(w, h, true, 0);
  bitmap->draw(*shape);
  return bitmap;
}

inline std::vector<std::uint8_t> silence(int ms) {
  return testing_support::makeWav({1000, 1, 8, ms});
}

// A decoder that shows a picture from its third poll on and plays at the program clock.
struct ScriptedVideo {
  // In seconds. The player takes half a second off the length it is told, so 10.5 gives a round
  // duration of 10.
  double length = 10.5;
  int width = 160;
  int height = 90;
  // Makes open() return false; the address is still recorded in `opened`.
  bool failOpen = false;
  // Empty until a decoder is opened, which lets a test tell an address refused beforehand from one
  // that got this far.
  std::optional<std::string> opened;
  std::vector<double> seeks;
  // Moves only when a seek or the test itself writes it; advancing the clock leaves it alone, so a
  // test picks the exact moment the end is reached.
  double playhead = 0;
  bool paused = true;
  // Counts calls of frame(), not of poll(). Opening does not set it back, so a second decoder on
  // the same struct carries on from the count of the first.
  int polls = 0;
  bool bytesEnded = false;
  runtime::SoundTransform sound;
};

// Holds a reference to the script and no copy, so the ScriptedVideo must outlive the decoder. The
// stream owns the decoder, and a test sees what happened to it through the struct.
class ScriptedDecoder : public runtime::VideoDecoder {
 public:
  explicit ScriptedDecoder(ScriptedVideo& s) : s_(s) {}
  bool open(const std::optional<std::string>& address, double) override {
    s_.opened = address ? *address : std::string("<bytes>");
    s_.paused = false;
    return !s_.failOpen;
  }
  void resetBytes() override {}
  void appendBytes(std::span<const std::uint8_t>) override {}
  void endBytes() override { s_.bytesEnded = true; }
  void pause() override { s_.paused = true; }
  void resume() override { s_.paused = false; }
  void seek(double seconds) override {
    s_.seeks.push_back(seconds);
    s_.playhead = seconds;
  }
  void close() override {}
  double time() const override { return s_.playhead; }
  // Unknown until frame() has been asked twice, one call before the first picture, so a player
  // meets a stretch with no length and then one with a length but no picture.
  std::optional<double> length() const override {
    if (s_.polls < 2) return std::nullopt;
    return s_.length;
  }
  // The first two calls return null and the third makes the picture. After that the same bitmap is
  // handed out each time, so its size and identity stay put. The counter can change in a const
  // method because it lives behind the reference.
  std::shared_ptr<runtime::BitmapData> frame() const override {
    if (++s_.polls < 3) return nullptr;
    if (!picture_) picture_ = landscape(s_.width, s_.height);
    return picture_;
  }
  // A fixed 50 of 100, so the loaded share reads 50 percent whatever the playhead does.
  double bytesLoaded() const override { return 50; }
  double bytesTotal() const override { return 100; }
  void setSoundTransform(const runtime::SoundTransform& t) override { s_.sound = t; }
  // Reports the start once, on the first poll, and nothing from then on.
  std::vector<std::string> poll() override {
    if (started_) return {};
    started_ = true;
    return {runtime::NetStream::PLAY_START};
  }

 private:
  ScriptedVideo& s_;
  bool started_ = false;
  mutable std::shared_ptr<runtime::BitmapData> picture_;
};

class PictureTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and it
    // holds the real folder name only after the call.
    std::string pattern = (fs::temp_directory_path() / "plox-picture-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    runtime::Network::setAssetFolder(folder);
    // In milliseconds, more than eleven days, so the time that step adds to the clock does not run
    // a request out.
    runtime::Network::setTotalTimeoutMs(1e9);
    // One picture is wider in proportion than the 200 x 150 area (2:1 against 4:3) and one is
    // taller (1:2), so fitting can be tried in both directions.
    ASSERT_TRUE(landscape(300, 150)->encodePNG((folder / "wide.png").string()));
    ASSERT_TRUE(landscape(100, 200)->encodePNG((folder / "tall.png").string()));
    // The bytes begin with the real PNG signature but no image follows, so a look at the signature
    // accepts the file and only decoding it fails.
    std::ofstream(folder / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\nnot a picture";
    runtime::SoundMixer::reset();
    runtime::SoundLibrary::registerBytes("Sound_Story", silence(10000));
    plox::Sounds::init();
    plox::Picture::installFieldView();
  }

  void TearDown() override {
    // The factory's lambda captures this fixture, so it must be gone before the fixture is; a
    // later stream would otherwise call into a destroyed object.
    runtime::NetStream::setDecoderFactory(nullptr);
    WidgetTest::TearDown();
    runtime::SoundMixer::reset();
    runtime::SoundLibrary::clear();
    runtime::Network::reset();
    // Comes last, once the network has been reset and no longer has this folder as its source.
    fs::remove_all(folder);
  }

  // A view clip at (x, y): a 200 x 150 area, the play arrow and the controls along its foot.
  std::shared_ptr<runtime::MovieClip> viewClip(const std::string& name = "photo_picture",
                                               double x = 100, double y = 100) {
    auto clip = placed(plainClip(name), *root, x, y);
    // Children are added from back to front: the area, the arrow over it, the controls over both.
    placed(drawnClip("area",
                     [](runtime::Graphics& g) {
                       g.beginFill(0x203040);
                       g.drawRect(0, 0, 200, 150);
                       g.endFill();
                     }),
           *clip);
    // Drawn around its own origin, so moving the clip to a point centres the disc there.
    placed(drawnClip("arrow",
                     [](runtime::Graphics& g) {
                       g.beginFill(0x000000, 0.45);
                       g.drawCircle(0, 0, 24);
                       g.beginFill(0xFFFFFF);
                       g.moveTo(-8, -13);
                       g.lineTo(14, 0);
                       g.lineTo(-8, 13);
                       g.endFill();
                     }),
           *clip);
    // The bar is 24 high, so at y = 122 it ends at 146, four pixels above the foot of the area.
    auto controls = placed(plainClip("controls"), *clip, 0, 122);
    placed(drawnClip("back",
                     [](runtime::Graphics& g) {
                       g.beginFill(0x101820, 0.7);
                       g.drawRoundRect(4, 0, 192, 24, 10);
                       g.endFill();
                     }),
           *controls);
    auto toggle = placed(plainClip("play_pause_btn"), *controls, 10, 4);
    placed(drawnClip("true_btn",
                     [](runtime::Graphics& g) {  // shows "play" while paused
                       g.beginFill(0xFFFFFF);
                       g.moveTo(2, 2);
                       g.lineTo(14, 8);
                       g.lineTo(2, 14);
                       g.endFill();
                     }),
           *toggle);
    placed(drawnClip("false_btn",
                     [](runtime::Graphics& g) {  // "pause" bars while playing
                       g.beginFill(0xFFFFFF);
                       g.drawRect(2, 2, 4, 12);
                       g.drawRect(9, 2, 4, 12);
                       g.endFill();
                     }),
           *toggle);
    auto slider = placed(plainClip("slider"), *controls, 34, 8);
    auto loadbarTimeline = std::make_shared<runtime::Timeline>();
    // A hundred frames where drawnClip gives five, which is why this clip is put together by hand.
    loadbarTimeline->frames.resize(100);
    auto loadbar = std::make_shared<runtime::MovieClip>(loadbarTimeline);
    loadbar->setName("loadbar");
    loadbar->graphics().beginFill(0x5A6A7A);
    loadbar->graphics().drawRect(0, 3, 66, 2);
    loadbar->graphics().endFill();
    placed(drawnClip("bar_btn",
                     [](runtime::Graphics& g) {
                       g.beginFill(0x8899AA);
                       g.drawRoundRect(0, 2, 66, 4, 4);
                       g.endFill();
                     }),
           *slider);
    placed(loadbar, *slider);
    placed(drawnClip("slider_btn",
                     [](runtime::Graphics& g) {
                       g.beginFill(0xFFB02E);
                       g.drawCircle(5, 4, 5);
                       g.endFill();
                     }),
           *slider);
    auto time = placed(plainClip("time"), *controls, 110, 3);
    auto field = std::make_shared<runtime::TextField>();
    field->setName("textField");
    // The field starts at 110 and is 84 wide, so it ends at 194, just inside the back plate's
    // right edge at 196.
    field->setWidth(84);
    field->setHeight(18);
    field->setTextColor(0xFFFFFF);
    time->addChild(field);
    return clip;
  }

  // Network replies, then one tick.
  void step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      // Replies are taken in before the motor ticks, so what they change is seen in the same step.
      // Each pass is a sixtieth of a second of program time: step(30) is half a second.
      runtime::Network::poll();
      clock_->advance(1000.0 / 60);
      runtime::SoundMixer::poll();
      plox::Motor::tick();
    }
  }

  bool waitFor(const std::function<bool()>& done, int limitMs = 5000) {
    return testing_support::pollUntil(done, limitMs);
  }

  static bool shown(const runtime::DisplayObjectPtr& o, const runtime::DisplayObject& parent) {
    // Tells only whether `o` is a direct child of `parent`. Null counts as not shown, and
    // visibility and alpha are not looked at.
    return o && o->parent() == &parent;
  }

  void useScriptedVideo() {
    // Each stream gets a decoder of its own, but all of them work on the one `video`, so a test
    // with several players has to clear what it reads between them.
    runtime::NetStream::setDecoderFactory(
        [this] { return std::make_unique<ScriptedDecoder>(video); });
  }

  fs::path folder;
  ScriptedVideo video;
};

}  // namespace picturetest
