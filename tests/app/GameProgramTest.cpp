// End-to-end: the program on the game's own pack, played through scripted input as a player
// would; the save record read from its file.
#include <gtest/gtest.h>

#include <string>

#include "ProgramRun.hpp"
#include "runtime/bitmap/BitmapData.hpp"

using namespace programrun;

namespace {

const std::string VANTREL = PLOX_BINARY_DIR "/src/app/vantrel";
const std::string PACK = "assets";

Result play(const fs::path& data, long ticks, const std::string& input,
            const std::vector<std::string>& shots) {
  std::vector<std::string> args{"--headless", "--ticks",    std::to_string(ticks), "--assets",
                                PACK,         "--data-dir", data.string()};
  if (!input.empty()) args.insert(args.end(), {"--input", input});
  for (const auto& s : shots) args.insert(args.end(), {"--screenshot", s});
  return run(VANTREL, args);
}

// The stored record's number under `key`.
double stored(const fs::path& data, const std::string& key) {
  const std::string text = slurp(data / "VT_SaveData0.json");
  const auto at = text.find("\"" + key + "\":");
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(at + key.size() + 3));
}

}  // namespace

TEST(GameProgram, StartsWithTheStudioLogoThenTheTitle) {
  TempDir dir;
  auto r =
      play(dir.path / "data", 170, "",
           {"5:" + (dir.path / "studio.png").string(), "170:" + (dir.path / "title.png").string()});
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
  auto r = play(
      dir.path / "data", 240, "tests/app/game/select.input",
      {"185:" + (dir.path / "page1.png").string(), "240:" + (dir.path / "page2.png").string()});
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
  auto r = play(dir.path / "data", 240, "tests/app/game/store.input",
                {"220:" + (dir.path / "store.png").string()});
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
  r = play(dir.path / "data", 200, "tests/app/game/store.input",
           {"185:" + (dir.path / "again.png").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("[SaveData::CreateSaveData()]"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[SaveData::GetSavedData()] - Save Data Loaded."), std::string::npos);
  EXPECT_EQ(stored(dir.path / "data", "coins"), 0);
  EXPECT_EQ(stored(dir.path / "data", "greenBombs"), 2);
  expectSimilar(dir.path / "again.png", "tests/app/reference/game-store.png", "game-store-again");
}
