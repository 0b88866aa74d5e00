/*
 * Checks that a newly made sprite starts with no children.
 */
#include <gtest/gtest.h>
#include "runtime/display/Sprite.hpp"
TEST(Placeholder, Builds) { auto s = std::make_shared<runtime::Sprite>(); EXPECT_EQ(s->numChildren(), 0); }
