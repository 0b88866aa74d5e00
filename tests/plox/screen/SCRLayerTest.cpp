// Screen layers: one current screen per layer, every change a cut in a fixed order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plox/system/util/Depth.hpp"
#include "support/ScreensFixture.hpp"

namespace screentest {
namespace {

// Shared by all Recording screens, so it shows the order of steps across screens and not just
// within one. It outlives a test and has to be cleared between them.
std::vector<std::string> journal;

// Writes "<name>:<step>" for init, show and hide, and counts its ticks.
class Recording : public plox::GameScreen {
 public:
  using GameScreen::GameScreen;
  void init() override {
    // Logged before the base call, so steps that the call sets off are written after this one.
    journal.push_back(name + ":init");
    GameScreen::init();
    if (onInit) {
      // Moved into a local so that the function stays alive while it runs, whatever the nested
      // calls do to the member.
      auto fn = std::move(onInit);
      fn();
    }
  }
  void show() override {
    journal.push_back(name + ":show");
    GameScreen::show();
  }
  void hide() override {
    journal.push_back(name + ":hide");
    GameScreen::hide();
  }
  // Only counts: the base update is not called.
  void update() override { ++updates; }
  std::function<void()> onInit;
  int updates = 0;
};

class LayerTest : public ScreensTest {
 protected:
  // Makes a Recording and then empties the journal, since making a screen can itself log a hide.
  // Anything logged earlier in the test is lost too, so create every screen before the steps to be
  // checked.
  std::shared_ptr<Recording> screen(const std::string& name) {
    auto s = plox::GameScreen::create<Recording>(clip(name, 100, 100));
    journal.clear();
    return s;
  }
  void TearDown() override {
    journal.clear();
    ScreensTest::TearDown();
  }
};

TEST_F(LayerTest, FirstShowInitsAndShowsAndUnblocks) {
  auto a = screen("Screen_A");
  // Turns off the root's mouse input, so that the check below shows the change of screen turning
  // it on again.
  plox::Plox::block();
  plox::GameScreen::show("Screen_A");
  EXPECT_EQ(journal, (std::vector<std::string>{"Screen_A:init", "Screen_A:show"}));
  EXPECT_TRUE(root->mouseEnabled());
  EXPECT_EQ(a->screenLayer->current, a);
  EXPECT_EQ(a->sprite->parent(), a->screenLayer.get());
  EXPECT_TRUE(a->sprite->visible());
}

TEST_F(LayerTest, ChangeRunsInOrderAndRemovesTheOldScreen) {
  auto a = screen("Screen_A");
  auto b = screen("Screen_B");
  plox::GameScreen::show("Screen_A");
  journal.clear();
  plox::GameScreen::show("Screen_B", plox::GameScreen::FADE_IN);
  // The new screen is initialised while the old one is still up; only then is the old one hidden
  // and the new one shown. FADE_IN makes no difference to that order.
  EXPECT_EQ(journal, (std::vector<std::string>{"Screen_B:init", "Screen_A:hide", "Screen_B:show"}));
  EXPECT_EQ(a->sprite->parent(), nullptr);
  EXPECT_FALSE(a->sprite->visible());
  // The layer remembers the screen it replaced and keeps holding it, although the sprite has left
  // the display.
  EXPECT_EQ(b->screenLayer->last, a);
}

TEST_F(LayerTest, ShowOfTheCurrentScreenOrHideOfAnEmptyLayerChangesNothing) {
  auto a = screen("Screen_A");
  plox::GameScreen::hide("Screen_A");
  // The layer was empty, so not even the named screen's own hide is called.
  EXPECT_TRUE(journal.empty());
  plox::GameScreen::show("Screen_A");
  journal.clear();
  plox::Plox::block();
  plox::GameScreen::show("Screen_A");
  EXPECT_TRUE(journal.empty());
  // No change took place, so nothing lifted the block. Code that blocks the program and then shows
  // the current screen stays blocked.
  EXPECT_FALSE(root->mouseEnabled());
}

TEST_F(LayerTest, HideEmptiesTheLayerWhateverScreenIsNamed) {
  auto menu = screen("Popup_Menu");
  auto store = screen("Popup_StoreMain");
  plox::GameScreen::show("Popup_StoreMain");
  journal.clear();
  // The name only selects the layer: Popup_StoreMain is closed, while the return value is still
  // the screen that was named.
  EXPECT_EQ(plox::GameScreen::hide("Popup_Menu"), menu);
  EXPECT_EQ(journal, (std::vector<std::string>{"Popup_StoreMain:hide"}));
  EXPECT_EQ(store->screenLayer->current, nullptr);
}

TEST_F(LayerTest, EveryKindIsACutAndSpritesComeBackReset) {
  auto a = screen("Screen_A");
  auto b = screen("Screen_B");
  for (std::uint32_t kind : {plox::GameScreen::CUT, plox::GameScreen::ROTATE_X, 99u}) {
    // On the first pass this fills an empty layer. On later passes Screen_A is still current from
    // the end of the pass before, and the call changes nothing.
    plox::GameScreen::show("Screen_A", kind);
    // Disturbs position, scale, rotation and alpha while the screen is up. Leaving the layer must
    // restore them all, or the screen would come back misplaced or half transparent.
    a->sprite->setX(40);
    a->sprite->setScaleX(3);
    a->sprite->setRotation(30);
    a->sprite->setAlpha(0.2);
    journal.clear();
    plox::GameScreen::show("Screen_B", kind);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Screen_B:init", "Screen_A:hide", "Screen_B:show"}));
    EXPECT_EQ(a->sprite->x(), 0);
    EXPECT_EQ(a->sprite->scaleX(), 1);
    EXPECT_EQ(a->sprite->rotation(), 0);
    EXPECT_EQ(a->sprite->alpha(), 1);
    plox::GameScreen::show("Screen_A", kind);
    EXPECT_EQ(a->sprite->x(), 0);
  }
}

TEST_F(LayerTest, PopupLeavesTheScreenCurrentVisibleAndTicking) {
  auto game = screen("Screen_Game");
  auto menu = screen("Popup_Menu");
  plox::GameScreen::show("Screen_Game");
  plox::GameScreen::show("Popup_Menu");
  tick(3);
  // Layers are independent: opening a pop-up neither replaces nor hides the screen below it.
  EXPECT_EQ(game->screenLayer->current, game);
  EXPECT_TRUE(game->sprite->visible());
  EXPECT_EQ(game->updates, 3);
  EXPECT_EQ(menu->updates, 3);
  // The pop-up's layer is above the screen's.
  const auto& c = *plox::GameScreen::container;
  EXPECT_GT(c.getChildIndex(menu->screenLayer.get()), c.getChildIndex(game->screenLayer.get()));
}

TEST_F(LayerTest, AHiddenScreenKeepsTicking) {
  auto a = screen("Screen_A");
  plox::GameScreen::show("Screen_A");
  plox::GameScreen::hide("Screen_A");
  // Both ticks come after the hide, so both counts belong to a hidden screen. A game class that
  // must pause while hidden has to check for that in its update.
  tick(2);
  EXPECT_EQ(a->updates, 2);
  EXPECT_FALSE(a->sprite->visible());
}

// A screen that shows another screen of its layer from its init: each screen is hidden or shown
// once, and the last one asked for ends current and alone in the layer.
TEST_F(LayerTest, ChangeInsideInitHidesAndShowsEachScreenOnce) {
  auto a = screen("Screen_A");
  auto b = screen("Screen_B");
  auto c = screen("Screen_C");
  plox::GameScreen::show("Screen_A");
  journal.clear();
  // Shows another screen of the same layer while the change to Screen_B is still under way.
  b->onInit = [] { plox::GameScreen::show("Screen_C"); };
  plox::GameScreen::show("Screen_B");
  // The inner change runs to its end first: C is initialised, B hidden, C shown. Back in the outer
  // change, A is hidden as the screen being replaced, but B is not shown because it is no longer
  // current.
  EXPECT_EQ(journal, (std::vector<std::string>{"Screen_B:init", "Screen_C:init", "Screen_B:hide",
                                               "Screen_C:show", "Screen_A:hide"}));
  auto layer = c->screenLayer;
  EXPECT_EQ(layer->current, c);
  // One child is left: neither A's sprite nor B's may stay behind in the layer.
  ASSERT_EQ(layer->numChildren(), 1);
  EXPECT_EQ(layer->getChildAt(0), c->sprite);
  EXPECT_TRUE(c->sprite->visible());
  EXPECT_FALSE(b->sprite->visible());
}

TEST_F(LayerTest, ChangeBackInsideInitKeepsTheOldScreenShown) {
  auto a = screen("Screen_A");
  auto b = screen("Screen_B");
  plox::GameScreen::show("Screen_A");
  journal.clear();
  b->onInit = [] { plox::GameScreen::show("Screen_A"); };
  plox::GameScreen::show("Screen_B");
  // Screen_A is initialised again because B was already current when A was asked for. The outer
  // change then finds its old screen current once more, so it neither hides A nor shows B.
  EXPECT_EQ(journal, (std::vector<std::string>{"Screen_B:init", "Screen_A:init", "Screen_B:hide",
                                               "Screen_A:show"}));
  EXPECT_EQ(a->screenLayer->current, a);
  EXPECT_TRUE(a->sprite->visible());
  EXPECT_EQ(a->sprite->parent(), a->screenLayer.get());
}

TEST_F(LayerTest, ScreensAndLayersGoOnceTheirRegistriesLetThemGo) {
  // The current screen of one layer, and the last of another (a pop-up shown and closed): each
  // layer holds these, and they must not hold their layers in turn.
  std::weak_ptr<plox::GameScreen> shown = screen("Screen_A");
  std::weak_ptr<plox::GameScreen> closed = screen("Popup_Store");
  plox::GameScreen::show("Screen_A");
  plox::GameScreen::show("Popup_Store");
  plox::GameScreen::hide("Popup_Store");
  // Confirms the setup: the closed pop-up is still held by its layer through last, the link that
  // could form a cycle.
  ASSERT_EQ(closed.lock()->screenLayer->last, closed.lock());
  std::weak_ptr<plox::SCRLayer> screens = plox::SCRLayer::pool.at("Screen");
  std::weak_ptr<plox::SCRLayer> popups = plox::SCRLayer::pool.at("Popup");
  // Both pools and then the container with its place in the display are let go. After that, only
  // screens and layers holding each other could keep an object alive, and the checks below would
  // catch it.
  plox::GameScreen::pool.clear();
  plox::SCRLayer::pool.clear();
  plox::Depth::removeChild(plox::GameScreen::container);
  plox::GameScreen::container.reset();
  EXPECT_TRUE(shown.expired());
  EXPECT_TRUE(closed.expired());
  EXPECT_TRUE(screens.expired());
  EXPECT_TRUE(popups.expired());
}

}  // namespace
}  // namespace screentest
