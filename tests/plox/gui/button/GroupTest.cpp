// Selection groups: limits, records, deselect/unselect/clear, selection by data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plox/gui/button/Button.hpp"
#include "plox/gui/button/Button_Group.hpp"
#include "support/WidgetFixture.hpp"

using plox::Button;
using plox::Button_Group;
using runtime::Value;
using widgettest::labelledClip;
using widgettest::placed;

namespace {

// Builds four buttons in one panel, 120 apart, so that all of them land in the group of that
// panel. The tests act on the buttons and then check the buttons' own state against the group's
// record list, selData.
class GroupTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    auto p = panel("row");
    for (int i = 0; i < 4; ++i) {
      // The clip is put into its parent before its button is made, because the button's group
      // depends on the parent.
      b.push_back(Button::getInstance(
          placed(labelledClip("b" + std::to_string(i) + "_btn"), *p, 120.0 * i)));
    }
    group = b[0]->group;
  }
  // Takes a snapshot in creation order, so one comparison covers the buttons that should have
  // changed and those that should not.
  std::vector<bool> selection() const {
    std::vector<bool> out;
    for (const auto& button : b) out.push_back(button->isSelected());
    return out;
  }
  std::vector<Button::Ptr> b;
  Button_Group::Ptr group;
};

TEST_F(GroupTest, ButtonsOfOneParentShareTheParentsGroup) {
  ASSERT_TRUE(group);
  for (const auto& button : b) EXPECT_EQ(button->group, group);
  EXPECT_EQ(group->members().size(), 4u);
  auto other = Button::getInstance(placed(labelledClip("x_btn"), *panel("other")));
  EXPECT_NE(other->group, group);
}

TEST_F(GroupTest, DefaultLimitKeepsOneSelected) {
  b[0]->select();
  b[1]->select();
  // The limit is one without any call to selMax, so selecting b[1] pushes b[0] out instead of
  // being refused.
  EXPECT_EQ(selection(), (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(b[0]->label.value_or(""), "out");
  EXPECT_EQ(b[1]->label.value_or(""), "select");
  ASSERT_EQ(group->selData.size(), 1u);
  // The group lists the buttons' data records, not the buttons, which is why the entry is compared
  // with b[1]->data.
  EXPECT_TRUE(group->selData[0] == b[1]->data);
  EXPECT_EQ(group->selLenght(), 1u);
}

TEST_F(GroupTest, WithLimitTwoAThirdSelectionDropsTheFirst) {
  group->selMax(2);
  for (const auto& button : b) EXPECT_TRUE(button->isSelectable);
  // Presses select, since every member became selectable.
  b[0]->_mouseDown();
  b[1]->_mouseDown();
  // The list holds the records of b[0] and b[1] and is full at two. The third press drops the
  // oldest entry, leaving b[1] and b[2] in that order.
  b[2]->_mouseDown();
  EXPECT_EQ(selection(), (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(group->selLenght(), 2u);
  ASSERT_EQ(group->selData.size(), 2u);
  EXPECT_TRUE(group->selData[0] == b[1]->data);
  EXPECT_TRUE(group->selData[1] == b[2]->data);
}

TEST_F(GroupTest, LimitZeroMakesMembersUnselectable) {
  // Raising the limit first makes the members selectable, so the zero that follows has something
  // to turn off.
  group->selMax(2);
  group->selMax(0);
  b[0]->_mouseDown();
  for (const auto& button : b) EXPECT_FALSE(button->isSelectable);
  EXPECT_EQ(group->selLenght(), 0u);
}

TEST_F(GroupTest, MembersSharingARecordAreSelectedAndDroppedTogether) {
  auto shared = Value::record({{"level", 7}});
  // Both buttons now carry the same record. The limit counts records, so two buttons can be
  // selected while the list holds one entry.
  b[0]->data = shared;
  b[1]->data = shared;
  EXPECT_EQ(group->getButtonsByData(shared).size(), 2u);
  b[0]->select();
  b[1]->select();
  // One record: both stay selected under the limit of 1.
  EXPECT_EQ(selection(), (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(group->selData.size(), 1u);
  // This button has a record of its own, which replaces the shared one. Both buttons that carried
  // the shared record lose their selection with it.
  b[2]->select();
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, true, false}));
}

TEST_F(GroupTest, DeselectUnselectAndClear) {
  // With room for three, nothing is dropped by the limit, so each change below comes from the call
  // under test.
  group->selMax(3);
  b[0]->select();
  b[1]->select();
  b[2]->select();

  b[0]->deselect();  // record goes too
  EXPECT_EQ(group->selData.size(), 2u);
  b[1]->unselect();  // record stays
  EXPECT_EQ(group->selData.size(), 2u);
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, true, false}));

  // Selecting by data brings back every member whose record is still listed.
  group->selectByData();
  // Only the records of b[1] and b[2] are listed here. b[0] stays off because its deselect removed
  // its record.
  EXPECT_EQ(selection(), (std::vector<bool>{false, true, true, false}));

  group->clear();
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(group->selData.empty());
  for (const auto& button : b) EXPECT_EQ(button->label.value_or(""), "out");
}

TEST_F(GroupTest, DeselectWithoutAButtonDeselectsEveryMember) {
  group->selMax(4);
  for (const auto& button : b) button->select();
  group->deselect();
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, false}));
  EXPECT_TRUE(group->selData.empty());
  for (const auto& button : b) button->select();
  // Unlike the group-wide deselect above, this switches the buttons off but keeps all four records
  // in selData.
  group->unselect();
  EXPECT_EQ(selection(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(group->selData.size(), 4u);
}

TEST_F(GroupTest, ChoiceJoinsANamedGroupAndKeepsTheOldOne) {
  b[0]->choice("bombs");
  b[1]->choice("bombs");
  EXPECT_TRUE(b[0]->isUnique());
  EXPECT_TRUE(b[0]->isSelectable);
  EXPECT_EQ(b[0]->group, Button_Group::getInstance("bombs"));
  EXPECT_EQ(Button_Group::getInstance("bombs")->members().size(), 2u);
  // Joining the named group does not remove a button from the member list of its parent's group,
  // so that one still counts four.
  EXPECT_EQ(group->members().size(), 4u);
  b[0]->_mouseDown();
  b[1]->_mouseDown();
  EXPECT_FALSE(b[0]->isSelected());
  EXPECT_TRUE(b[1]->isSelected());
  // Names and objects are different keys.
  EXPECT_NE(Button_Group::getInstance("row"), group);
}

}  // namespace
