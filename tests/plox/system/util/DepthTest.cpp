/*
 * Exercises the static Depth helpers that search, remove, sort and restack the children of a
 * display container, and those that convert coordinates between objects. Each test gets a fresh
 * fixture with one root Sprite; add() names an object, appends it to root and hands it back, so
 * the order of the add() calls is the stacking order from back to front. Many checks then compare
 * child names joined by commas, which shows membership and order in one string. Plox::root lives
 * outside the fixture, so the test that needs it unset resets it first.
 */
#include <gtest/gtest.h>

#include "plox/Plox.hpp"
#include "plox/system/util/Depth.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/TextField.hpp"

using plox::Depth;
using runtime::DisplayObjectPtr;
using runtime::MovieClip;
using runtime::Shape;
using runtime::Sprite;
using runtime::TextField;

namespace {

template <class T>
std::shared_ptr<T> named(const std::string& name) {
  auto o = std::make_shared<T>();
  o->setName(name);
  return o;
}

// The comma goes in only once out holds text, so an empty list gives "". Entries are dereferenced
// and must not be null.
std::string names(const std::vector<DisplayObjectPtr>& list) {
  std::string out;
  for (const auto& o : list) out += (out.empty() ? "" : ",") + o->name();
  return out;
}

// A template because a vector of MovieClip pointers does not convert to a vector of
// DisplayObjectPtr, although the single pointers do.
template <class C>
std::string clipNames(const std::vector<C>& list) {
  std::string out;
  for (const auto& o : list) out += (out.empty() ? "" : ",") + o->name();
  return out;
}

class DepthTest : public ::testing::Test {
 protected:
  std::shared_ptr<Sprite> root = named<Sprite>("root");
  template <class T>
  std::shared_ptr<T> add(const std::string& name) {
    auto o = named<T>(name);
    root->addChild(o);
    return o;
  }
};

TEST_F(DepthTest, RemoveChildIgnoresDetachedObjects) {
  auto a = add<Sprite>("a");
  EXPECT_EQ(Depth::removeChild(a), a);
  EXPECT_EQ(root->numChildren(), 0);
  // The first call left a without a parent, so the same call now yields null: the result tells
  // whether something was detached.
  EXPECT_EQ(Depth::removeChild(a), nullptr);
  EXPECT_EQ(Depth::removeChild(nullptr), nullptr);
}

TEST_F(DepthTest, RemoveChildsOfAContainerOrAList) {
  add<Sprite>("a");
  add<Shape>("b");
  add<TextField>("c");
  auto removed = Depth::removeChilds(root);
  EXPECT_EQ(names(removed), "a,b,c");
  EXPECT_EQ(root->numChildren(), 0);
  auto x = add<Sprite>("x");
  // The null entry neither stops the removal of x nor shortens the result.
  EXPECT_EQ(Depth::removeChilds(std::vector<DisplayObjectPtr>{x, nullptr}).size(), 2u);
  EXPECT_EQ(root->numChildren(), 0);
}

TEST_F(DepthTest, FrontAndBack) {
  auto a = add<Sprite>("a");
  auto b = add<Sprite>("b");
  auto c = add<Sprite>("c");
  Depth::toFront(a);
  EXPECT_EQ(names(root->children()), "b,c,a");
  Depth::toBack(c);
  EXPECT_EQ(names(root->children()), "c,b,a");
  auto other = named<Sprite>("other");
  other->addChild(named<Sprite>("o1"));
  Depth::toBack(b, other);  // re-parented, then to the back
  EXPECT_EQ(b->parent(), other.get());
  EXPECT_EQ(other->getChildIndex(b.get()), 0);
  // other holds b,o1 by now; c leaves root and lands above both.
  Depth::toFront(c, other);
  EXPECT_EQ(names(other->children()), "b,o1,c");
  auto loose = named<Sprite>("loose");
  // With no parent and no container given there is nothing to restack, so both calls leave loose
  // as it was.
  Depth::toFront(loose);
  Depth::toBack(loose);
  EXPECT_EQ(loose->parent(), nullptr);
}

TEST_F(DepthTest, GetClipsMatchesKeysInTheLowerCasedName) {
  add<MovieClip>("Play_Btn");
  add<MovieClip>("okbtn");
  add<TextField>("btn_label");
  add<Sprite>("sprite_btn");
  // The TextField and the Sprite also have btn in their names, but only MovieClips are returned.
  EXPECT_EQ(clipNames(Depth::getClips(root, "btn")), "Play_Btn,okbtn");
  // Names are lower-cased but the key is not, so a key with a capital finds nothing.
  EXPECT_EQ(clipNames(Depth::getClips(root, "Btn")), "");
  EXPECT_EQ(clipNames(Depth::getClips(root)), "Play_Btn,okbtn");
  EXPECT_EQ(clipNames(Depth::getClips(root, "x,,y")),
            "Play_Btn,okbtn");  // an empty key matches all
}

TEST_F(DepthTest, GetClipsExcludes) {
  add<MovieClip>("area");
  add<MovieClip>("hitArea");
  add<MovieClip>("Button_Btn");
  add<MovieClip>("panel");
  // nullopt sets no inclusion filter. hitArea goes too, because the exclusion is also tested
  // against the lower-cased name, "hitarea".
  EXPECT_EQ(clipNames(Depth::getClips(root, std::nullopt, "area")), "Button_Btn,panel");
  // Keys separated by commas are alternatives: one match is enough.
  EXPECT_EQ(clipNames(Depth::getClips(root, "btn,panel", "area")), "Button_Btn,panel");
  EXPECT_EQ(clipNames(Depth::getClips(root, "a", "btn")), "area,hitArea,panel");
}

TEST_F(DepthTest, BindingKeys) {
  add<MovieClip>("Music_Boolean");
  add<MovieClip>("score_DISPLAYER");
  add<MovieClip>("Title_Text");
  add<MovieClip>("bigPicture");
  add<MovieClip>("win_Message");
  add<MovieClip>("Screen_Game");
  struct Case {
    std::string_view key;
    const char* expected;
  };
  const Case cases[] = {
      {Depth::KEY_BOOLEAN, "Music_Boolean"}, {Depth::KEY_DISPLAYER, "score_DISPLAYER"},
      {Depth::KEY_TEXT, "Title_Text"},       {Depth::KEY_PICTURE, "bigPicture"},
      {Depth::KEY_MESSAGE, "win_Message"},   {Depth::KEY_BUTTON, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(clipNames(Depth::getClips(root, c.key)), c.expected) << c.key;
  // Six differently named clips are on root and five entries come back, so one clip is left out of
  // the map.
  EXPECT_EQ(Depth::getClipsNames(root, Depth::KEY_SCREEN).size(), 5u);
}

TEST_F(DepthTest, GetClipsNamesKeepsTheUpperClip) {
  auto lower = add<MovieClip>("a");
  auto upper = add<MovieClip>("a");
  add<MovieClip>("b");
  auto byName = Depth::getClipsNames(root);
  EXPECT_EQ(byName.size(), 2u);
  // Two clips share the name "a", so three clips give two entries, and the one with the higher
  // child index wins.
  EXPECT_EQ(byName["a"], upper);
  EXPECT_TRUE(Depth::getClipsNames(nullptr).empty());
  EXPECT_TRUE(Depth::getClips(nullptr, "a").empty());
}

TEST_F(DepthTest, GetChildsByKey) {
  add<TextField>("config");
  add<Shape>("top_shape");
  add<MovieClip>("_x");
  add<Sprite>("top_bar");
  add<MovieClip>("Play_btn");
  EXPECT_EQ(names(Depth::getChilds(root)), "config,top_shape,_x,top_bar,Play_btn");
  // A key narrows the result by more than the text: "_x" starts with the key and top_shape is a
  // Shape, and neither is returned, while the call without a key lists both.
  EXPECT_EQ(names(Depth::getChilds(root, "_")), "top_bar,Play_btn");
  EXPECT_EQ(names(Depth::getChilds(root, "_btn")), "Play_btn");
  EXPECT_EQ(names(Depth::getChilds(root, "_Btn")), "");  // case respected here
  EXPECT_TRUE(Depth::getChilds(nullptr).empty());
}

TEST_F(DepthTest, SortsRestackChildren) {
  auto a = add<Sprite>("a");
  auto b = add<Sprite>("b");
  auto c = add<Sprite>("c");
  a->setY(30);
  b->setY(10);
  c->setY(20);
  // The y values 10, 20, 30 belong to b, c, a. The sorted list is returned and the children of
  // root are put in the same order.
  EXPECT_EQ(names(Depth::sortY(root)), "b,c,a");
  EXPECT_EQ(names(root->children()), "b,c,a");
  a->setX(1);
  b->setX(3);
  c->setX(2);
  Depth::sortX(root);
  EXPECT_EQ(names(root->children()), "a,c,b");
  a->setZ(5);
  b->setZ(1);
  c->setZ(9);
  EXPECT_EQ(names(Depth::sortZ(root)), "c,a,b");  // highest z at the back
  EXPECT_EQ(names(root->children()), "c,a,b");
  std::vector<DisplayObjectPtr> list{a, b, c};
  // This one runs the other way from sortZ: z of 1, 5, 9 gives b,a,c, lowest first. It reorders
  // the caller's list in place and restacks the parent as well.
  Depth::sortZArray(list);
  EXPECT_EQ(names(list), "b,a,c");
  EXPECT_EQ(names(root->children()), "b,a,c");
}

TEST_F(DepthTest, RecordsAndParticlesRestack) {
  auto a = add<Sprite>("a");
  auto b = add<Sprite>("b");
  runtime::Value list = runtime::Value::list({runtime::Value::record({{"z", 1}, {"sprite", a}}),
                                              runtime::Value::record({{"z", 7}, {"sprite", b}})});
  // Highest z first, as in sortZ: the record with 7 leads, so its sprite b goes to the back.
  runtime::Value sorted = Depth::sortSprites(list);
  EXPECT_EQ(sorted[0]["z"], runtime::Value(7));
  EXPECT_EQ(names(root->children()), "b,a");

  struct Particle {
    double z;
    DisplayObjectPtr target;
  };
  std::vector<std::shared_ptr<Particle>> particles{std::make_shared<Particle>(Particle{1, b}),
                                                   std::make_shared<Particle>(Particle{3, a})};
  // The particles are reordered in place, z 3 before z 1, and their targets follow on root.
  Depth::sortZParticles(particles);
  EXPECT_EQ(particles[0]->target, a);
  EXPECT_EQ(names(root->children()), "a,b");
  std::vector<std::shared_ptr<Particle>> none;
  // An empty list has no first target to take a parent from, and must still return normally.
  Depth::sortZParticles(none);
}

TEST_F(DepthTest, SetChildAndFirstChild) {
  add<Sprite>("a");
  add<Sprite>("b");
  auto only = named<Sprite>("only");
  // setChild empties the container before adding, so a and b are gone.
  Depth::setChild(only, root);
  EXPECT_EQ(names(root->children()), "only");
  EXPECT_EQ(Depth::getFirstChild(root), only);
  EXPECT_EQ(Depth::getFirstChild(nullptr), nullptr);
  add<MovieClip>("x_btn");
  EXPECT_EQ(clipNames(Depth::removeClips(root, "btn")), "x_btn");
  EXPECT_EQ(root->numChildren(), 1);
}

TEST_F(DepthTest, LocalToLocalBetweenSpaces) {
  auto outer = add<Sprite>("outer");
  outer->setX(100);
  outer->setY(50);
  auto inner = named<Sprite>("inner");
  inner->setX(10);
  inner->setY(5);
  outer->addChild(inner);
  auto other = add<Sprite>("other");
  other->setX(20);
  other->setScaleX(2);
  // The origin of inner is at 100 + 10 = 110, 50 + 5 = 55 in root. Seen from other, x is (110 −
  // 20) / 2 = 45 because of its offset and scale, and y stays 55.
  runtime::Point p = Depth::localToLocal(*inner, other.get());
  EXPECT_DOUBLE_EQ(p.x, (110 - 20) / 2.0);
  EXPECT_DOUBLE_EQ(p.y, 55);
  struct Target {
    double x = 0, y = 0;
  } target;
  // The result is written into the x and y fields of a plain struct; no display object is needed.
  Depth::localToTarget(*inner, root.get(), target);
  EXPECT_DOUBLE_EQ(target.x, 110);
  EXPECT_DOUBLE_EQ(target.y, 55);
  // Without a space: the framework root (the global space while none is set).
  plox::Plox::root.reset();
  runtime::Point g = Depth::localToLocal(*inner);
  EXPECT_DOUBLE_EQ(g.x, 110);
}

TEST_F(DepthTest, IsometricRestacking) {
  auto first = add<Sprite>("first");
  auto second = add<Sprite>("second");
  using runtime::Value;
  // e2 lies left of e1 on its row, so e1 is one of e2's dependencies and is placed first
  // (behind it): e1 gets depth 0 and its target moves to index 0.
  Value e1 = Value::record(
      {{"x", 10}, {"y", 0}, {"width", 10}, {"height", 1}, {"z", 1}, {"target", second}});
  Value e2 = Value::record(
      {{"x", 0}, {"y", 0}, {"width", 10}, {"height", 1}, {"z", 0}, {"target", first}});
  // The records passed in are changed themselves, so the results can be read through e1 and e2
  // afterwards. For e1, right is 10 + 10 − 1 = 19 and bottom is 0 + 1 − 1 = 0, both inclusive, and
  // the z given at the start is overwritten with the depth.
  Depth::sortISO(Value::list({e2, e1}));
  EXPECT_EQ(e1["left"], Value(10));
  EXPECT_EQ(e1["right"], Value(19));
  EXPECT_EQ(e1["bottom"], Value(0));
  EXPECT_EQ(e1["z"], Value(0));
  EXPECT_EQ(e2["z"], Value(1));
  EXPECT_EQ(names(root->children()), "second,first");
  // Mirrored: left is the negated x.
  Depth::sortISO(Value::list({e1}), true);
  EXPECT_EQ(e1["left"], Value(-10));
}

TEST_F(DepthTest, GetTopKeepsClipsNothingCovers) {
  // Gives a clip a filled 10 × 10 square, so that it has an area to overlap with, and then places
  // it.
  auto paint = [](const std::shared_ptr<MovieClip>& c, double x, double y) {
    c->graphics().beginFill(0xFF0000);
    c->graphics().drawRect(0, 0, 10, 10);
    c->graphics().endFill();
    c->setX(x);
    c->setY(y);
  };
  auto low = add<MovieClip>("low");
  auto high = add<MovieClip>("high");
  auto apart = add<MovieClip>("apart");
  paint(low, 0, 0);
  paint(high, 5, 5);
  paint(apart, 100, 100);
  // low spans 0 to 10 and high 5 to 15 on both axes, so a partial overlap from above is enough to
  // drop low. apart touches neither.
  auto top = Depth::getTop(root);
  std::vector<std::string> got;
  for (const auto& c : top) got.push_back(c->name());
  // Sorted so that the check does not depend on the order in which getTop returns the clips.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{"apart", "high"}));
}

}  // namespace
