/*
 * Checks plox::Debug through its three outlets: the string that print returns and traces, the text
 * field that gathers the shown prints, and the stack of caption labels on a sprite. These outlets
 * are static, so each call in a test builds on what earlier calls left. Expected dumps come from
 * StringUtil::toString, which means the tests fix the framing around a value and leave its
 * formatting to that function.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plox/system/Debug.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Sprite.hpp"
#include "support/DebugFixture.hpp"

using plox::Debug;
using runtime::Value;

namespace {

class DebugPrint : public debugtest::DebugTest {};

TEST_F(DebugPrint, TheTextIsTheBannerWhenCaptionedThenTheDumpAndTwoBreaksAndGoesToTheTrace) {
  const std::string rule = std::string(38, '-') + " ";
  const Value list = Value::list({1, "two"});
  struct Case {
    Value caption;
    std::string banner;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"ERROR!", rule + "\nPRINT:ERROR!\n" + rule + "\n"},
      {42, rule + "\nPRINT:42\n" + rule + "\n"},  // the caption as text
  };
  for (const auto& c : cases) {
    runtime::TraceCapture trace;
    const std::string text = Debug::print(list, c.caption);
    EXPECT_EQ(text, c.banner + plox::StringUtil::toString(list) + "\n\n") << c.banner;
    // The whole text is one trace entry, line breaks included, so a captioned print must not be
    // split into several.
    EXPECT_EQ(trace.lines(), std::vector<std::string>{text});
  }
  EXPECT_EQ(Debug::print("plain"), plox::StringUtil::toString("plain") + "\n\n");
}

TEST_F(DebugPrint, TheFieldHoldsEveryShownTextAndLeavesWhenAPrintIsNotShown) {
  Debug::print("first", "", true);
  const auto& field = Debug::field();
  ASSERT_EQ(field->parent(), root.get());
  EXPECT_TRUE(field->multiline());
  EXPECT_TRUE(field->selectable());
  EXPECT_TRUE(field->background());
  EXPECT_EQ(field->backgroundColor(), 0x000000u);
  EXPECT_EQ(field->textColor(), 0xFFFFFFu);
  EXPECT_DOUBLE_EQ(field->boxWidth(), 600);
  EXPECT_DOUBLE_EQ(field->boxHeight(), 400);

  Debug::print("hidden");  // not shown: the field goes away and does not take the text
  EXPECT_EQ(field->parent(), nullptr);

  // This sibling arrives while the field is off the root. If showing put the field back at its
  // former index, the sibling would cover it.
  auto later = std::make_shared<runtime::Sprite>();
  root->addChild(later);
  Debug::print("second", "CAP", true);
  ASSERT_EQ(field->parent(), root.get());
  EXPECT_EQ(root->getChildAt(root->numChildren() - 1), field);  // on top again
  const std::string text = field->text();
  EXPECT_NE(text.find("first"), std::string::npos);
  EXPECT_NE(text.find("PRINT:CAP"), std::string::npos);
  EXPECT_LT(text.find("first"), text.find("second"));
  EXPECT_EQ(text.find("hidden"), std::string::npos);
}

TEST_F(DebugPrint, LabelsStackByTwentyTwoAndSetValueChangesTheFirstOfItsCaption) {
  EXPECT_EQ(Debug::addValue("fps", 60), 0u);
  EXPECT_EQ(Debug::addValue("level"), 1u);
  EXPECT_EQ(Debug::addValue("fps", 30), 2u);
  ASSERT_EQ(Debug::labels.size(), 3u);
  EXPECT_EQ(Debug::labels[0]->text(), "fps : 60");
  EXPECT_EQ(Debug::labels[1]->text(), "level : ");
  // Each label sits 22 below the one before: index 2 gives 2 * 22 = 44, and index 3 further down
  // gives 66.
  EXPECT_DOUBLE_EQ(Debug::labels[2]->y(), 44);
  EXPECT_FALSE(Debug::labels[0]->selectable());
  EXPECT_EQ(Debug::labels[0]->backgroundColor(), 0x000000u);
  EXPECT_EQ(Debug::labels[0]->autoSize(), runtime::TextFieldAutoSize::LEFT);

  // Labels 0 and 2 share the caption "fps". The first match wins, so label 2 keeps its 30.
  Debug::setValue("fps", 59.5);
  EXPECT_EQ(Debug::labels[0]->text(), "fps : 59.5");
  EXPECT_EQ(Debug::labels[2]->text(), "fps : 30");
  Debug::setValue("ticks", true);  // a caption without a label gets one
  ASSERT_EQ(Debug::labels.size(), 4u);
  EXPECT_EQ(Debug::labels[3]->text(), "ticks : true");
  EXPECT_DOUBLE_EQ(Debug::labels[3]->y(), 66);

  EXPECT_EQ(Debug::sprite->parent(), nullptr);
  // With another child already on the stage, show has to place the debug sprite above it.
  stage->addChild(std::make_shared<runtime::Sprite>());
  Debug::show();
  EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1), Debug::sprite);
  EXPECT_TRUE(Debug::sprite->cacheAsBitmap());
}

}  // namespace
