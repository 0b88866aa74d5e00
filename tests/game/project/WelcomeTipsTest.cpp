#include <gtest/gtest.h>

#include "game/project/WelcomeTips.hpp"
#include "support/GameFixture.hpp"

namespace {

class WelcomeTips : public testsupport::GameTest {};

// The six tips come back in document order as plain sentences; a percent sign or a colon in a
// tip must not turn it into a number or split it.
TEST_F(WelcomeTips, SixTipsInDocumentOrder) {
  const auto tips = project::WelcomeTips::list();
  ASSERT_EQ(tips.size(), 6u);
  EXPECT_EQ(tips.front(),
            "Tap a bomb in the inventory to load it instead of the one on the launcher.");
  EXPECT_NE(tips[1].find("80%"), std::string::npos);
  EXPECT_EQ(tips[2].rfind("Splicer Bomb:", 0), 0u);
  EXPECT_EQ(tips[3].rfind("Rocket Bomb:", 0), 0u);
  EXPECT_EQ(tips[4].rfind("Tracer Bomb:", 0), 0u);
  EXPECT_EQ(tips.back().back(), '!');
}

}  // namespace
