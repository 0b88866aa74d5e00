// Levels: bounds and wrapping, showing a record, removing, ordering and storing levels, and the
// camera's follow, pan and parallax.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FlowFixture.hpp"

using flowtest::placed;
using plox::Data;
using plox::GameLogic;
using plox::GameObject;
using plox::Level;

namespace {

// Level records named by their time, so a level is known by its "time".
std::string levelsXML(int count) {
  // Level i gets time 11 + i, so three levels have 11, 12 and 13. Starting above 10 keeps these
  // times apart from the 10 that stands in for a time of 0.
  std::string xml = "<data><levels>";
  for (int i = 0; i < count; ++i) xml += "<item><time>" + std::to_string(11 + i) + "</time></item>";
  return xml + "</levels></data>";
}

// Sets up the flow inside make() rather than in SetUp, because nearly all tests need a
// configuration of their own.
class LevelTest : public flowtest::FlowTest {
 protected:
  // The flow set up on the game screen with the levels of the configuration text.
  void make(const std::string& xml) {
    // The configuration and the screen have to be ready before GameLogic is built on them.
    config(xml);
    game = gameScreen();
    logic = std::make_unique<GameLogic>(game);
  }
  void make(int count) { make(levelsXML(count)); }
  void TearDown() override {
    logic.reset();
    FlowTest::TearDown();
  }
  // Reads the time by position in the pool, while currentTime() reads it from the level being
  // shown. Comparing the two shows whether a reordering moved the level, the index or both.
  static double timeOf(std::size_t i) { return Level::pool[i]->record["time"].toNumber(); }
  static double currentTime() { return Level::current->record["time"].toNumber(); }

  std::shared_ptr<runtime::MovieClip> game;
  std::unique_ptr<GameLogic> logic;
};

TEST_F(LevelTest, NextWrapsOnlyAfterTheLastPlayableLevel) {
  // Index 23 is the last playable level. With 24 levels, next from 23 stays there; with 30, levels
  // exist beyond it and next wraps to 0. With 3 levels it stops at index 2 without wrapping.
  struct Case {
    int levels;
    double from, to;
  } cases[] = {{24, 23, 23}, {30, 23, 0}, {24, 5, 6}, {3, 2, 2}};
  for (const auto& c : cases) {
    // The pool is static and outlives the GameLogic of the previous case, so it is emptied before
    // another set of levels is made.
    Level::clear();
    make(c.levels);
    Level::setLevel(c.from);
    Level::next(false);
    EXPECT_EQ(Data::get("level"), c.to) << c.levels << " levels from " << c.from;
    logic.reset();
  }
}

TEST_F(LevelTest, SetLevelHoldsTheIndexWithinTheLevels) {
  make(24);
  struct Case {
    // Too high is held at the last index, negative at 0, and a fraction is cut down, so 7.8
    // selects level 7.
    double index, held;
  } cases[] = {{40, 23}, {-3, 0}, {7.8, 7}};
  for (const auto& c : cases) {
    Level::setLevel(c.index);
    EXPECT_EQ(Data::get("level"), c.held);
    EXPECT_EQ(Level::current, Level::pool[static_cast<std::size_t>(c.held)]);
  }
  // The loop ended on index 7, so one step back gives 6. From 0 a step back stays at 0 rather than
  // wrapping to the end.
  Level::prev(false);
  EXPECT_EQ(Data::get("level"), 6);
  Level::setLevel(0);
  Level::prev(false);
  EXPECT_EQ(Data::get("level"), 0);
  EXPECT_FALSE(Level::isLast());
  Level::setLevel(23);
  EXPECT_TRUE(Level::isLast());
}

TEST_F(LevelTest, ShowingALevelSetsClockBackgroundObjectsAndControllers) {
  // The first level fills in all the parts of a record; the second has only a time, which shows
  // what happens to the parts a record leaves out.
  make(
      "<data><levels><item><time>0</time><background>3</background>"
      "<gameobjects><item><linkage>piece</linkage><x>40</x><y>50</y><rotation>30</rotation>"
      "</item></gameobjects><controllers><basic>4</basic></controllers></item>"
      "<item><time>25</time></item></levels></data>");
  Data::set("basic", 9);
  Level::show();
  // Counted from 1 for display, while "level" counts from 0.
  EXPECT_EQ(Data::get("showlevel"), 1);
  EXPECT_EQ(GameLogic::time->max(), 10) << "a time of 0 counts as 10";
  EXPECT_EQ(GameLogic::time->seconds, 10);
  EXPECT_TRUE(Level::background->visible());
  EXPECT_EQ(Level::background->currentFrame(), 3);
  auto piece = GameObject::get("piece");
  ASSERT_TRUE(piece);
  EXPECT_DOUBLE_EQ(piece->target->x(), 40);
  EXPECT_NEAR(piece->target->rotation(), 30, 1e-9);
  EXPECT_EQ(Data::get("basic"), 4);

  Level::next();
  EXPECT_EQ(Data::get("showlevel"), 2);
  EXPECT_EQ(GameLogic::time->max(), 25);
  EXPECT_EQ(GameObject::count("piece"), 0u) << "no objects in that record";
  EXPECT_EQ(Data::get("basic"), 4) << "no controllers: values stay";

  // One clock across levels: the levels leave it alone.
  GameLogic::globalTime = 100;
  // The first level would set the clock to 10, but with globalTime set the clock keeps the 25 it
  // had.
  Level::prev();
  EXPECT_EQ(GameLogic::time->max(), 25);
}

TEST_F(LevelTest, WithoutLevelsNothingIsShownOrStored) {
  make("<data></data>");
  EXPECT_TRUE(Level::pool.empty());
  EXPECT_TRUE(Data::config["levels"].isNode()) << "an empty list made";
  EXPECT_FALSE(Level::current);
  // With an empty pool there is no current level, and all of these calls must return without
  // touching one.
  Level::show();
  Level::store();
  Level::next();
  Level::pushBack();
  Level::pullFront();
  Level::remove();
  EXPECT_EQ(Level::getData().length(), 0u);
  EXPECT_FALSE(Level::background->visible());
}

TEST_F(LevelTest, RemovingTheCurrentLevelShowsTheOneThatFollowedOrTheNewLast) {
  make(4);  // times 11, 12, 13, 14
  // Removing 12 from 11, 12, 13, 14 leaves 11, 13, 14. Index 1 stays valid and now means 13.
  Level::setLevel(1, true);
  Level::remove();
  EXPECT_EQ(Level::pool.size(), 3u);
  EXPECT_EQ(currentTime(), 13);
  EXPECT_EQ(GameLogic::time->max(), 13) << "shown";
  // Now 14 goes from the end of 11, 13, 14. Index 2 no longer exists, so the new last level, 13 at
  // index 1, takes over.
  Level::setLevel(2, true);
  Level::remove();
  EXPECT_EQ(currentTime(), 13) << "the new last level";
  EXPECT_EQ(Data::get("level"), 1);

  // Removing another level keeps the current one current.
  Level::remove(Level::pool[0]);
  // Taking out 11 shifts 13 from index 1 to 0, so the index has to change for the same level to
  // stay current.
  EXPECT_EQ(currentTime(), 13);
  EXPECT_EQ(Data::get("level"), 0);
}

TEST_F(LevelTest, PurgeEmptyKeepsEveryLevelWithObjects) {
  // Covers no gameobjects entry at all, one object, an empty entry, and two objects. The first and
  // third both count as empty and are purged.
  make(
      "<data><levels><item><time>11</time></item>"
      "<item><time>12</time><gameobjects><item><linkage>piece</linkage></item></gameobjects>"
      "</item><item><time>13</time><gameobjects></gameobjects></item>"
      "<item><time>14</time><gameobjects><item><linkage>piece</linkage></item>"
      "<item><linkage>piece</linkage></item></gameobjects></item></levels></data>");
  Level::setLevel(1);
  Level::purgeEmpty();
  ASSERT_EQ(Level::pool.size(), 2u);
  EXPECT_EQ(timeOf(0), 12);
  EXPECT_EQ(timeOf(1), 14);
}

TEST_F(LevelTest, PushBackAndPullFrontMoveTheLevelItselfAndItStaysCurrent) {
  make(3);  // A 11, B 12, C 13
  Level::pullFront();
  EXPECT_EQ(timeOf(0), 11) << "the first cannot come forward";
  // The times go from 11, 12, 13 to 12, 11, 13. The index moves along with the level, from 0 to 1.
  Level::pushBack();
  EXPECT_EQ(timeOf(0), 12);
  EXPECT_EQ(timeOf(1), 11);
  EXPECT_EQ(currentTime(), 11) << "the moved level is still the one shown";
  EXPECT_EQ(Data::get("level"), 1);
  EXPECT_EQ(GameLogic::time->max(), 11);
  Level::pushBack();
  Level::pushBack();  // last: nothing
  const runtime::Value saved = Level::getData();
  ASSERT_EQ(saved.length(), 3u);
  EXPECT_EQ(saved[0]["time"], runtime::Value(12));
  EXPECT_EQ(saved[1]["time"], runtime::Value(13));
  EXPECT_EQ(saved[2]["time"], runtime::Value(11));
  // From 12, 13, 11 the current level moves one place forward, giving 12, 11, 13, so the level
  // before it is now 12.
  Level::pullFront();
  EXPECT_EQ(currentTime(), 11);
  Level::prev();
  EXPECT_EQ(currentTime(), 12);
}

TEST_F(LevelTest, StoreKeepsObjectsControllersBackgroundAndPlace) {
  make(2);
  Level::setLevel(0, true);
  // This object exists only live, not in the level's record. It can get there only by being stored
  // on the way out.
  GameObject::spawn("piece", runtime::Value::record({{"x", 5}, {"radius", 30}}));
  Level::nextBackground();
  Level::nextBackground();
  Level::container->setX(-20);
  // Leaves the level with storing on, so what was changed above must now be in the first record.
  Level::next(true, true);
  const runtime::Value& first = Level::pool[0]->record;
  ASSERT_EQ(first["gameobjects"].length(), 1u);
  EXPECT_EQ(first["gameobjects"][0]["x"], runtime::Value(5));
  EXPECT_EQ(first["gameobjects"][0]["radius"], runtime::Value(30));
  EXPECT_EQ(first["background"], runtime::Value(3));
  EXPECT_TRUE(first["controllers"].isNode());
  EXPECT_TRUE(first.has("x")) << "draggable levels keep their place";

  // With dragging off, the place of the level is not part of what gets stored.
  Level::isDraggable = false;
  Level::setLevel(1, true);
  Level::store();
  EXPECT_FALSE(Level::pool[1]->record.has("x"));
  EXPECT_EQ(Level::getXML().rfind("<levels>", 0), 0u);
}

TEST_F(LevelTest, TheCameraFollowsPansAndMovesTheSky) {
  // Repeats make() by hand, because the sky and the area have to be on the screen before GameLogic
  // is built and looks for them.
  config(levelsXML(1));
  game = gameScreen();
  auto sky = placed(flowtest::box("sky", 900, 1100), *game);
  auto levelClip = std::dynamic_pointer_cast<runtime::MovieClip>(game->getChildByName("level"));
  placed(flowtest::box("area", 1600, 2000), *levelClip);
  logic = std::make_unique<GameLogic>(game);
  EXPECT_EQ(Level::sky, sky);
  auto piece = GameObject::spawn("piece", runtime::Value::record({{"x", 1000}, {"y", 1500}}));
  Level::container->setX(0);
  Level::container->setY(0);
  Level::follow(piece);
  Level::update();
  // A fifth of the way to centring (x -600, y -1000), then held over the field.
  EXPECT_DOUBLE_EQ(Level::container->x(), -120);
  EXPECT_DOUBLE_EQ(Level::container->y(), -200);
  // The sky is 100 wider than the 800 view and the field 800 wider, so the sky moves an eighth as
  // far: -120 gives -15. Both reach their edges together.
  EXPECT_DOUBLE_EQ(sky->x(), -120 * (900.0 - 800) / (1600 - 800));

  int panned = 0;
  // Without an argument this stops following, so the pan below is the only thing moving the
  // camera.
  Level::follow();
  Level::panTo(piece, 0.5, [&] { ++panned; });
  EXPECT_TRUE(Level::dragging());
  // A little longer than the half-second pan, so it has ended and its callback has run once.
  seconds(0.6);
  EXPECT_FALSE(Level::dragging());
  EXPECT_EQ(panned, 1);
  EXPECT_DOUBLE_EQ(Level::container->x(), -600);
  EXPECT_DOUBLE_EQ(Level::container->y(), -1000);
  // The object at 400, 500 sits in the middle of the view when the container is at 0, so the
  // camera comes back to x 0.
  Level::centerTo(GameObject::spawn("piece", runtime::Value::record({{"x", 400}, {"y", 500}})));
  EXPECT_EQ(panned, 2) << "the pan's callbacks stay for later pans";
  EXPECT_DOUBLE_EQ(Level::container->x(), 0);

  // A followed object that left the display is no longer followed.
  Level::follow(piece);
  piece->remove();
  // This update notices that the piece has left the display and lets go of it. If it were still
  // followed, the next update would go a fifth of the way from -50 towards -600 and end at -160.
  Level::update();
  Level::container->setX(-50);
  Level::update();
  EXPECT_DOUBLE_EQ(Level::container->x(), -50);
}

}  // namespace
