// End-to-end: the program on the game's own pack, played through scripted input as a player
// would; the save record read from its file.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <tuple>

#include "ProgramRun.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "support/PictureCompare.hpp"

using namespace programrun;

namespace {

const std::string VANTREL = PLOX_BINARY_DIR "/src/app/vantrel";
const std::string PACK = "assets";

std::vector<std::string> programArgs(const fs::path& data, long ticks, const std::string& input,
                                     const std::vector<std::string>& shots = {}) {
  std::vector<std::string> args{"--headless", "--ticks",    std::to_string(ticks), "--assets",
                                PACK,         "--data-dir", data.string()};
  if (!input.empty()) args.insert(args.end(), {"--input", input});
  for (const auto& s : shots) args.insert(args.end(), {"--screenshot", s});
  return args;
}

Result play(const fs::path& data, long ticks, const std::string& input,
            const std::vector<std::string>& shots) {
  return run(VANTREL, programArgs(data, ticks, input, shots));
}

// The stored record's number under `key`.
double stored(const fs::path& data, const std::string& key) {
  const std::string text = slurp(data / "VT_SaveData0.json");
  const auto at = text.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(at + key.size() + 3));
}

// A screenshot at `tick` into `dir`/`name`.png, as the command line asks for it.
std::string shotAt(const fs::path& dir, long tick, const std::string& name) {
  return std::to_string(tick) + ":" + (dir / (name + ".png")).string();
}

// Gives the stored record's `key` the number `value`, as a record that has seen more play would
// hold it.
void setStored(const fs::path& data, const std::string& key, long value) {
  const fs::path file = data / "VT_SaveData0.json";
  std::string text = slurp(file);
  const auto at = text.find("\"" + key + "\": ");
  ASSERT_NE(at, std::string::npos) << text;
  const auto from = at + key.size() + 4;
  text.replace(from, text.find_first_of(",\n", from) - from, std::to_string(value));
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

bool anyNameHolds(const fs::path& folder, const std::string& part) {
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().find(part) != std::string::npos) return true;
  return false;
}

// A run of the program through a level on a data folder of its own, its screenshots named.
class GamePlay : public ::testing::Test {
 protected:
  Result playLevel(long ticks, const std::string& input,
                   const std::vector<std::pair<long, std::string>>& shots) {
    std::vector<std::string> at;
    for (const auto& [tick, name] : shots) at.push_back(shotAt(dir.path, tick, name));
    return play(data, ticks, input, at);
  }
  void looksLike(const std::string& shot, const std::string& reference) {
    expectSimilar(dir.path / (shot + ".png"), "tests/app/reference/" + reference + ".png",
                  reference);
  }
  // The stored record holds these numbers.
  void expectRecord(const std::vector<std::pair<std::string, double>>& want) {
    for (const auto& [key, value] : want) EXPECT_EQ(stored(data, key), value) << key;
  }
  TempDir dir;
  const fs::path data = dir.path / "data";
};

}  // namespace

TEST(GameProgram, StartsWithTheStudioLogoThenTheTitle) {
  TempDir dir;
  auto r = play(dir.path / "data", 170, "",
                {shotAt(dir.path, 5, "studio"), shotAt(dir.path, 170, "title")});
  ASSERT_EQ(r.status, 0) << r.err;
  // A first start makes the record with the starting coins and reports the start.
  EXPECT_NE(r.err.find("[SaveData::CreateSaveData()]"), std::string::npos) << r.err;
  EXPECT_EQ(stored(dir.path / "data", "coins"), 500);
  EXPECT_NE(slurp(dir.path / "data" / "analytics.jsonl").find("\"event_app_opened\""),
            std::string::npos);
  EXPECT_NE(slurp(dir.path / "data" / "Vantrel.json").find("tutorial"), std::string::npos);
  expectSimilar(dir.path / "studio.png", "tests/app/reference/game-studio.png", "game-studio");
  expectSimilar(dir.path / "title.png", "tests/app/reference/game-title.png", "game-title");
}

TEST(GameProgram, LevelSelectRefusesLockedLevels) {
  TempDir dir;
  auto r = play(dir.path / "data", 240, "tests/app/game/select.input",
                {shotAt(dir.path, 185, "page1"), shotAt(dir.path, 240, "page2")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[Screen_LevelSelect::onButtonPressed] 2\n"
                       "[Screen_LevelSelect::loadLevel] - levelNum 1\n"
                       "[Screen_LevelSelect::loadLevel] - lastPassedLevel 0\n"),
            std::string::npos)
      << r.err;
  // Refused: the level select stays, nothing of a level starts.
  EXPECT_EQ(stored(dir.path / "data", "currentLevel"), 0);
  expectSimilar(dir.path / "page1.png", "tests/app/reference/game-select.png", "game-select");
  expectSimilar(dir.path / "page2.png", "tests/app/reference/game-select-page2.png",
                "game-select-page2");
}

TEST(GameProgram, StoreSellsForCoinsAndTheRecordSurvivesARestart) {
  TempDir dir;
  auto r =
      play(dir.path / "data", 240, "tests/app/game/store.input", {shotAt(dir.path, 220, "store")});
  ASSERT_EQ(r.status, 0) << r.err;
  // 500 coins buy two bombs of 250; the third click finds too few coins.
  EXPECT_EQ(stored(dir.path / "data", "coins"), 0);
  EXPECT_EQ(stored(dir.path / "data", "greenBombs"), 2);
  EXPECT_EQ(stored(dir.path / "data", "greenBombsPurchased"), 2);
  EXPECT_EQ(stored(dir.path / "data", "totalCoinsSpent"), 500);
  const std::string events = slurp(dir.path / "data" / "analytics.jsonl");
  EXPECT_NE(events.find("\"event_store_button\",\"properties\":{\"from_screen\":\"title_screen\""),
            std::string::npos)
      << events;
  EXPECT_NE(
      events.find("\"event_not_enough_coins\",\"properties\":{\"Item_False\":\"Splicer Bomb\""),
      std::string::npos)
      << events;
  expectSimilar(dir.path / "store.png", "tests/app/reference/game-store.png", "game-store");

  // The next start loads the record instead of making a new one, and the store shows it.
  r = play(dir.path / "data", 200, "tests/app/game/store.input", {shotAt(dir.path, 185, "again")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[SaveData::CreateSaveData()]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[SaveData::GetSavedData()] - Save Data Loaded."), std::string::npos);
  EXPECT_EQ(stored(dir.path / "data", "coins"), 0);
  EXPECT_EQ(stored(dir.path / "data", "greenBombs"), 2);
  expectSimilar(dir.path / "again.png", "tests/app/reference/game-store.png", "game-store-again");
}

TEST_F(GamePlay, LevelOnePlayedToAPassPaysItsCoinsAndUnlocksLevelTwo) {
  auto r = playLevel(3700, "tests/app/game/level-pass.input",
                     {{1553, "mid"}, {1710, "paused"}, {3445, "passed"}});
  ASSERT_EQ(r.status, 0) << r.err;
  // The level went on after the pause's "no": the shots after it took it past 80%, and the
  // finish button ended it as passed.
  EXPECT_NE(r.err.find("[Screen_LevelSelect::loadLevel] - levelNum 0\n"
                       "[Screen_LevelSelect::loadLevel] - lastPassedLevel 0\n"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[Game::onEndLevel] 0\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[Screen_Resume::_mouseDown] - label continue\n"), std::string::npos);
  // 21 bombs of level 1 and the first of level 2; each launch writes the record.
  EXPECT_EQ(occurrences(r.err, "[SaveData::useBomb()]"), 22);
  // The passed screen shows 200 points and 5 bombs left (250): 45 coins earned, kept. Level 2
  // is open, and "continue" went on to it, which the launch there wrote down.
  expectRecord({{"coins", 545}, {"lastPassedLevel", 1}, {"currentLevel", 1}});
  looksLike("mid", "game-level");
  looksLike("paused", "game-paused");
  looksLike("passed", "game-passed");
}

TEST_F(GamePlay, LevelOneLostPaysNothingAndQuittingFromThePauseLeavesItBehind) {
  auto r = playLevel(2990, "tests/app/game/level-lose.input",
                     {{2500, "lost"}, {2689, "again"}, {2735, "title"}});
  ASSERT_EQ(r.status, 0) << r.err;
  // All 26 bombs spent below 80%: lost, nothing unlocked, no coins paid.
  EXPECT_EQ(r.err.find("[Game::onEndLevel]"), std::string::npos) << r.err;
  expectRecord({{"coins", 500}, {"lastPassedLevel", 0}, {"currentLevel", 0}});
  looksLike("lost", "game-lost");
  // "try again" starts the level afresh: the whole picture, 26 bombs, 0%.
  looksLike("again", "game-level-start");
  // The pause's "yes" leads to the title; the level started from there again plays: its
  // first bomb is launched (the 27th launch of the run).
  looksLike("title", "game-title");
  EXPECT_EQ(occurrences(r.err, "[SaveData::useBomb()]"), 27);
}

TEST_F(GamePlay, LevelOneTipsSitInTheConsoleAndTheFirstBlastBurstsOverThePicture) {
  auto r = playLevel(610, "tests/app/game/tutorial.input",
                     {{398, "flight"}, {406, "blast"}, {600, "restarted"}});
  ASSERT_EQ(r.status, 0) << r.err;
  // The first bomb flies up the open field while the tip on the pull shows in the console.
  looksLike("flight", "game-tutorial-flight");
  // Where it hit: the flash, the shock ring and the debris flying out over the erased disc.
  looksLike("blast", "game-explosion");
  // The restart brings back the picture and the 26 bombs under "GET READY!", and the tip
  // says what a restart does.
  looksLike("restarted", "game-tutorial-restart");
}

TEST_F(GamePlay, TheRecordSurvivesAKillAtAnyMoment) {
  const std::string startup = "[SaveData::CreateSaveData()]";
  const std::string written = "[SaveData::SetSavedData()]";
  // The record loads whole on the next start, and nothing was put aside as unreadable.
  auto restartReads = [&](const char* when) {
    auto r = play(data, 2, "", {});
    ASSERT_EQ(r.status, 0) << when << "\n" << r.err;
    EXPECT_NE(r.err.find("[SaveData::GetSavedData()] - Save Data Loaded."), std::string::npos)
        << when << "\n"
        << r.err;
    EXPECT_EQ(r.err.find("corrupt"), std::string::npos) << when << "\n" << r.err;
    EXPECT_FALSE(anyNameHolds(data, ".corrupt")) << when;
  };

  // Killed while the first start makes the record: either no record yet or the new one.
  auto r = runAndKill(VANTREL, programArgs(data, 100, ""), startup, 1, 0);
  EXPECT_EQ(r.status, 128 + SIGKILL) << r.err;
  if (fs::exists(data / "VT_SaveData0.json")) {
    restartReads("killed as the record was made");
  } else {
    ASSERT_EQ(play(data, 2, "", {}).status, 0);
  }
  EXPECT_EQ(stored(data, "coins"), 500);

  // Coins for a long spree in the store, each purchase written at once.
  const double coins = 1000000;
  setStored(data, "coins", static_cast<long>(coins));
  const std::string buying = (dir.path / "buying.input").string();
  {
    std::ofstream in(buying);
    in << "175 move 400 705\n175 down 400 705\n177 up 400 705\n190 move 300 400\n";
    for (long t = 192; t < 1200; t += 4) in << t << " down 300 400\n" << t + 2 << " up 300 400\n";
  }
  // Killed after its nth write began, at once or a little later: the record is then the one
  // written before or the one being written, never a mixture nor a torn file.
  double bought = 0;
  const struct {
    int writes;
    long delayUs;
  } kills[] = {{1, 0}, {3, 300}, {8, 1000}, {20, 3000}};
  for (const auto& k : kills) {
    const std::string when =
        "killed after write " + std::to_string(k.writes) + " + " + std::to_string(k.delayUs) + "us";
    r = runAndKill(VANTREL, programArgs(data, 1200, buying), written, k.writes, k.delayUs);
    EXPECT_EQ(r.status, 128 + SIGKILL) << when << "\n" << r.err;
    const double bombs = stored(data, "greenBombs");
    EXPECT_GE(bombs, bought) << when;
    EXPECT_LE(bombs, bought + occurrences(r.err, written)) << when;
    EXPECT_EQ(stored(data, "coins"), coins - 250 * bombs) << when;
    EXPECT_EQ(stored(data, "greenBombsPurchased"), bombs) << when;
    EXPECT_EQ(stored(data, "totalCoinsSpent"), 250 * bombs) << when;
    restartReads(when.c_str());
    EXPECT_EQ(stored(data, "greenBombs"), bombs) << when;
    bought = bombs;
  }
  // The kills came while purchases were being written, not before any.
  EXPECT_GT(bought, 0);
  // The next start cleared what a killed write left half-made.
  for (const auto& e : fs::directory_iterator(data))
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}

TEST_F(GamePlay, TheLastLevelPassedLeadsToTheWinScreenAndBackToTheTitle) {
  ASSERT_EQ(play(data, 2, "", {}).status, 0);
  setStored(data, "lastPassedLevel", 23);
  auto r = playLevel(4180, "tests/app/game/level-win.input", {{4100, "win"}});
  ASSERT_EQ(r.status, 0) << r.err;
  // All 26 bombs spent, the level passed when they ran out; its "continue" showed the win
  // screen, whose button led to the title, where "play" and level 1 were chosen.
  EXPECT_EQ(occurrences(r.err, "[SaveData::useBomb()]"), 26);
  const auto passed = r.err.find("[Game::onEndLevel] 23\n");
  ASSERT_NE(passed, std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[Screen_Resume::_mouseDown] - label continue\n"
                       "[Screen_LevelSelect::onButtonPressed] 1\n"
                       "[Screen_LevelSelect::loadLevel] - levelNum 0\n"
                       "[Screen_LevelSelect::loadLevel] - lastPassedLevel 24\n",
                       passed),
            std::string::npos)
      << r.err;
  // The score of 300 that the win screen shows paid 30 coins.
  expectRecord({{"coins", 530}, {"lastPassedLevel", 24}});
  looksLike("win", "game-win");
}

TEST(GameProgram, TheBenchmarkOverlayOpensFromTheContextMenuOverTheTitle) {
  TempDir dir;
  auto r = play(dir.path / "data", 320, "tests/app/game/benchmark.input",
                {shotAt(dir.path, 185, "before"), shotAt(dir.path, 195, "menu"),
                 shotAt(dir.path, 240, "overlay"), shotAt(dir.path, 320, "closed")});
  ASSERT_EQ(r.status, 0) << r.err;
  auto before = runtime::BitmapData::decodePNG((dir.path / "before.png").string());
  auto menu = runtime::BitmapData::decodePNG((dir.path / "menu.png").string());
  auto overlay = runtime::BitmapData::decodePNG((dir.path / "overlay.png").string());
  auto closed = runtime::BitmapData::decodePNG((dir.path / "closed.png").string());
  ASSERT_TRUE(before && menu && overlay && closed);
  auto sum = [](std::uint32_t rgb) {
    return (rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF);
  };
  // The menu: a light box where the title's button was.
  EXPECT_GT(sum(menu->getPixel(520, 605)), 600u);
  EXPECT_LT(sum(before->getPixel(520, 605)), 600u);
  // The overlay: the band across the top darkens the title's sky to a tenth, its info line reads
  // in light grey at the right, and below the band the title is as it was.
  for (int x : {100, 300, 500, 790}) {
    EXPECT_LT(sum(overlay->getPixel(x, 118)) * 4, sum(before->getPixel(x, 118)) + 4) << x;
    EXPECT_EQ(sum(closed->getPixel(x, 118)), sum(before->getPixel(x, 118))) << x;
  }
  int lit = 0;
  for (int x = 380; x < 790; ++x)
    for (int y = 98; y < 115; ++y) lit += sum(overlay->getPixel(x, y)) > 450 ? 1 : 0;
  EXPECT_GT(lit, 200);
  EXPECT_EQ(overlay->getPixel(400, 700), before->getPixel(400, 700));
  EXPECT_EQ(menu->getPixel(400, 60), before->getPixel(400, 60));
}

TEST_F(GamePlay, ATourOfEveryScreenLeavesNothingAliveAtExit) {
  // A screen and its layer once held each other, so the store closed last stayed alive with its
  // clips and buttons after every registry let it go: the leak check at exit failed the run.
  auto r = run(VANTREL, programArgs(data, 7150, "tests/app/game/tour.input"),
               {{"ASAN_OPTIONS", "detect_leaks=1"}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
  // The tour went where it meant to: the store from the lose screen, a pass and the store from
  // the passed screen, the title's store and its toggles.
  EXPECT_NE(r.err.find("[Game::onEndLevel] 0\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[Screen_Resume::_mouseDown] - label store\n"), std::string::npos);
  EXPECT_NE(r.err.find("[Popup_StoreMain::earnFreeCoinsButtonClicked]"), std::string::npos);
  const std::string events = slurp(data / "analytics.jsonl");
  EXPECT_NE(events.find("\"event_store_button\",\"properties\":{\"from_screen\":\"lose_screen\""),
            std::string::npos)
      << events;
  // Two bombs bought (500, then 250 of the 300 after the pass), the third refused for coins.
  expectRecord({{"greenBombsPurchased", 2}, {"coins", 50}, {"lastPassedLevel", 1}});
  const std::string settings = slurp(data / "Vantrel.json");
  for (const char* off : {"\"tutorial\": false", "\"music\": false", "\"sound\": false"})
    EXPECT_NE(settings.find(off), std::string::npos) << off << "\n" << settings;
}

TEST(GameProgram, ARenderScaleDrawsTheSameScreensAtThatSize) {
  // The title, then a level after two shots, drawn at the stage's size and at three others.
  TempDir dir;
  auto runAt = [&](const std::string& scale) {
    auto args = programArgs(
        dir.path / ("data-" + scale), 560, "tests/app/game/level-pass.input",
        {shotAt(dir.path, 170, "title-" + scale), shotAt(dir.path, 560, "level-" + scale)});
    args.insert(args.end(), {"--render-scale", scale});
    return run(VANTREL, args);
  };
  auto r = runAt("1");
  ASSERT_EQ(r.status, 0) << r.err;
  // At scale 1 the pictures are the ones of the plain runs.
  expectSimilar(dir.path / "title-1.png", "tests/app/reference/game-title.png", "game-title-1");
  for (const auto& [scale, w, h] :
       {std::tuple{"0.75", 600, 960}, std::tuple{"1.5", 1200, 1920}, std::tuple{"2", 1600, 2560}}) {
    SCOPED_TRACE(scale);
    r = runAt(scale);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string screen : {"title-", "level-"}) {
      auto atScale =
          runtime::BitmapData::decodePNG((dir.path / (screen + scale + ".png")).string());
      auto atStage = runtime::BitmapData::decodePNG((dir.path / (screen + "1.png")).string());
      ASSERT_TRUE(atScale && atStage);
      EXPECT_EQ(atScale->width(), w);
      EXPECT_EQ(atScale->height(), h);
      // Scaled to the stage's size it shows what the stage-sized picture shows; edges differ
      // by their anti-aliasing and text by up to a pixel.
      auto back = testsupport::resized(*atScale, atStage->width(), atStage->height());
      EXPECT_LE(testsupport::differing(*back, *atStage, 64), 0.02) << screen;
      EXPECT_LE(testsupport::differing(*back, *atStage, 160), 0.005) << screen;
    }
  }
}
