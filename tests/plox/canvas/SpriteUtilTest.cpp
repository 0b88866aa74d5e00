/*
 * Checks the helpers that drive clips from plain data: choosing frames, reading timelines, filling
 * named children with values, and limiting or resetting how a clip looks. Filling matches the keys
 * of a value to the names of child clips, and the kind of value decides whether a text, a frame, a
 * picture or the clip's own children are set. Clips are built in memory, mostly by addClip(), and
 * their texts are read back with html(). The media view and the random draws are replaced for the
 * tests that need them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TestClips.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/Random.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/BlurFilter.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/TextField.hpp"
#include "support/Fixture.hpp"

using cliptest::makeClip;
using plox::SpriteUtil;
using runtime::Value;
using ::testing::EndsWith;
using ::testing::HasSubstr;

namespace {

using ClipPtr = std::shared_ptr<runtime::MovieClip>;

// A named clip child of `parent`, with a text field of the given name inside when asked.
ClipPtr addClip(const ClipPtr& parent, const std::string& name, int frames = 1,
                const std::string& field = "textField", const cliptest::Labels& labels = {}) {
  // An empty field name leaves the text field out, for clips that are to show a frame, a picture
  // or children only.
  auto clip = makeClip(frames, labels);
  clip->setName(name);
  if (!field.empty()) {
    auto tf = std::make_shared<runtime::TextField>();
    tf->setName(field);
    clip->addChild(tf);
  }
  parent->addChild(clip);
  return clip;
}

std::string html(const ClipPtr& clip, const std::string& field = "textField") {
  auto tf = std::dynamic_pointer_cast<runtime::TextField>(clip->getChildByName(field));
  // The marker keeps a missing field from passing for an empty text.
  return tf ? tf->htmlText() : std::string("<no field>");
}

using SpriteUtilTest = testsupport::FrameworkTest;

TEST_F(SpriteUtilTest, GoPercentStopsOnTheFrameAndHidesAtTheEnds) {
  // The percent is first held between 0 and 100, then mapped onto the frames and cut: 50% of 10
  // frames is 1 + 9 × 0.5 = 5.5, so frame 5. A divisor goes only that part of the way from the
  // current frame: from 10 toward 1 with divisor 5 is 10 - 9 / 5 = 8.2, so frame 8.
  struct Case {
    double percent;
    bool hideAtEnds;
    double divisor;
    int from;
    int frame;
    bool visible;
  };
  const std::vector<Case> cases = {
      {50, true, 1, 1, 5, true},   {0, true, 1, 7, 1, false},    {100, true, 1, 1, 10, false},
      {0, false, 1, 7, 1, true},   {100, false, 1, 1, 10, true}, {150, true, 1, 1, 10, false},
      {-20, true, 1, 5, 1, false}, {100, false, 5, 1, 2, true},  // a fifth of 9 frames: 2.8, cut
      {0, false, 5, 10, 8, true},  {50, false, 0, 3, 10, true},  // divisor 0 goes all the way up
  };
  for (const Case& c : cases) {
    auto clip = makeClip(10);
    clip->gotoAndStop(c.from);
    SpriteUtil::goPercent(clip, c.percent, c.hideAtEnds, c.divisor);
    EXPECT_EQ(clip->currentFrame(), c.frame)
        << c.percent << "% from " << c.from << " / " << c.divisor;
    EXPECT_EQ(clip->visible(), c.visible) << c.percent << "%";
    EXPECT_FALSE(clip->isPlaying());
  }
  // No clip is accepted; the call only has to return.
  SpriteUtil::goPercent(nullptr, 50);
}

TEST_F(SpriteUtilTest, GetTimelineReadsFramesLabelsAndSegments) {
  auto clip = makeClip(6, {{"a", 2}, {"b", 5}});
  Value table = SpriteUtil::getTimeline(clip);
  ASSERT_EQ(table.length(), 6u);
  // Entries are counted from 0 but frames from 1, so entry i holds frame i + 1.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(table[i].toNumber(), double(i + 1));
  EXPECT_EQ(table["labelFrame"]["a"].toNumber(), 2);
  EXPECT_EQ(table["labelFrame"]["b"].toNumber(), 5);
  // A segment runs from its label to the frame before the next label, or to the end: "a" at 2 and
  // "b" at 5 give 2 to 4 and 5 to 6. Frame 1 comes before both labels and belongs to neither.
  EXPECT_EQ(table["labels"]["a"].toString(), "2,3,4");
  EXPECT_EQ(table["labels"]["b"].toString(), "5,6");
  EXPECT_EQ(table["labels"].keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(table.has("width"));
  EXPECT_TRUE(table.has("height"));
  // Reading walks the clip through its frames and leaves it stopped on the last one, so a caller
  // who needs the old frame has to go back to it.
  EXPECT_EQ(clip->currentFrame(), 6);
  EXPECT_FALSE(clip->isPlaying());
}

TEST_F(SpriteUtilTest, GetTimelineDrawsOneBitmapPerFrameWhenAsked) {
  auto clip = makeClip(3, {{"x", 2}});
  clip->graphics().beginFill(0x00FF00);
  clip->graphics().drawRect(0, 0, 20, 10);
  clip->graphics().endFill();
  Value table = SpriteUtil::getTimeline(clip, true);
  ASSERT_EQ(table.length(), 3u);
  auto first = table[0].object<runtime::BitmapData>();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->width(), 20);
  EXPECT_EQ(first->height(), 10);
  // The fill 0x00FF00 with full alpha in front, so the frame was drawn opaque.
  EXPECT_EQ(first->getPixel32(5, 5), 0xFF00FF00u);
  // Each frame needs a bitmap of its own; a shared one would show the last frame drawn everywhere.
  EXPECT_NE(table[1].object<runtime::BitmapData>(), first);
  // The segments hold the same entries as the list.
  EXPECT_TRUE(table["labels"]["x"][0] == table[1]);
  EXPECT_TRUE(table["labels"]["x"][1] == table[2]);
}

TEST_F(SpriteUtilTest, GetLabelsOfNoClipIsAnEmptyRecord) {
  // A plain sprite has no timeline. It gives an empty record and not an empty value, so callers
  // can look up labels without testing first.
  Value labels = SpriteUtil::getLabels(std::make_shared<runtime::Sprite>());
  EXPECT_TRUE(labels.isNode());
  EXPECT_EQ(labels.size(), 0u);
  EXPECT_EQ(SpriteUtil::getLabels(nullptr).size(), 0u);
}

TEST_F(SpriteUtilTest, FillFieldsFillsEveryClipWhoseNameHoldsTheKey) {
  auto panel = makeClip(1);
  auto title = addClip(panel, "title");
  auto subtitle = addClip(panel, "subtitle");
  auto other = addClip(panel, "other");
  // "subtitle" contains "title" and is filled too. A child with exactly the name "title" has to
  // exist for this, as the next test shows.
  SpriteUtil::fillFields(panel, Value::record({{"title", "Hi"}}));
  EXPECT_EQ(html(title), "Hi ");
  EXPECT_EQ(html(subtitle), "Hi ");
  EXPECT_EQ(html(other), "");
}

TEST_F(SpriteUtilTest, FillFieldsNeedsAChildNamedExactlyByALowerCaseKey) {
  auto panel = makeClip(1);
  auto upper = addClip(panel, "Title");
  auto sub = addClip(panel, "subtitle");
  // The name matches letter for letter, but a key with a capital isn't looked up.
  SpriteUtil::fillFields(panel, Value::record({{"Title", "Hi"}}));
  EXPECT_EQ(html(upper), "");
  // "title" is no child's name here, so "subtitle" is not filled either.
  SpriteUtil::fillFields(panel, Value::record({{"title", "Hi"}}));
  EXPECT_EQ(html(sub), "");
  // A missing panel and an empty value are both passed over.
  SpriteUtil::fillFields(nullptr, Value::record({{"title", "Hi"}}));
  SpriteUtil::fillFields(panel, Value());
}

TEST_F(SpriteUtilTest, FillFieldsHidesUnfilledClipsByListPosition) {
  auto panel = makeClip(1);
  auto first = addClip(panel, "0");
  auto second = addClip(panel, "1");
  auto third = addClip(panel, "2");
  third->setVisible(true);
  // A list is matched by position, so its keys are "0" and "1". The last argument hides clips that
  // got no value, here the one named "2".
  SpriteUtil::fillFields(panel, Value::list({"one", "two"}), true);
  EXPECT_TRUE(first->visible());
  EXPECT_TRUE(second->visible());
  EXPECT_FALSE(third->visible());
  EXPECT_EQ(html(first), "one ");
  EXPECT_EQ(html(second), "two ");
}

TEST_F(SpriteUtilTest, FillFieldTextsAreHtmlWithLinksAndATrailingSpace) {
  // Each text gets a space at its end. Markup is kept as it is, and a list of plain values is
  // joined with commas.
  struct Case {
    Value value;
    std::string text;
  };
  const std::vector<Case> cases = {
      {Value(3), "3 "},
      {Value(0.25), "0.25 "},
      {Value(true), "true "},
      {Value("a <b>bold</b> word"), "a <b>bold</b> word "},
      {Value::list({1, "x", false}), "1,x,false "},
  };
  for (const Case& c : cases) {
    auto parent = makeClip(1);
    auto clip = addClip(parent, "field");
    SpriteUtil::fillField(clip, c.value);
    EXPECT_EQ(html(clip), c.text);
  }
  auto parent = makeClip(1);
  auto clip = addClip(parent, "field");
  SpriteUtil::fillField(clip, Value("see www.example.com now"));
  const std::string text = html(clip);
  EXPECT_THAT(text,
              HasSubstr("<a href='http://www.example.com' target='_blank' >www.example.com</a>"));
  EXPECT_THAT(text, EndsWith("now "));
}

TEST_F(SpriteUtilTest, FillFieldSetsAutoSizeAndMouseOnlyForTheGrowingField) {
  auto parent = makeClip(1);
  auto grow = addClip(parent, "grow");
  // The alignment sets the field's auto size, and here the mouse is switched off for the clip as
  // well.
  SpriteUtil::fillField(grow, Value("x"), std::string("center"), true);
  auto tf = std::dynamic_pointer_cast<runtime::TextField>(grow->getChildByName("textField"));
  EXPECT_EQ(tf->autoSize(), runtime::TextFieldAutoSize::CENTER);
  EXPECT_FALSE(grow->mouseEnabled());
  EXPECT_FALSE(grow->mouseChildren());

  // A field of this name is filled and linked like the other, but keeps its size, and its clip
  // keeps the mouse although the arguments are of the same kind.
  auto fixed = addClip(parent, "fixed", 1, "textField_norezise");
  SpriteUtil::fillField(fixed, Value("y www.example.net"), std::string("left"), true);
  auto ftf =
      std::dynamic_pointer_cast<runtime::TextField>(fixed->getChildByName("textField_norezise"));
  EXPECT_THAT(ftf->htmlText(), HasSubstr("href='http://www.example.net'"));
  EXPECT_THAT(ftf->htmlText(), EndsWith(" "));
  EXPECT_EQ(ftf->autoSize(), runtime::TextFieldAutoSize::NONE);
  EXPECT_TRUE(fixed->mouseEnabled());
}

TEST_F(SpriteUtilTest, FillFieldStopsOnTheNearestFrameOrALabel) {
  auto parent = makeClip(1);
  auto clip = addClip(parent, "level", 5, "textField", {{"closed", 1}, {"open", 4}});
  // Hidden beforehand to show that filling a clip makes it visible again.
  clip->setVisible(false);
  SpriteUtil::fillField(clip, Value(3));
  EXPECT_TRUE(clip->visible());
  EXPECT_EQ(clip->currentFrame(), 3);
  EXPECT_EQ(html(clip), "3 ");
  SpriteUtil::fillField(clip, Value(2.5));  // halves go up
  EXPECT_EQ(clip->currentFrame(), 3);
  SpriteUtil::fillField(clip, Value("open"));
  EXPECT_EQ(clip->currentFrame(), 4);
  SpriteUtil::fillField(clip, Value("Open"));  // not a label as the clip spells it
  EXPECT_EQ(clip->currentFrame(), 4);
  // Numbers beyond the last frame stop on it: 99 becomes 5. NaN, next, leaves the clip where it
  // is.
  SpriteUtil::fillField(clip, Value(99));
  EXPECT_EQ(clip->currentFrame(), 5);
  SpriteUtil::fillField(clip, Value(std::nan("")));
  EXPECT_EQ(clip->currentFrame(), 5);
  EXPECT_FALSE(clip->isPlaying());
}

TEST_F(SpriteUtilTest, FillFieldOfARecordFillsTheClipsOwnChildren) {
  auto parent = makeClip(1);
  auto card = addClip(parent, "card", 1, "");
  auto name = addClip(card, "name");
  auto score = addClip(card, "score", 4, "");
  // The record is handed down a level and matched to the card's own children. "score" has no text
  // field, so its 2 shows only as a frame.
  SpriteUtil::fillField(card, Value::record({{"name", "Ann"}, {"score", 2}}));
  EXPECT_EQ(html(name), "Ann ");
  EXPECT_EQ(score->currentFrame(), 2);
}

TEST_F(SpriteUtilTest, PicturesGoToTheMediaView) {
  std::vector<std::string> loaded;
  std::size_t filled = 0;
  // The first function takes a single picture address, the second a list of pictures. The former
  // view comes back from the call and is restored below, since it is shared beyond this test.
  SpriteUtil::MediaView previous = SpriteUtil::setMediaView(
      {[&](const ClipPtr& c, const std::string& url) { loaded.push_back(c->name() + " " + url); },
       [&](const ClipPtr&, const Value& list) { filled = list.length(); }});
  auto parent = makeClip(1);
  auto thumb = addClip(parent, "thumbnail", 1, "");
  auto picture = addClip(parent, "picture", 1, "");
  auto pictures = addClip(parent, "pictures", 1, "");
  SpriteUtil::fillField(thumb, Value("img/a.png"));
  SpriteUtil::fillField(picture, Value::list({"a", "b", "c"}));
  SpriteUtil::fillField(pictures, Value("img/b.png"));  // the name must be exactly one of the two
  SpriteUtil::setMediaView(previous);
  EXPECT_EQ(loaded, (std::vector<std::string>{"thumbnail img/a.png"}));
  EXPECT_EQ(filled, 3u);
}

TEST_F(SpriteUtilTest, ScanTextPutsTextsUnchangedAndSwitchesMouseOff) {
  auto screen = makeClip(1);
  auto title = addClip(screen, "title_text");
  auto upper = addClip(screen, "Title_Text");
  auto empty = addClip(screen, "empty_text");
  auto plain = addClip(screen, "plain");
  // The key is the name without "_text". Unlike fillField(), the text goes in as it stands, with
  // no link and no space added.
  SpriteUtil::scan_text(
      screen,
      Value::record({{"title", "Hello www.example.com"}, {"Title_Text", "Up"}, {"empty", ""}}));
  EXPECT_EQ(html(title), "Hello www.example.com");
  EXPECT_EQ(html(upper), "Up");  // its key is its whole name
  EXPECT_EQ(html(empty), "");
  for (const auto& c : {title, upper, empty}) {
    EXPECT_FALSE(c->mouseEnabled()) << c->name();
    EXPECT_FALSE(c->mouseChildren()) << c->name();
  }
  // Only clips whose name carries the ending lose the mouse.
  EXPECT_TRUE(plain->mouseEnabled());
}

TEST_F(SpriteUtilTest, ScanTextKeyIsTheNameBeforeTheLowerCaseKey) {
  auto screen = makeClip(1);
  auto upper = addClip(screen, "Title_Text");
  // "Title_Text" doesn't contain the key in lower case, so nothing is cut off and "Title" finds no
  // clip. The clip is still recognised as a text clip, and its mouse is switched off without a
  // text to put in.
  SpriteUtil::scan_text(screen, Value::record({{"Title", "Hello"}}));
  EXPECT_EQ(html(upper), "");
  EXPECT_FALSE(upper->mouseEnabled());
  SpriteUtil::scan_text(screen);  // without texts nothing happens
}

TEST_F(SpriteUtilTest, ConstrainOverflowKeepsLargeContentOverTheFrame) {
  auto frame = std::make_shared<runtime::Sprite>();
  frame->graphics().beginFill(0);
  frame->graphics().drawRect(0, 0, 100, 100);
  frame->graphics().endFill();
  auto content = std::make_shared<runtime::Sprite>();
  content->graphics().beginFill(0);
  content->graphics().drawRect(0, 0, 300, 50);
  content->graphics().endFill();
  struct Case {
    double x, expected;
  };
  // The content is 300 wide in a frame of 100, so x may run from 100 - 300 = -200 to 0. -500 is
  // raised to -200, 50 is lowered to 0, and -100 stays.
  for (const Case& c : std::vector<Case>{{50, 0}, {-500, -200}, {-100, -100}, {0, 0}}) {
    content->setX(c.x);
    SpriteUtil::constrainOverflow(content, frame);
    EXPECT_EQ(content->x(), c.expected) << c.x;
  }
  // 50 high in a 100 high frame: only kept from leaving past the bottom minus its height.
  for (const Case& c : std::vector<Case>{{0, 50}, {80, 80}, {-30, 50}}) {
    // The struct's x serves as a y here. The lower limit is 100 - 50 = 50, so 0 and -30 are raised
    // to it; 80 stays, as the upper limit of 0 isn't applied to content smaller than the frame.
    content->setY(c.x);
    SpriteUtil::constrainOverflow(content, frame);
    EXPECT_EQ(content->y(), c.expected) << c.x;
  }
}

TEST_F(SpriteUtilTest, ConstrainOverflowTakesTheAreaChildScaled) {
  auto frame = std::make_shared<runtime::Sprite>();
  frame->graphics().beginFill(0);
  frame->graphics().drawRect(0, 0, 100, 100);
  frame->graphics().endFill();
  auto content = std::make_shared<runtime::Sprite>();
  auto area = std::make_shared<runtime::Sprite>();
  // A child of this name stands for the content's size. Measured by the larger art, the limit
  // would be 100 - 2000 = -1900, and -900 would have been left alone.
  area->setName("area");
  area->graphics().beginFill(0);
  area->graphics().drawRect(0, 0, 150, 150);
  area->graphics().endFill();
  auto art = std::make_shared<runtime::Sprite>();
  art->graphics().beginFill(0);
  art->graphics().drawRect(0, 0, 1000, 1000);
  art->graphics().endFill();
  content->addChild(area);
  content->addChild(art);
  content->setScaleX(2);
  content->setScaleY(2);
  content->setX(-900);
  content->setY(-900);
  SpriteUtil::constrainOverflow(content, frame);
  EXPECT_EQ(content->x(), -200);  // 150 × 2 = 300 wide
  EXPECT_EQ(content->y(), -200);
}

TEST_F(SpriteUtilTest, RandomOfAOneFrameClipStaysOnIt) {
  auto one = makeClip(1);
  // The flag asks for another frame than the current one. With a single frame there is none, so
  // the call must give up instead of drawing on.
  SpriteUtil::random(one, true);
  EXPECT_EQ(one->currentFrame(), 1);
  EXPECT_FALSE(one->isPlaying());

  auto clip = makeClip(3);
  clip->gotoAndStop(2);
  // The first draw lands on the frame already shown and is rejected, so a second one has to be
  // scripted.
  plox::Random::ScriptedDraws draws({0.5, 0.9});  // 0.5 → frame 2 (the current one), 0.9 → 3
  SpriteUtil::random(clip, true);
  EXPECT_EQ(clip->currentFrame(), 3);
}

TEST_F(SpriteUtilTest, GetPrefixIsTheKeyTestOfInstanceNames) {
  auto clip = makeClip(1);
  clip->setName("play_btn");
  auto field = std::make_shared<runtime::TextField>();
  field->setName("play_btn");
  EXPECT_TRUE(SpriteUtil::getPrefix(clip) == Value(true));
  EXPECT_TRUE(SpriteUtil::getPrefix(field, "") == Value(true));  // an empty key is no key
  // With a key the answer is the part of the name before it, "play" from "play_btn". A key the
  // name doesn't contain, in the same case, gives false, and so does a text field, whatever its
  // name.
  EXPECT_TRUE(SpriteUtil::getPrefix(clip, "_btn") == Value("play"));
  EXPECT_TRUE(SpriteUtil::getPrefix(clip, "play") == Value(""));  // counts as false
  EXPECT_TRUE(SpriteUtil::getPrefix(clip, "_BTN") == Value(false));
  EXPECT_TRUE(SpriteUtil::getPrefix(field, "_btn") == Value(false));
}

TEST_F(SpriteUtilTest, ClearPropertiesResetsTheLookAndReplacesARunningEffect) {
  auto clip = makeClip(1);
  clip->setX(40);
  clip->setY(-3);
  clip->setScaleX(2);
  clip->setRotation(30);
  clip->setAlpha(0.2);
  clip->setVisible(false);
  clip->setFilters({runtime::BlurFilter{}});
  bool completed = false;
  // The fade is still running when the look is reset below. If it went on, it would lower alpha
  // again and call back.
  plox::Tweenr::FADE_OUT(clip, 1, [&] { completed = true; });
  EXPECT_EQ(SpriteUtil::clearProperties(clip), clip);
  EXPECT_TRUE(clip->matrix().isIdentity());
  EXPECT_EQ(clip->alpha(), 1);
  EXPECT_TRUE(clip->visible());
  EXPECT_TRUE(clip->filters().empty());
  // 120 ticks of 1000 / 60 ms make two seconds, enough for the fade to have ended if it were still
  // running.
  for (int i = 0; i < 120; ++i) {
    clock_->advance(1000.0 / 60);
    plox::Motor::tick();
  }
  EXPECT_FALSE(completed);
  EXPECT_EQ(clip->alpha(), 1);
  EXPECT_TRUE(clip->visible());
  EXPECT_EQ(clip->x(), 0);
}

TEST_F(SpriteUtilTest, SmallHelpers) {
  auto clip = makeClip(4);
  clip->setX(5);
  clip->setScaleX(-2);
  Value props = SpriteUtil::cloneProperties(clip);
  EXPECT_EQ(props["x"].toNumber(), 5);
  EXPECT_EQ(props["scaleX"].toNumber(), -2);
  EXPECT_TRUE(props["visible"].toBoolean());
  // flip() sets the sign and keeps the size: -2 becomes 2 for 1, and -2 again for -1.
  SpriteUtil::flip(clip, 1);
  EXPECT_EQ(clip->scaleX(), 2);
  SpriteUtil::flip(clip, -1);
  EXPECT_EQ(clip->scaleX(), -2);
  clip->gotoAndStop(3);
  // Hiding also rewinds, from frame 3 to frame 1.
  SpriteUtil::hide(clip);
  EXPECT_FALSE(clip->visible());
  EXPECT_EQ(clip->currentFrame(), 1);
  // The children are shut out so that the clip as a whole receives the pointer.
  SpriteUtil::buttonMode(clip);
  EXPECT_TRUE(clip->buttonMode());
  EXPECT_TRUE(clip->mouseEnabled());
  EXPECT_FALSE(clip->mouseChildren());
  SpriteUtil::allowMouse(clip, false);
  EXPECT_FALSE(clip->mouseEnabled());
  EXPECT_FALSE(clip->mouseChildren());
  // The colour is given as text and ends up in the offsets: 0x336699 splits into red 0x33, green
  // 0x66 and blue 0x99.
  SpriteUtil::setRGB(clip, "0x336699");
  EXPECT_EQ(clip->colorTransform().redOffset, 0x33);
  EXPECT_EQ(clip->colorTransform().blueOffset, 0x99);
}

}  // namespace
