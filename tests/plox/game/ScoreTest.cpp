// Scores: the multiplier, the best total, pending combo amounts and scores made with an id.
#include <gtest/gtest.h>

#include "FlowFixture.hpp"
#include "plox/game/GameLogic.hpp"
#include "plox/game/Score.hpp"
#include "plox/gui/Message.hpp"
#include "plox/system/Data.hpp"

using plox::Data;
using plox::Score;

namespace {

class ScoreTest : public flowtest::FlowTest {};

TEST_F(ScoreTest, PointsCountTimesTheMultiplierAndTheBestTotalOnlyRises) {
  Score::reset();
  // The argument is added to the multiplier, so 1 after the reset becomes 3.
  Score::increaseMultiplier(2);
  EXPECT_EQ(Score::multiplier(), 3);
  Score::increase(7.9);  // cut to 7
  // The cut comes before the multiplication: 7 x 3 = 21, whereas 7.9 x 3 would have given 23.
  EXPECT_EQ(Score::levelscore(), 21);
  EXPECT_EQ(Score::totalscore(), 21);
  EXPECT_EQ(Data::get("maxscore"), 21);
  Score::reset();
  EXPECT_EQ(Score::totalscore(), 0);
  EXPECT_EQ(Score::levelscore(), 0);
  EXPECT_EQ(Score::multiplier(), 1);
  EXPECT_EQ(Data::get("maxscore"), 21) << "never reset";
  // The new total of 5 is below the best of 21, so the best stays. Another 20 makes 25, which
  // passes it.
  Score::increase(5);
  EXPECT_EQ(Data::get("maxscore"), 21);
  Score::increase(20);
  EXPECT_EQ(Data::get("maxscore"), 25);
}

TEST_F(ScoreTest, BeforeAnyResetTheMultiplierIsZeroAndAddsNothing) {
  EXPECT_EQ(Score::totalscore(), 0);
  // Points are multiplied as they are added, so 10 x 0 leaves the total at 0. resetLevel brings
  // the multiplier to 1, and the same call then counts 10.
  Score::increase(10);
  EXPECT_EQ(Score::totalscore(), 0);
  Score::resetLevel();
  Score::increase(10);
  EXPECT_EQ(Score::totalscore(), 10);
}

TEST_F(ScoreTest, CombosArePendingNamedValuesUntilCashed) {
  Score::reset();
  Score::add(5);
  Score::add(7);
  EXPECT_EQ(Data::get("combo0"), 5);
  EXPECT_EQ(Data::get("combo1"), 7);
  EXPECT_EQ(Score::totalscore(), 0);
  Data::increase("combo1", 3);  // a pending amount may still grow
  // The multiplier is raised after both adds and still applies to them, because cash is what
  // multiplies. It also reads the amounts at that moment: 5 and 7 + 3, times 2, make 30.
  Score::increaseMultiplier();
  Score::cash();
  EXPECT_EQ(Score::totalscore(), (5 + 10) * 2);
  EXPECT_EQ(Score::pending(), 0u);
  // The first cash emptied the pending list, so cashing again adds nothing.
  Score::cash();
  EXPECT_EQ(Score::totalscore(), 30);
  Score::add(1);
  EXPECT_EQ(Data::get("combo0"), 1) << "positions start again after a cash";
}

TEST_F(ScoreTest, ScoresWithAnIdKeepTheirOwnValuesAndFollowTheClassWideReset) {
  Score::reset();
  auto left = Score::make("left");
  // Gives this score its own multiplier of 1. The next line makes it 2, so increase(4) counts 8,
  // while the added 3 stays pending and unmultiplied under "left_combo0".
  left->resetLevel();
  left->increaseMultiplier();
  left->increase(4);
  left->add(3);
  EXPECT_EQ(Data::get("left_levelscore"), 8);
  EXPECT_EQ(Data::get("left_totalscore"), 8);
  EXPECT_EQ(Data::get("left_maxscore"), 8);
  EXPECT_EQ(Data::get("left_combo0"), 3);
  EXPECT_EQ(Score::totalscore(), 0);
  Score::increase(2);
  EXPECT_EQ(left->totalscore(), 8);
  // The static reset also reaches scores made with an id: total, multiplier and pending amounts
  // start over.
  Score::reset();
  EXPECT_EQ(left->totalscore(), 0);
  EXPECT_EQ(left->multiplier(), 1);
  EXPECT_EQ(left->pending(), 0u);
}

TEST_F(ScoreTest, PtsShowsTheMiniMessageWhereTheClipIsAndAddsThePoints) {
  auto game = flowtest::placed(flowtest::clip("game"), *root, 50, 20);
  auto mini = flowtest::placed(flowtest::box("mini_message", 100, 40), *game);
  auto field = flowtest::placed(flowtest::textField(), *mini);
  plox::Message::scan(game);
  // The container is the parent in which the message is placed, so the clip's position has to be
  // converted into its space.
  plox::GameLogic::container = game;
  auto bomb = flowtest::placed(flowtest::clip("bomb"), *root, 250, 320);
  Score::reset();
  Score::increaseMultiplier(2);
  // The message shows the plain 10, while the score receives 10 x 3 = 30.
  Score::pts(*bomb, 10);
  EXPECT_EQ(field->text(), "10Pts");
  EXPECT_EQ(Score::totalscore(), 30);
  EXPECT_EQ(plox::Message::onScreen(), 1u);
  // The holder sits at the clip's place in the container.
  auto holder = game->getChildAt(game->numChildren() - 1);
  // The bomb is at 250, 320 in root and the container at 50, 20, which leaves 200, 300 inside the
  // container.
  EXPECT_DOUBLE_EQ(holder->x(), 200);
  EXPECT_DOUBLE_EQ(holder->y(), 300);
}

}  // namespace
