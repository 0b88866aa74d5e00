// The welcome screen and the featured-games screen on the game's pack, with the featured-games
// list and its icons served from a loopback server named by the content-server setting. The
// network is polled without ticking while a reply is awaited, so the screens' time-outs are
// counted in ticks exactly.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ScreensFixture.hpp"
#include "game/project/FeaturedGameItem.hpp"
#include "game/project/Screen_MoreGames.hpp"
#include "game/project/Screen_WelcomeBack.hpp"
#include "game/project/WelcomeTips.hpp"
#include "plox/system/util/Random.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/net/Network.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using plox::GameScreen;
using project::Screen_MoreGames;
using project::Screen_WelcomeBack;
using project::Standalone;

const char* LIST_PATH = "/apps/xml/FeaturedGameAndroid.xml";

std::string dotPng() {
  std::ifstream in(std::filesystem::path(PLOX_SOURCE_DIR) / "tests/app/sample-pack/bitmaps/dot.png",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FeaturedScreens : public gamescreens::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    runtime::Network::setTotalTimeoutMs(1e9);
    icon_ = dotPng();
    server.http.Get(LIST_PATH, [this](const httplib::Request& req, httplib::Response& res) {
      server.count(req.path);
      std::lock_guard<std::mutex> lock(mutex);
      res.status = listStatus;
      res.set_content(listBody, "text/xml");
    });
    server.http.Get(R"(/icons/(\d+)\.png)",
                    [this](const httplib::Request& req, httplib::Response& res) {
                      server.count(req.path);
                      res.set_content(icon_, "image/png");
                    });
    ASSERT_TRUE(server.start());
    runtime::LaunchParameters::set(project::FeaturedGameItem::CONTENT_SERVER_SETTING,
                                   server.url("/"));
    browser = std::make_shared<runtime::RecordingBrowserOpener>();
    runtime::Browser::setOpener(browser);
  }
  void TearDown() override {
    draws.reset();
    server.stop();
    runtime::Browser::setOpener(nullptr);
    GameTest::TearDown();
    project::FeaturedGameItem::reset();
    runtime::Network::reset();
  }

  // A list of n entries "Game 0" ... (the first of priority 0, the featured game), each with an
  // icon on this server and a link of its own.
  std::string list(int n, bool featuredLink = true) const {
    std::string text = "<data><games>";
    for (int i = 0; i < n; ++i) {
      const std::string k = std::to_string(i);
      text += "<game><priority>" + k + "</priority><title>Game " + k + "</title><imageURL>" +
              server.url("/icons/" + k + ".png") + "</imageURL><linkURL>" +
              (i == 0 && !featuredLink ? "" : "http://store.test/" + k) +
              "</linkURL><description>About " + k + "</description></game>";
    }
    return text + "</games></data>";
  }
  void setList(const std::string& body, int status = 200) {
    std::lock_guard<std::mutex> lock(mutex);
    listBody = body;
    listStatus = status;
  }

  std::shared_ptr<Screen_WelcomeBack> welcome() const {
    return std::dynamic_pointer_cast<Screen_WelcomeBack>(
        GameScreen::getInstance("Screen_WelcomeBack"));
  }
  std::shared_ptr<Screen_MoreGames> moreGames() const {
    return std::dynamic_pointer_cast<Screen_MoreGames>(GameScreen::getInstance("Screen_MoreGames"));
  }

  // The game started and taken to the welcome screen's first tick, its random draws scripted.
  void toWelcome(bool online, std::vector<double> drawn) {
    start();
    Standalone::NETWORK_AVAILABLE = online;
    tick(151);
    draws = std::make_unique<plox::Random::ScriptedDraws>(std::move(drawn));
    tick(1);
    ASSERT_EQ(current("Screen"), "Screen_WelcomeBack");
  }

  // On from show until the list has arrived and was taken in.
  void welcomeTakesInList() {
    tick(2);  // the transition wait, then the list asked for
    ASSERT_EQ(welcome()->mScreenState, GameScreen::SCREEN_WAITING);
    ASSERT_TRUE(
        testing_support::pollUntil([&] { return welcome()->contentLoader()->GetStatus(); }));
    tick(1);
    ASSERT_EQ(welcome()->mScreenState, GameScreen::SCREEN_LOADING);
  }

  // The featured-games screen from show to its filled first page.
  void moreGamesFilled() {
    auto screen = moreGames();
    tick(2);
    ASSERT_EQ(screen->mScreenState, GameScreen::SCREEN_WAITING);
    ASSERT_TRUE(testing_support::pollUntil([&] { return screen->contentLoader()->GetStatus(); }));
    tick(1);
    ASSERT_EQ(screen->mScreenState, GameScreen::SCREEN_HIDDEN);
    ASSERT_TRUE(testing_support::pollUntil([&] {
      for (const auto& g : screen->mGameItems)
        if (!g->imageLoaded) return false;
      return true;
    }));
    tick(1);
    ASSERT_EQ(screen->mScreenState, GameScreen::SCREEN_ACTIVE);
  }

  runtime::DisplayObjectPtr at(const std::string& screen, const std::string& path) const {
    runtime::DisplayObjectPtr o = GameScreen::getInstance(screen)->target;
    std::size_t from = 0;
    while (o && from <= path.size()) {
      const std::size_t to = path.find('/', from);
      const std::string part = path.substr(from, to == std::string::npos ? to : to - from);
      auto c = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(o);
      o = c ? c->getChildByName(part) : nullptr;
      if (to == std::string::npos) break;
      from = to + 1;
    }
    return o;
  }
  std::string text(const std::string& screen, const std::string& item, const char* field) const {
    auto t =
        std::dynamic_pointer_cast<runtime::TextField>(at(screen, "panel/" + item + "/" + field));
    return t ? t->text() : "<none>";
  }
  int frame(const std::string& screen, const std::string& item) const {
    auto c =
        std::dynamic_pointer_cast<runtime::MovieClip>(at(screen, "panel/" + item + "/gameIcon"));
    return c ? c->currentFrame() : -1;
  }
  bool shows(const std::string& screen, const std::string& child) const {
    auto o = at(screen, "panel/" + child);
    return o && o->visible();
  }
  bool hasPicture(const std::string& screen, const std::string& item) const {
    auto c =
        std::dynamic_pointer_cast<runtime::MovieClip>(at(screen, "panel/" + item + "/gameIcon"));
    return c && c->numChildren() == 1 &&
           std::dynamic_pointer_cast<runtime::Bitmap>(c->getChildAt(0));
  }
  double y(const std::string& item) const { return at("Screen_MoreGames", "panel/" + item)->y(); }
  double alpha(const char* arrow) const {
    return at("Screen_MoreGames", std::string("panel/") + arrow)->alpha();
  }
  void clickOn(const std::string& screen, const std::string& path) { click(at(screen, path)); }

  testing_support::LoopbackServer server;
  std::mutex mutex;
  std::string listBody;
  int listStatus = 200;
  std::string icon_;
  std::shared_ptr<runtime::RecordingBrowserOpener> browser;
  std::unique_ptr<plox::Random::ScriptedDraws> draws;
};

const std::vector<std::string> TIPS = project::WelcomeTips::list();

TEST_F(FeaturedScreens, OfflineTheWelcomeScreenPassesStraightOnAndFetchesNothing) {
  setList(list(3));
  toWelcome(false, {0.5});
  tick(1);
  EXPECT_EQ(current("Screen"), "Screen_Splash");
  testing_support::pollUntil([] { return false; }, 50);
  EXPECT_EQ(server.requestsOf(LIST_PATH), 0);
  EXPECT_FALSE(shows("Screen_WelcomeBack", "gameItem0"));
}

TEST_F(FeaturedScreens, OnlineItShowsATipAndTheFeaturedGameWhoseIconOpensItsLink) {
  ASSERT_EQ(TIPS.size(), 6u);
  setList(list(3));
  runtime::TraceCapture trace;
  // The last tip of six (so the other one is the first), tip icon 0.
  toWelcome(true, {0.9, 0.1});
  EXPECT_FALSE(shows("Screen_WelcomeBack", "gameItem0"));
  EXPECT_FALSE(shows("Screen_WelcomeBack", "loadingHex"));
  welcomeTakesInList();
  EXPECT_TRUE(shows("Screen_WelcomeBack", "loadingHex"));
  EXPECT_EQ(welcome()->mFirstTip, 5u);
  EXPECT_EQ(welcome()->mSecondTip, 0u);
  EXPECT_TRUE(trace.contains("[Screen_WelcomeBack::TakeInList()] featured game: Game 0"));
  // The buttons do not answer before the panels show.
  clickOn("Screen_WelcomeBack", "panel/backButton");
  tick(1);
  EXPECT_EQ(current("Screen"), "Screen_WelcomeBack");

  ASSERT_TRUE(testing_support::pollUntil([&] { return welcome()->mGameItems[0]->imageLoaded; }));
  tick(1);
  EXPECT_EQ(welcome()->mScreenState, GameScreen::SCREEN_ACTIVE);
  EXPECT_FALSE(shows("Screen_WelcomeBack", "loadingHex"));
  EXPECT_TRUE(shows("Screen_WelcomeBack", "gameItem0"));
  EXPECT_TRUE(shows("Screen_WelcomeBack", "gameItem1"));
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem0", "title"), "Game Tip:");
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem0", "bodyText"), TIPS[5]);
  EXPECT_EQ(frame("Screen_WelcomeBack", "gameItem0"), 1);
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem1", "title"), "Game 0");
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem1", "bodyText"), "About 0");
  EXPECT_TRUE(hasPicture("Screen_WelcomeBack", "gameItem1"));
  EXPECT_EQ(server.requestsOf("/icons/0.png"), 1);

  // A press and release of the pointer on the icon, as a finger does it.
  auto icon = at("Screen_WelcomeBack", "panel/gameItem1/gameIcon");
  const runtime::Rectangle box = icon->getBounds(stage.get());
  stage->pointerDown(box.x + box.width / 2, box.y + box.height / 2);
  stage->pointerUp(box.x + box.width / 2, box.y + box.height / 2);
  EXPECT_EQ(browser->opened, std::vector<std::string>{"http://store.test/0"});
  clickOn("Screen_WelcomeBack", "panel/backButton");
  tick(1);
  EXPECT_EQ(current("Screen"), "Screen_Splash");
}

// A drawn tip icon 0 gives the game panel icon 1, a drawn 5 gives 6; the tip panel keeps the
// drawn one (0 shows the first frame).
struct IconCase {
  double iconDraw;
  int tipFrame, gameFrame;
};
class IconWait : public FeaturedScreens, public ::testing::WithParamInterface<IconCase> {};

TEST_P(IconWait, WithoutTheFeaturedIconBothPanelsShowTipsAfterTheWait) {
  const IconCase& c = GetParam();
  setList(list(2, false));
  toWelcome(true, {0.5, c.iconDraw});  // tip 3, the other tip 4
  welcomeTakesInList();
  // The featured game has no link: its panel takes the other tip at once.
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem1", "bodyText"), TIPS[4]);
  EXPECT_EQ(server.requestsOf("/icons/0.png"), 0);
  tick(359);
  EXPECT_EQ(welcome()->mScreenState, GameScreen::SCREEN_LOADING);
  EXPECT_FALSE(shows("Screen_WelcomeBack", "gameItem1"));
  tick(2);
  EXPECT_EQ(welcome()->mScreenState, GameScreen::SCREEN_ACTIVE);
  EXPECT_TRUE(shows("Screen_WelcomeBack", "gameItem0"));
  EXPECT_TRUE(shows("Screen_WelcomeBack", "gameItem1"));
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem0", "bodyText"), TIPS[3]);
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem1", "title"), "Game Tip:");
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem1", "bodyText"), TIPS[4]);
  EXPECT_EQ(frame("Screen_WelcomeBack", "gameItem0"), c.tipFrame);
  EXPECT_EQ(frame("Screen_WelcomeBack", "gameItem1"), c.gameFrame);
  clickOn("Screen_WelcomeBack", "panel/backButton");
  tick(1);
  EXPECT_EQ(current("Screen"), "Screen_Splash");
}

INSTANTIATE_TEST_SUITE_P(TipIcons, IconWait,
                         ::testing::Values(IconCase{0.05, 1, 1}, IconCase{0.9, 5, 6}));

struct MissingList {
  const char* what;
  const char* server;  // the content server setting, when not the loopback one
  const char* body;    // the list served, when not a good one
  int status;
  const char* traced;
};
class NoList : public FeaturedScreens, public ::testing::WithParamInterface<MissingList> {};

TEST_P(NoList, AListThatDoesNotArriveLeadsOnToTheTitleAndIsTraced) {
  const MissingList& c = GetParam();
  setList(*c.body ? c.body : list(3), c.status);
  if (*c.server)
    runtime::LaunchParameters::set(project::FeaturedGameItem::CONTENT_SERVER_SETTING, c.server);
  runtime::TraceCapture trace;
  toWelcome(true, {0.5});
  tick(2);
  testing_support::pollUntil([&] { return trace.contains("error."); });
  EXPECT_TRUE(trace.contains(c.traced));
  tick(358);
  EXPECT_EQ(current("Screen"), "Screen_WelcomeBack");
  tick(3);
  EXPECT_EQ(current("Screen"), "Screen_Splash");
  EXPECT_FALSE(shows("Screen_WelcomeBack", "gameItem0"));
  EXPECT_FALSE(shows("Screen_WelcomeBack", "gameItem1"));
  EXPECT_TRUE(welcome()->mGameItems.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, NoList,
    ::testing::Values(MissingList{"HttpError", "", "", 500, "HTTP status 500"},
                      MissingList{"BadList", "", "<data><games><game>", 200, "No XML document"},
                      MissingList{"ServerDown", "http://127.0.0.1:9", "", 200, "127.0.0.1:9"},
                      MissingList{"NoWebAddress", "ftp://127.0.0.1", "", 200,
                                  "is no http or https address"}),
    [](const ::testing::TestParamInfo<MissingList>& p) { return std::string(p.param.what); });

TEST_F(FeaturedScreens, MoreGamesAndBackStartTheWelcomeScreenOverWithoutWaitingForTheIcon) {
  setList(list(5));
  toWelcome(true, {0.1, 0.5});
  welcomeTakesInList();
  ASSERT_TRUE(testing_support::pollUntil([&] { return welcome()->mGameItems[0]->imageLoaded; }));
  tick(1);
  clickOn("Screen_WelcomeBack", "panel/moreGamesButton");
  EXPECT_EQ(current("Screen"), "Screen_MoreGames");
  EXPECT_FALSE(welcome()->mButtonsActive);
  moreGamesFilled();

  // Five entries list four (the featured game is not listed), on two pages.
  auto screen = moreGames();
  EXPECT_EQ(screen->mNumGameItems, 4);
  EXPECT_EQ(screen->mMaxItemGroups, 2);
  EXPECT_EQ(text("Screen_MoreGames", "gameItem0", "title"), "Game 1");
  EXPECT_EQ(text("Screen_MoreGames", "gameItem1", "bodyText"), "About 2");
  EXPECT_TRUE(hasPicture("Screen_MoreGames", "gameItem1"));

  clickOn("Screen_MoreGames", "panel/backButton");
  EXPECT_EQ(current("Screen"), "Screen_WelcomeBack");
  EXPECT_TRUE(welcome()->mButtonsActive);
  EXPECT_FALSE(shows("Screen_WelcomeBack", "gameItem0"));
  welcomeTakesInList();
  tick(1);  // the featured icon arrived on the first visit
  EXPECT_EQ(welcome()->mScreenState, GameScreen::SCREEN_ACTIVE);
  EXPECT_TRUE(shows("Screen_WelcomeBack", "gameItem1"));
  EXPECT_EQ(welcome()->mGameItems.size(), 10u);  // every list since start-up
  EXPECT_EQ(server.requestsOf(LIST_PATH), 3);
  EXPECT_EQ(server.requestsOf("/icons/0.png"), 1);
  clickOn("Screen_WelcomeBack", "panel/backButton");
  tick(1);
  EXPECT_EQ(current("Screen"), "Screen_Splash");
}

TEST_F(FeaturedScreens, OnAPhoneTheNetworkMonitorsAnswerTakesTheWelcomeScreenOnline) {
  server.http.Get("/probe", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("ok", "text/plain");
  });
  runtime::Capabilities::setCpuArchitecture("ARM");
  runtime::LaunchParameters::set(Standalone::NETWORK_PROBE_SETTING, server.url("/probe"));
  setList(list(2));
  start();
  ASSERT_TRUE(testing_support::pollUntil([] { return Standalone::NETWORK_AVAILABLE; }));
  tick(152);
  ASSERT_EQ(current("Screen"), "Screen_WelcomeBack");
  welcomeTakesInList();
  EXPECT_EQ(server.requestsOf(LIST_PATH), 1);
  EXPECT_EQ(text("Screen_WelcomeBack", "gameItem1", "title"), "Game 0");
}

class MoreGames : public FeaturedScreens {
 protected:
  // The featured-games screen shown from the title with a list of n entries, first page filled.
  void open(int n) {
    setList(list(n));
    if (!root) {
      start();
      tick(160);
    } else {
      tick(2);  // the welcome screen the back button showed passes on, offline
    }
    GameScreen::show("Screen_MoreGames");
    moreGamesFilled();
  }
  void settle() { tick(30); }  // a slide takes 0.35 s
};

TEST_F(MoreGames, PagesSlideTwoEntriesAPageAndStopAtTheEnds) {
  open(7);  // six listed, three pages
  EXPECT_EQ(moreGames()->mMaxItemGroups, 3);
  EXPECT_DOUBLE_EQ(alpha("rightArrow"), 1);
  EXPECT_DOUBLE_EQ(alpha("leftArrow"), 0.5);
  EXPECT_TRUE(shows("Screen_MoreGames", "gameItem2"));

  clickOn("Screen_MoreGames", "panel/rightArrow");
  settle();
  EXPECT_DOUBLE_EQ(alpha("leftArrow"), 1);
  EXPECT_DOUBLE_EQ(y("gameItem0"), Screen_MoreGames::ITEM_TOP_Y1);
  EXPECT_DOUBLE_EQ(y("gameItem1"), Screen_MoreGames::ITEM_TOP_Y2);
  EXPECT_DOUBLE_EQ(y("gameItem2"), Screen_MoreGames::ITEM_MID_Y1);
  EXPECT_DOUBLE_EQ(y("gameItem3"), Screen_MoreGames::ITEM_MID_Y2);
  EXPECT_EQ(text("Screen_MoreGames", "gameItem2", "title"), "Game 3");
  EXPECT_EQ(text("Screen_MoreGames", "gameItem3", "title"), "Game 4");

  // The third page: pair A comes up from below with the fifth and sixth entries.
  clickOn("Screen_MoreGames", "panel/rightArrow");
  EXPECT_DOUBLE_EQ(y("gameItem0"), Screen_MoreGames::ITEM_BOT_Y1);
  settle();
  EXPECT_DOUBLE_EQ(y("gameItem0"), Screen_MoreGames::ITEM_MID_Y1);
  EXPECT_DOUBLE_EQ(y("gameItem1"), Screen_MoreGames::ITEM_MID_Y2);
  EXPECT_DOUBLE_EQ(y("gameItem2"), Screen_MoreGames::ITEM_TOP_Y1);
  EXPECT_EQ(text("Screen_MoreGames", "gameItem0", "title"), "Game 5");
  EXPECT_EQ(text("Screen_MoreGames", "gameItem1", "title"), "Game 6");

  // Past the end: dimmed, nothing moves.
  clickOn("Screen_MoreGames", "panel/rightArrow");
  settle();
  EXPECT_DOUBLE_EQ(alpha("rightArrow"), 0.5);
  EXPECT_EQ(moreGames()->mItemGroup, 2);
  EXPECT_DOUBLE_EQ(y("gameItem0"), Screen_MoreGames::ITEM_MID_Y1);

  // Back through the second page to the first.
  clickOn("Screen_MoreGames", "panel/leftArrow");
  settle();
  EXPECT_DOUBLE_EQ(alpha("rightArrow"), 1);
  EXPECT_DOUBLE_EQ(y("gameItem0"), Screen_MoreGames::ITEM_BOT_Y1);
  EXPECT_DOUBLE_EQ(y("gameItem2"), Screen_MoreGames::ITEM_MID_Y1);
  EXPECT_EQ(text("Screen_MoreGames", "gameItem2", "title"), "Game 3");
  clickOn("Screen_MoreGames", "panel/leftArrow");
  settle();
  EXPECT_DOUBLE_EQ(y("gameItem0"), Screen_MoreGames::ITEM_MID_Y1);
  EXPECT_DOUBLE_EQ(y("gameItem2"), Screen_MoreGames::ITEM_BOT_Y1);
  EXPECT_EQ(text("Screen_MoreGames", "gameItem0", "title"), "Game 1");
  clickOn("Screen_MoreGames", "panel/leftArrow");
  EXPECT_DOUBLE_EQ(alpha("leftArrow"), 0.5);
  EXPECT_EQ(moreGames()->mItemGroup, 0);

  // After paging back and forth, a click on an icon opens exactly the link drawn there last.
  clickOn("Screen_MoreGames", "panel/gameItem0/gameIcon");
  EXPECT_EQ(browser->opened, std::vector<std::string>{"http://store.test/1"});
}

TEST_F(MoreGames, ShortListsHideWhatTheyDoNotFill) {
  // Three entries list two on one page: the arrows are hidden and do nothing.
  open(3);
  EXPECT_DOUBLE_EQ(alpha("rightArrow"), 0);
  EXPECT_DOUBLE_EQ(alpha("leftArrow"), 0);
  clickOn("Screen_MoreGames", "panel/rightArrow");
  settle();
  EXPECT_EQ(moreGames()->mItemGroup, 0);
  EXPECT_DOUBLE_EQ(y("gameItem0"), Screen_MoreGames::ITEM_MID_Y1);
  EXPECT_EQ(text("Screen_MoreGames", "gameItem1", "title"), "Game 2");

  // Four entries list three on two pages; the second page's second slot is hidden.
  clickOn("Screen_MoreGames", "panel/backButton");
  open(4);
  EXPECT_EQ(moreGames()->mMaxItemGroups, 2);
  clickOn("Screen_MoreGames", "panel/rightArrow");
  settle();
  EXPECT_TRUE(shows("Screen_MoreGames", "gameItem2"));
  EXPECT_EQ(text("Screen_MoreGames", "gameItem2", "title"), "Game 3");
  EXPECT_FALSE(shows("Screen_MoreGames", "gameItem3"));
}

TEST_F(MoreGames, ASecondVisitListsTheNewListOnce) {
  open(5);
  clickOn("Screen_MoreGames", "panel/rightArrow");
  settle();
  EXPECT_EQ(moreGames()->mItemGroup, 1);
  clickOn("Screen_MoreGames", "panel/backButton");
  // A shorter list next time: its one page is shown, not the page the last visit left.
  open(3);
  ASSERT_EQ(moreGames()->mGameItems.size(), 2u);
  EXPECT_EQ(moreGames()->mGameItems[0]->title, "Game 1");
  EXPECT_EQ(moreGames()->mItemGroup, 0);
  EXPECT_TRUE(shows("Screen_MoreGames", "gameItem2"));
  EXPECT_EQ(text("Screen_MoreGames", "gameItem2", "title"), "Game 1");
  EXPECT_EQ(text("Screen_MoreGames", "gameItem3", "title"), "Game 2");
}

TEST_F(MoreGames, AListThatNeverArrivesLeavesTheScreenEmptyButBackStillWorks) {
  setList("nope", 404);
  start();
  tick(160);
  GameScreen::show("Screen_MoreGames");
  runtime::TraceCapture trace;
  tick(2);
  testing_support::pollUntil([&] { return trace.contains("error."); });
  EXPECT_TRUE(trace.contains("HTTP status 404"));
  tick(200);
  EXPECT_EQ(moreGames()->mScreenState, GameScreen::SCREEN_TRANSITION_OUT);
  EXPECT_TRUE(shows("Screen_MoreGames", "loadingHex"));
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(shows("Screen_MoreGames", "gameItem" + std::to_string(i)));
  clickOn("Screen_MoreGames", "panel/backButton");
  EXPECT_EQ(current("Screen"), "Screen_WelcomeBack");
}

}  // namespace
