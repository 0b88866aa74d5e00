// The level flow: the order of its events, the clock across prepare, start and retry, input
// blocking, the big messages and the end screen, the hook's arguments and the overlay.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "FlowFixture.hpp"
#include "plox/system/GameScreen.hpp"
#include "plox/system/SCRLayer.hpp"

using flowtest::clip;
using flowtest::placed;
using plox::Data;
using plox::GameLogic;
using plox::Level;

namespace {

// The game's rules as the flow sees them: members named after the events.
class Rules : public GameLogic {
 public:
  // The sink is not owned. The fixture declares its log before the rules, so the log outlives
  // them, and the tutorial double writes to the same one to show the order between the two.
  explicit Rules(ClipPtr clip, std::vector<std::string>* sink)
      : GameLogic(std::move(clip)), log(sink) {}

  // The flow asks this before it calls, so an event missing from answers never reaches callMember.
  bool hasMember(std::string_view name) const override { return answers.count(std::string(name)); }
  runtime::Value callMember(std::string_view name, const runtime::Args& args) override {
    log->push_back("hook:" + std::string(name));
    calls.push_back({std::string(name), args});
    return runtime::Value();
  }
  void onMouseDown(plox::Button& button) override { pressed.push_back(button.name); }

  std::vector<std::string>* log;
  // "update" is left out because it would come on every tick and swamp the recorded calls. "win"
  // and "lose" are missing as well, so a finished level records only its "stop".
  std::set<std::string> answers = {"stop",  "prepare",    "prepareLevel", "getReady",
                                   "start", "retryLevel", "onLaunch",     "countDown"};
  std::vector<std::pair<std::string, runtime::Args>> calls;
  std::vector<std::string> pressed;
};

// The tutorial's subclass instance sees the events it shows, after the hook.
struct TutorialSeen : plox::Tutorial {
  explicit TutorialSeen(std::vector<std::string>* sink) : log(sink) {}
  // Claims every name, so what gets logged depends on which events the tutorial passes on, not on
  // this class.
  bool hasMember(std::string_view) const override { return true; }
  runtime::Value callMember(std::string_view name, const runtime::Args&) override {
    log->push_back("tutorial:" + std::string(name));
    return runtime::Value();
  }
  std::vector<std::string>* log;
};

class GameLogicTest : public flowtest::FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    plox::GameScreen::reset();
    plox::GameScreen::initManager();
    resume = plox::GameScreen::create(flowtest::box("Screen_Resume", 10, 10));
    loseScreen = plox::GameScreen::create(flowtest::box("Screen_Lose", 10, 10));
    config(
        "<data><levels><item><time>60</time><background>2</background>"
        "<gameobjects><item><linkage>piece</linkage><x>10</x></item></gameobjects></item>"
        "<item><time>15</time></item></levels>"
        "<messages><win>Well done</win><lose>Try again</lose></messages></data>");
    game = gameScreen();
    // Comes last, because constructing the rules sets up the clock, the levels and the message
    // position. The configuration and the finished game screen must exist by then.
    rules = std::make_unique<Rules>(game, &log);
  }
  void TearDown() override {
    // The rules go first, while the screens and the state set up by the base fixture are still
    // there.
    rules.reset();
    resume.reset();
    loseScreen.reset();
    plox::GameScreen::reset();
    FlowTest::TearDown();
  }
  // The screen current in the "Screen" layer, or "".
  static std::string currentScreen() {
    auto layer = plox::SCRLayer::pool["Screen"];
    return layer && layer->current ? layer->current->name : "";
  }
  // Takes names from the rules' own calls, so tutorial entries in the shared log do not show up
  // here.
  std::vector<std::string> hooks() const {
    std::vector<std::string> out;
    for (const auto& [name, args] : rules->calls) out.push_back(name);
    return out;
  }
  // Both flags count: mouseEnabled covers the root itself, mouseChildren everything below it.
  bool inputOn() const { return root->mouseEnabled() && root->mouseChildren(); }

  std::shared_ptr<runtime::MovieClip> game;
  std::vector<std::string> log;
  std::unique_ptr<Rules> rules;
  plox::GameScreen::Ptr resume, loseScreen;
};

TEST_F(GameLogicTest, InitSetsTheClockTheLevelsAndTheMessagePosition) {
  ASSERT_TRUE(GameLogic::time);
  EXPECT_EQ(GameLogic::time->name, "time");
  EXPECT_TRUE(GameLogic::time->isMute);
  EXPECT_EQ(GameLogic::area->name(), "area");
  EXPECT_EQ(Level::pool.size(), 2u);
  ASSERT_TRUE(plox::Message::big);
  // 400 is the middle of the 800 wide play field, and also of the message box, 200 + 400 / 2. The
  // height stays the message's own.
  EXPECT_DOUBLE_EQ(GameLogic::messagePos.x, 400);
  EXPECT_DOUBLE_EQ(GameLogic::messagePos.y, plox::Message::big->y);
  // Construction alone makes the rules the current hook; nothing registers them separately.
  EXPECT_EQ(GameLogic::hook(), rules.get());
}

TEST_F(GameLogicTest, ALevelStartsWithStopPrepareReadyAndStartInOrder) {
  int inventories = 0;
  GameLogic::inventoryHook = [&] {
    ++inventories;
    Data::set("bomber", 2);
  };
  GameLogic::prepareLevel();
  // prepareLevel runs through stop and prepare first and reports its own event last.
  EXPECT_EQ(hooks(), (std::vector<std::string>{"stop", "prepare", "prepareLevel"}));
  EXPECT_EQ(Data::get("lives"), 3);
  EXPECT_EQ(inventories, 1);
  EXPECT_EQ(Data::get("bomber"), 2);
  // stop leaves isEnded true, so the preparation after it has to clear the flag again.
  EXPECT_FALSE(GameLogic::isEnded);
  EXPECT_FALSE(GameLogic::isPlaying);
  EXPECT_FALSE(inputOn());
  EXPECT_EQ(GameLogic::time->seconds, 60) << "the level's time, paused";
  EXPECT_EQ(plox::GameObject::count("piece"), 1u);
  // Frame 2 comes from the first level's background entry in the configuration.
  EXPECT_EQ(Level::background->currentFrame(), 2);

  GameLogic::getReady();
  EXPECT_EQ(hooks().back(), "getReady");
  EXPECT_EQ(bigText(), "LEVEL 1");
  EXPECT_TRUE(plox::Sounds::exists("Sound_GetReady"));
  EXPECT_FALSE(inputOn());
  // 1.9 s is 114 ticks and the 0.2 s below adds 12. The message's end, and with it the start
  // event, must fall between tick 114 and tick 126.
  seconds(1.9);
  EXPECT_EQ(hooks().back(), "getReady");
  EXPECT_FALSE(GameLogic::isPlaying);
  seconds(0.2);
  EXPECT_EQ(hooks().back(), "start");
  EXPECT_TRUE(GameLogic::isPlaying);
  EXPECT_TRUE(inputOn());
  EXPECT_EQ(plox::Music::Current, "Music_Game");
  EXPECT_TRUE(GameLogic::time->playing());

  // Each tick while playing: the objects' update, and the hook's "update" (not answered here).
  const int before = flowtest::Piece::updates;
  tick(3);
  // One piece is on the field, so three ticks make exactly three updates.
  EXPECT_EQ(flowtest::Piece::updates - before, 3);
  const int left = GameLogic::time->seconds;
  // Any 120 ticks in a row add up to 2000 ms, so the clock drops by exactly 2 wherever within a
  // second the count begins.
  seconds(2);
  EXPECT_EQ(GameLogic::time->seconds, left - 2);
}

TEST_F(GameLogicTest, TheHookGetsEachEventBeforeTheTutorial) {
  // Only prepare has a tutorial text, so "stop" reaches the hook but leaves no tutorial entry in
  // the log.
  config("<data><tutorial><prepare>Here we go</prepare></tutorial></data>");
  Data::setCookie("tutorial", true);
  auto panel = placed(clip("tutorial"), *game);
  placed(clip("cursor"), *panel);
  plox::Tutorial::init(panel);
  // Never passed on: constructing it is enough for the tutorial to call it.
  TutorialSeen seen(&log);
  GameLogic::prepare();
  EXPECT_EQ(log, (std::vector<std::string>{"hook:stop", "hook:prepare", "tutorial:prepare"}));
}

TEST_F(GameLogicTest, ArgumentsReachTheHookAsGivenAndNoneStaysNone) {
  // Zero and the empty string are real arguments and arrive as one each, while undefined and null
  // arrive as no argument at all. A plain truth test in onEvent would lose the first two.
  struct Case {
    runtime::Value argument;
    std::size_t count;
  } cases[] = {{runtime::Value(0), 1},
               {runtime::Value(""), 1},
               {runtime::Value("mini"), 1},
               {runtime::Value(), 0},
               {runtime::Value::null(), 0}};
  for (const auto& c : cases) {
    rules->calls.clear();
    GameLogic::onEvent("onLaunch", c.argument);
    ASSERT_EQ(rules->calls.size(), 1u);
    ASSERT_EQ(rules->calls[0].second.size(), c.count);
    if (c.count) {
      EXPECT_EQ(rules->calls[0].second[0], c.argument);
    }
  }
  rules->calls.clear();
  GameLogic::onEvent("onExplode");  // no member of that name: only the tutorial hears it
  EXPECT_TRUE(rules->calls.empty());

  auto button = plox::Button::make(placed(flowtest::box("retry_btn", 10, 10), *game));
  GameLogic::_mouseDown(*button);
  // The button's name is the clip's name "retry_btn" without its ending.
  EXPECT_EQ(rules->pressed, (std::vector<std::string>{"retry"}));
}

TEST_F(GameLogicTest, ARetryKeepsTheSecondsLeftUnlessTold) {
  for (bool resetTime : {false, true}) {
    GameLogic::isResetTimeRetry = resetTime;
    GameLogic::prepareLevel();
    GameLogic::getReady();
    // Past the ready message, so the clock is running and the loop below can wait for it to reach
    // 37.
    seconds(2.1);
    while (GameLogic::time->seconds > 37) tick();
    rules->calls.clear();
    GameLogic::retryLevel();
    // No "prepareLevel" here: a retry goes through prepare and getReady directly, and its own
    // event follows both.
    EXPECT_EQ(hooks(), (std::vector<std::string>{"stop", "prepare", "getReady", "retryLevel"}));
    EXPECT_EQ(Data::get("lives"), 3);
    EXPECT_EQ(GameLogic::time->seconds, resetTime ? 60 : 37) << "ready, not counting yet";
    seconds(2.1);
    EXPECT_EQ(hooks().back(), "start");
    // initialSeconds is what the clock was last started with, so 37 shows a restart from the time
    // left and not just an unchanged display.
    EXPECT_EQ(GameLogic::time->initialSeconds, resetTime ? 60 : 37) << "restarted from there";
    GameLogic::stop();
  }
}

TEST_F(GameLogicTest, ARetryAfterTheClockRanOutStartsFromTheLevelsTime) {
  Level::setLevel(1);  // 15 seconds
  GameLogic::prepareLevel();
  GameLogic::getReady();
  seconds(2.1);
  // 16 seconds outlast the level's 15, and the clock holds at 0 instead of going below.
  seconds(16);
  ASSERT_EQ(GameLogic::time->seconds, 0);
  GameLogic::retryLevel();
  seconds(2.1);
  // With no seconds left to keep, the retry falls back on the level's own time; keeping 0 would
  // leave nothing to play.
  EXPECT_EQ(GameLogic::time->initialSeconds, 15);
  EXPECT_EQ(GameLogic::time->max(), 15);
  EXPECT_TRUE(GameLogic::time->playing());
}

TEST_F(GameLogicTest, PauseLeavesTheClockCountingAndStopPausesIt) {
  GameLogic::prepareLevel();
  GameLogic::getReady();
  seconds(2.1);
  GameLogic::pause();
  EXPECT_FALSE(GameLogic::isPlaying);
  const int updates = flowtest::Piece::updates;
  const int left = GameLogic::time->seconds;
  seconds(3);
  // The clock loses its 3 seconds although the pieces get no update meanwhile.
  EXPECT_EQ(GameLogic::time->seconds, left - 3);
  EXPECT_EQ(flowtest::Piece::updates, updates);
  GameLogic::play();
  tick();
  EXPECT_EQ(flowtest::Piece::updates, updates + 1);
  GameLogic::stop();
  EXPECT_TRUE(GameLogic::isEnded);
  EXPECT_FALSE(GameLogic::isPlaying);
  EXPECT_FALSE(inputOn());
  EXPECT_FALSE(plox::Music::Current.has_value());
  seconds(3);
  // Still left - 3: the single tick after play was too short to complete another second, and stop
  // froze the clock before these last three.
  EXPECT_EQ(GameLogic::time->seconds, left - 3);
}

TEST_F(GameLogicTest, WinAndLoseShowTheirTextsThenTheEndScreen) {
  GameLogic::transitionEnd = plox::GameScreen::FADE_IN;
  GameLogic::prepareLevel();
  GameLogic::getReady();
  seconds(2.1);
  rules->calls.clear();
  GameLogic::win();
  // The rules do not answer "win", so only the stop inside win is recorded.
  EXPECT_EQ(hooks(), (std::vector<std::string>{"stop"}));
  EXPECT_TRUE(GameLogic::isWinner);
  EXPECT_EQ(bigText(), "Well done");
  EXPECT_TRUE(plox::Sounds::exists("Sound_Win"));
  seconds(1.9);
  EXPECT_EQ(currentScreen(), "");
  EXPECT_FALSE(inputOn());
  seconds(0.2);
  EXPECT_EQ(currentScreen(), "Screen_Resume");
  EXPECT_TRUE(inputOn()) << "the screen change switches input on again";

  // A text given by the caller wins over the configured "Try again".
  GameLogic::lose("Level 3");
  EXPECT_FALSE(GameLogic::isWinner);
  EXPECT_EQ(bigText(), "Level 3");
  seconds(2.1);
  EXPECT_EQ(currentScreen(), "Screen_Lose");
}

TEST_F(GameLogicTest, TheGetReadyTextComesFromTheConfigurationWhenItHasOne) {
  Level::setLevel(1);
  GameLogic::getReady();
  // Levels are indexed from 0 but shown from 1, so index 1 reads "LEVEL 2".
  EXPECT_EQ(bigText(), "LEVEL 2");
  // Lets the first message run out before the flow is asked for a second one.
  seconds(2.1);
  config("<data><messages><getready>Ready?</getready></messages></data>");
  GameLogic::getReady();
  EXPECT_EQ(bigText(), "Ready?");
}

TEST_F(GameLogicTest, IncreaseTimeHoldsTheClockAtTenAndKeepsItInTheLevel) {
  Level::setLevel(1, true);
  EXPECT_EQ(GameLogic::time->max(), 15);
  // 15 - 10 would be 5, so the lower limit of 10 takes effect, and the level's record gets the
  // limited value.
  GameLogic::increaseTime(-10);
  EXPECT_EQ(GameLogic::time->max(), 10);
  EXPECT_EQ(Level::current->record["time"], runtime::Value(10));
  // Without an argument it adds 5: 10 + 5 = 15.
  GameLogic::increaseTime();
  EXPECT_EQ(Level::current->record["time"], runtime::Value(15));
}

TEST_F(GameLogicTest, CountDownWithoutAnOverlayIsGetReady) {
  GameLogic::countDown();
  // No "countDown" event is sent, although the rules would answer it.
  EXPECT_EQ(hooks(), (std::vector<std::string>{"getReady"}));
  EXPECT_EQ(bigText(), "LEVEL 1");
  seconds(2.1);
  EXPECT_EQ(hooks().back(), "start");
}

TEST_F(GameLogicTest, CountDownPlaysTheOverlayThenGetsReady) {
  auto t = std::make_shared<runtime::Timeline>();
  t->frames.resize(4);
  // Index 1 is the second frame, so the labelled part runs over frames 2 to 4.
  t->frames[1].labels.push_back("countDown");
  auto overlay = std::make_shared<runtime::MovieClip>(t);
  overlay->setName("animoverlay");
  game->addChild(overlay);
  plox::AnimOverlay::init(overlay);
  // init takes the overlay off the screen; countDown puts it back on its old parent only while it
  // plays.
  EXPECT_EQ(overlay->parent(), nullptr);
  GameLogic::countDown();
  EXPECT_EQ(hooks(), (std::vector<std::string>{"countDown"}));
  EXPECT_EQ(overlay->parent(), game.get());
  EXPECT_FALSE(inputOn());
  // Ten ticks are more than the three labelled frames need. getReady follows once the overlay has
  // ended, not when countDown is called.
  tick(10);
  EXPECT_EQ(overlay->parent(), nullptr);
  EXPECT_EQ(hooks(), (std::vector<std::string>{"countDown", "getReady"}));
}

TEST_F(GameLogicTest, WithoutABigMessageTheFlowGoesOnAtOnce) {
  plox::Message::clear();
  GameLogic::getReady();
  // No tick runs in this test: with no message to wait for, start follows within the getReady call
  // itself.
  EXPECT_EQ(hooks(), (std::vector<std::string>{"getReady", "start"}));
  EXPECT_TRUE(inputOn());
  GameLogic::lose();
  EXPECT_EQ(currentScreen(), "Screen_Lose");
}

}  // namespace
