/*
 * Exercises a pool of clips kept by name. Templates enter through scan or set, get hands out
 * copies of them, and remove or clear puts copies back to wait for a later get. The pool is
 * static, while the level clip comes from the fixture.
 */
#include <gtest/gtest.h>

#include "KitFixture.hpp"
#include "plox/gui/MCPool.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"

namespace {

using kittest::KitTest;
using plox::MCPool;

TEST_F(KitTest, ScanTakesClipsOffAndLeavesOtherChildren) {
  auto basic = kittest::templateClip("basic", {{"area"}});
  auto mini = kittest::templateClip("mini");
  auto text = std::make_shared<runtime::TextField>();
  text->setName("label");
  level->addChild(basic);
  level->addChild(text);
  level->addChild(mini);

  MCPool::scan(level);

  EXPECT_EQ(basic->parent(), nullptr);
  EXPECT_EQ(mini->parent(), nullptr);
  EXPECT_EQ(text->parent(), level.get());
  EXPECT_TRUE(MCPool::has("basic"));
  EXPECT_TRUE(MCPool::has("mini"));
  EXPECT_FALSE(MCPool::has("label"));

  // Two gets with no remove between them must give two separate copies under the registered name,
  // and neither may be the template itself.
  auto a = MCPool::get("basic");
  auto b = MCPool::get("basic");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_NE(a, basic);
  EXPECT_EQ(a->name(), "basic");
  EXPECT_EQ(b->name(), "basic");
  // A copy has the symbol's children, not the template's own.
  ASSERT_TRUE(a->getChildByName("area"));
  EXPECT_NE(a->getChildByName("area"), basic->getChildByName("area"));
}

TEST_F(KitTest, CopyIsFreshAndGivenBackCopyIsReusedOldestFirst) {
  auto basic = kittest::templateClip("basic");
  MCPool::set(basic);
  basic->setX(300);  // what is done to the template at run time is not copied
  auto first = MCPool::get("basic");
  auto second = MCPool::get("basic");
  EXPECT_EQ(first->x(), 0);

  level->addChild(first);
  first->setName("renamed");
  // The order of these two calls matters: copies wait in a queue, so the gets below return first
  // and then second.
  MCPool::remove(first);
  MCPool::remove(second);
  EXPECT_EQ(first->parent(), nullptr);

  EXPECT_EQ(MCPool::get("basic"), first);
  EXPECT_EQ(first->name(), "basic");
  EXPECT_EQ(MCPool::get("basic"), second);
  // Both waiting copies are out again, so this get has to build a third one. That is why clear
  // leaves 3 waiting.
  EXPECT_NE(MCPool::get("basic"), first);

  // clear gives every handed-out copy back.
  MCPool::clear();
  EXPECT_TRUE(MCPool::instance().instance_name.empty());
  EXPECT_EQ(MCPool::instance()._unused["basic"].size(), 3u);
}

TEST_F(KitTest, UnknownNameGivesNoClipAndTwoTraceLines) {
  runtime::TraceCapture trace;
  // The capture is already running, so a trace from this call would break the count of 2 below.
  MCPool::set(nullptr);  // nothing
  EXPECT_EQ(MCPool::get("ghost"), nullptr);
  ASSERT_EQ(trace.lines().size(), 2u);
  EXPECT_EQ(trace.lines()[0], "ghost DOESNT EXIST");
  EXPECT_EQ(trace.lines()[1], "NO MC FOR ghost");
}

TEST_F(KitTest, SetAgainReplacesTheTemplateAndDropsWaitingCopies) {
  MCPool::set(kittest::templateClip("basic"));
  auto old = MCPool::get("basic");
  MCPool::remove(old);
  // The second argument is the pool name and wins over the clip's own name "other". The child
  // "area" tells a copy of the new template from one of the old.
  MCPool::set(kittest::templateClip("other", {{"area"}}), std::string("basic"));
  auto fresh = MCPool::get("basic");
  EXPECT_NE(fresh, old);
  EXPECT_TRUE(fresh->getChildByName("area"));
}

}  // namespace
