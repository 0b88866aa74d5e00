// The context menu: which object's menu a secondary click opens, choosing an item, closing it,
// and that the display hears none of the pointer while the menu is open.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/ContextMenu.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using namespace runtime;

namespace {

// The rectangle is drawn from the sprite's own origin and the sprite is then moved, so x and y are
// in the parent's space. The fill matters: it gives the sprite an area that can be hit.
std::shared_ptr<Sprite> box(const std::string& name, double x, double y, double w, double h) {
  auto s = std::make_shared<Sprite>();
  s->setName(name);
  s->graphics().beginFill(0x808080);
  s->graphics().drawRect(0, 0, w, h);
  s->graphics().endFill();
  s->setX(x);
  s->setY(y);
  return s;
}

// stage (400 x 300) > root (the whole stage) > panel (100,100 100x100)
struct Menus : ::testing::Test {
  std::shared_ptr<Stage> stage = std::make_shared<Stage>(400, 300);
  std::shared_ptr<Sprite> root = box("root", 0, 0, 400, 300);
  std::shared_ptr<Sprite> panel = box("panel", 100, 100, 100, 100);
  // Takes both the presses the display hears and the items chosen, so one comparison shows what
  // happened and that nothing else did.
  std::vector<std::string> log;

  void SetUp() override {
    stage->addChild(root);
    root->addChild(panel);
    // These listeners show whether a press got past an open menu. A press on the panel would also
    // bubble to the root and leave two entries.
    for (auto* o :
         {static_cast<DisplayObject*>(root.get()), static_cast<DisplayObject*>(panel.get())})
      o->addEventListener(MouseEvent::MOUSE_DOWN,
                          [this, o](Event&) { log.push_back("down " + o->name()); });
  }

  // Each item logs its caption, the object that was under the pointer and the object whose menu
  // opened. The last two differ when the menu comes from a parent. A missing object is logged as
  // "?".
  ContextMenuPtr menuWith(const std::vector<std::string>& captions) {
    auto m = std::make_shared<ContextMenu>();
    for (const auto& c : captions) {
      auto item = std::make_shared<ContextMenuItem>(c);
      item->addEventListener(ContextMenuEvent::MENU_ITEM_SELECT, [this, c](Event& e) {
        auto& me = static_cast<ContextMenuEvent&>(e);
        log.push_back("chose " + c + " over " + (me.mouseTarget ? me.mouseTarget->name() : "?") +
                      " of " + (me.contextMenuOwner ? me.contextMenuOwner->name() : "?"));
      });
      m->customItems.push_back(item);
    }
    return m;
  }

  // Press and release at one point, which is what choosing an item takes.
  void click(Point p) {
    stage->pointerDown(p.x, p.y);
    stage->pointerUp(p.x, p.y);
  }
};

TEST_F(Menus, TheNearestMenuUpTheTreeOpensAndTheRootsServesElsewhere) {
  root->setContextMenu(menuWith({"Root item"}));
  EXPECT_TRUE(stage->openContextMenu(150, 150));  // panel has none: its parent's
  ASSERT_TRUE(stage->contextMenuView());
  EXPECT_EQ(stage->contextMenuView()->menu(), root->contextMenu());
  // The view is an ordinary child of the stage and must be the last one, so that it lies over
  // everything else.
  EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1), stage->contextMenuView());
  stage->closeContextMenu();
  EXPECT_FALSE(stage->contextMenuView());
  // Closing takes the view off the stage again, which leaves the root as the one child.
  EXPECT_EQ(stage->numChildren(), 1);

  panel->setContextMenu(menuWith({"Panel item"}));
  ASSERT_TRUE(stage->openContextMenu(150, 150));
  EXPECT_EQ(stage->contextMenuView()->menu(), panel->contextMenu());
  // An object that takes no pointer input: the root's menu still serves.
  panel->setMouseEnabled(false);
  // The panel's menu is still open at this point; opening again replaces it with the root's.
  ASSERT_TRUE(stage->openContextMenu(150, 150));
  EXPECT_EQ(stage->contextMenuView()->menu(), root->contextMenu());
}

TEST_F(Menus, NothingOpensWithoutAMenuOrAVisibleItem) {
  EXPECT_FALSE(stage->openContextMenu(10, 10));
  auto m = menuWith({"Hidden"});
  // With its single item hidden the menu has nothing to show, so opening it reports false and adds
  // nothing to the stage.
  m->customItems[0]->visible = false;
  root->setContextMenu(m);
  EXPECT_FALSE(stage->openContextMenu(10, 10));
  EXPECT_FALSE(stage->contextMenuView());
  EXPECT_EQ(stage->numChildren(), 1);
}

TEST_F(Menus, AReleaseOnThePressedItemChoosesItAndClosesTheMenu) {
  root->setContextMenu(menuWith({"One", "Two"}));
  int opened = 0;
  // MENU_SELECT is sent when the menu opens, before an item is chosen, and goes to the menu
  // itself.
  root->contextMenu()->addEventListener(ContextMenuEvent::MENU_SELECT, [&](Event&) { ++opened; });
  ASSERT_TRUE(stage->openContextMenu(120, 130));
  EXPECT_EQ(opened, 1);
  const auto view = stage->contextMenuView();
  ASSERT_EQ(view->items().size(), 2u);
  // Row centres are in stage coordinates, so they can be passed straight to the pointer calls.
  const Point two = view->rowCentre(1);
  EXPECT_EQ(view->rowAt(two.x, two.y), 1);
  // Pressed on one item and released on another: nothing is chosen, the menu stays.
  stage->pointerDown(view->rowCentre(0).x, view->rowCentre(0).y);
  stage->pointerUp(two.x, two.y);
  EXPECT_TRUE(stage->contextMenuView());
  click(two);
  EXPECT_FALSE(stage->contextMenuView());
  // The menu was opened at (120, 130), inside the panel, but belongs to the root: hence "over
  // panel of root". The target is what lay there at opening, not what lies under the chosen row.
  EXPECT_EQ(
      log,
      (std::vector<std::string>{"chose Two over panel of root"}));  // no press reached the display
}

TEST_F(Menus, APressOutsideOrEscapeClosesWithoutReachingTheDisplay) {
  root->setContextMenu(menuWith({"One"}));
  ASSERT_TRUE(stage->openContextMenu(10, 10));
  // The point is over the root, so an empty log shows that this press was spent on closing the
  // menu.
  click({350, 250});
  EXPECT_FALSE(stage->contextMenuView());
  EXPECT_TRUE(log.empty());
  click({350, 250});  // closed: the display has the pointer again
  EXPECT_EQ(log, (std::vector<std::string>{"down root"}));

  ASSERT_TRUE(stage->openContextMenu(10, 10));
  // 27 is the key code of Escape.
  stage->keyDown(27);
  EXPECT_FALSE(stage->contextMenuView());
}

TEST_F(Menus, ADisabledItemCannotBeChosenAndTheBoxStaysOnTheStage) {
  auto m = menuWith({"Greyed", "Fine"});
  m->customItems[0]->enabled = false;
  // Takes extra height above the second row, which the distance check further down relies on.
  m->customItems[1]->separatorBefore = true;
  root->setContextMenu(m);
  // Opened at the bottom right corner: moved in so that all of it shows.
  ASSERT_TRUE(stage->openContextMenu(399, 299));
  const auto view = stage->contextMenuView();
  const Rectangle r = view->getBounds(stage.get());
  // The right and bottom edges may pass the 400 x 300 stage by half a pixel at most.
  EXPECT_LE(r.x + r.width, 400.5);
  EXPECT_LE(r.y + r.height, 300.5);
  EXPECT_GT(view->rowCentre(1).y - view->rowCentre(0).y, ContextMenuView::ROW_HEIGHT);  // separator
  // A click on the disabled row neither chooses nor closes, so the same view can be used for the
  // next click.
  click(view->rowCentre(0));
  EXPECT_TRUE(stage->contextMenuView());
  EXPECT_TRUE(log.empty());
  click(view->rowCentre(1));
  // The corner at (399, 299) lies outside the panel, so target and owner are both the root.
  EXPECT_EQ(log, (std::vector<std::string>{"chose Fine over root of root"}));
}

TEST_F(Menus, AScaledMenuKeepsItsRowsUnderThePointer) {
  root->setContextMenu(menuWith({"One", "Two"}));
  // The third argument scales the menu.
  ASSERT_TRUE(stage->openContextMenu(20, 20, 2));
  const auto view = stage->contextMenuView();
  EXPECT_DOUBLE_EQ(view->scaleX(), 2);
  const Point two = view->rowCentre(1);
  // The second row's centre lies one and a half rows below the padding. That distance is doubled
  // by the scale, but the opening position of 20 is not.
  EXPECT_NEAR(two.y, 20 + 2 * (ContextMenuView::PADDING + 1.5 * ContextMenuView::ROW_HEIGHT), 1e-9);
  click(two);
  EXPECT_EQ(log, (std::vector<std::string>{"chose Two over root of root"}));
}

}  // namespace
