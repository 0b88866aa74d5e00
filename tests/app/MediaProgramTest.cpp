// End-to-end: the program plays the media sample pack's clip headless, through the decoder it
// installs at start-up. The clip's picture tells its frame: four flat quadrants and a black bar
// 16 pixels wide whose left edge is at x = 8 * frame modulo 320, at 30 frames a second.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <regex>
#include <string>

#include "ProgramRun.hpp"
#include "runtime/bitmap/BitmapData.hpp"

using namespace programrun;

namespace {

const std::string VANTREL = PLOX_BINARY_DIR "/src/app/vantrel";
const std::string PACK = "tests/app/media-pack";
constexpr double TICK_S = 1.0 / 60;
// The view's area on the stage, and the clip's picture in it.
constexpr int VIEW_X = 80, VIEW_Y = 220, CLIP_W = 320, CLIP_H = 240, FPS = 30;

std::vector<std::string> programArgs(const std::string& pack, const fs::path& dir, long ticks,
                                     const std::vector<std::pair<long, std::string>>& shots,
                                     const std::string& input = "") {
  std::vector<std::string> args{"--headless", "--ticks",    std::to_string(ticks),  "--assets",
                                pack,         "--data-dir", (dir / "data").string()};
  if (!input.empty()) args.insert(args.end(), {"--input", input});
  for (const auto& [tick, name] : shots)
    args.insert(args.end(), {"--screenshot", std::to_string(tick) + ":" + (dir / name).string()});
  return args;
}

// The first number (seconds) after `prefix` in the trace.
std::optional<double> tracedSeconds(const std::string& err, const std::string& prefix) {
  const auto at = err.find(prefix);
  if (at == std::string::npos) return std::nullopt;
  return std::stod(err.substr(at + prefix.size()));
}

// Where the clip's bar stands at a playhead: the frame due then (a frame is due from its own
// time on; the stepped clock runs a hair past each tick) and the bar's left edge in it.
int barAt(double playheadS) {
  const auto frame = static_cast<long>(std::floor(playheadS * FPS + 1e-3));
  return static_cast<int>((8 * frame) % CLIP_W);
}

bool dark(std::uint32_t argb) {
  return ((argb >> 16) & 255) + ((argb >> 8) & 255) + (argb & 255) < 120;
}

// The left edge, in the clip's coordinates, of the dark bar across row `y` of the view; -1 when
// the row holds none (or more than the bar is dark).
int barInShot(const runtime::BitmapData& shot, int y) {
  int left = -1, width = 0, runs = 0;
  for (int x = 0; x < CLIP_W; ++x) {
    const bool d = dark(shot.getPixel32(VIEW_X + x, VIEW_Y + y));
    if (d && (x == 0 || !dark(shot.getPixel32(VIEW_X + x - 1, VIEW_Y + y)))) {
      ++runs;
      left = x;
    }
    if (d) ++width;
  }
  // 16 wide, less where the right edge cuts it; lossy coding blurs an edge by a pixel or two.
  const int expected = std::min(16, CLIP_W - left);
  if (runs != 1 || std::abs(width - expected) > 3) return -1;
  return left;
}

// The bar's edge in both halves of the picture (the quadrants differ above and below).
void expectBar(const fs::path& file, int expected, const std::string& what) {
  auto shot = runtime::BitmapData::decodePNG(file.string());
  ASSERT_TRUE(shot) << file;
  for (int y : {40, CLIP_H - 70}) {
    const int found = barInShot(*shot, y);
    EXPECT_LE(std::abs(found - expected), 1) << what << ": the bar's left edge at row " << y
                                             << " is " << found << ", the frame's is " << expected;
  }
  // The picture itself, not the dimmed poster: the top left quadrant is full red.
  const std::uint32_t red = shot->getPixel32(VIEW_X + (expected < 60 ? 120 : 20), VIEW_Y + 20);
  EXPECT_GT((red >> 16) & 255, 200u) << what << std::hex << " " << red;
}

}  // namespace

TEST(MediaProgram, PlaysPausesAndFinishesTheClipFrameByFrame) {
  TempDir dir;
  auto r = run(
      VANTREL,
      programArgs(
          PACK, dir.path, 240,
          {{55, "playing.png"}, {81, "paused.png"}, {131, "resumed.png"}, {240, "finished.png"}},
          "tests/app/media/pause.input"));
  ASSERT_EQ(r.status, 0) << r.err;
  // Opened, showing its picture at its own size, pressed twice, played out once.
  EXPECT_EQ(occurrences(r.err, "[MediaSample] picture NetStream.Play.Start\n"), 1) << r.err;
  EXPECT_EQ(occurrences(r.err, "[MediaSample] picture shows a picture of 320 x 240 at "), 1)
      << r.err;
  EXPECT_EQ(occurrences(r.err, "[MediaSample] picture finished\n"), 1) << r.err;
  EXPECT_EQ(r.err.find("cannot play"), std::string::npos) << r.err;

  // Playing: the playhead runs with the program clock from the picture's start.
  const std::string started = "[MediaSample] picture shows a picture of 320 x 240 at ";
  const auto startS = tracedSeconds(r.err, started);
  const auto startPlayhead = tracedSeconds(r.err, ", playhead ");
  ASSERT_TRUE(startS && startPlayhead) << r.err;
  EXPECT_LT(*startS, 0.5) << "the picture took long to come";
  EXPECT_LT(*startPlayhead, 0.1);
  const double at55 = *startPlayhead + (55 * TICK_S - *startS);
  ASSERT_GT(at55, 0.2) << r.err;
  expectBar(dir.path / "playing.png", barAt(at55), "playing at tick 55");
  expectSimilar(dir.path / "playing.png", "tests/app/reference/media-playing.png", "media-playing");

  // Paused at tick 61 where the playhead stood, and played on from there at tick 101.
  const auto pausedAt = tracedSeconds(r.err, "[MediaSample] picture paused at ");
  const auto playedFrom = tracedSeconds(r.err, "[MediaSample] picture playing from ");
  ASSERT_TRUE(pausedAt && playedFrom) << r.err;
  EXPECT_NEAR(*pausedAt, *startPlayhead + (61 * TICK_S - *startS), 1e-3) << r.err;
  EXPECT_NEAR(*playedFrom, *pausedAt, 1e-6) << r.err;
  expectBar(dir.path / "paused.png", barAt(*pausedAt), "paused");
  expectSimilar(dir.path / "paused.png", "tests/app/reference/media-paused.png", "media-paused");
  // Played on: 30 ticks after the second press the picture is 15 frames further on.
  expectBar(dir.path / "resumed.png", barAt(*playedFrom + (131 - 101) * TICK_S),
            "played on at tick 131");

  // Played out (its length less half a second): back to the poster with the play arrow on it.
  auto end = runtime::BitmapData::decodePNG((dir.path / "finished.png").string());
  ASSERT_TRUE(end);
  const std::uint32_t poster = end->getPixel32(VIEW_X + 60, VIEW_Y + 40);
  EXPECT_LT((poster >> 16) & 255, 120u)
      << "the dimmed poster, not the picture: " << std::hex << poster;
  EXPECT_GT((poster >> 16) & 255, 30u) << std::hex << poster;
  const std::uint32_t arrow = end->getPixel32(VIEW_X + CLIP_W / 2 + 2, VIEW_Y + CLIP_H / 2);
  EXPECT_GT(arrow & 255, 200u) << "the arrow's white triangle: " << std::hex << arrow;
}

TEST(MediaProgram, AClipThatCannotPlayLeavesThePosterShown) {
  // The pack as it is, but the record names another file: a missing one, one that is no video,
  // one outside the pack.
  struct Case {
    std::string video, status;
  } cases[] = {
      {"missing.mp4", "NetStream.Play.StreamNotFound"},
      {"config.xml", "NetStream.Play.Failed"},
      {"../clip.mp4", "NetStream.Play.StreamNotFound"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path pack = dir.path / "pack";
    fs::copy(PACK, pack, fs::copy_options::recursive);
    std::string config = slurp(pack / "config.xml");
    config.replace(config.find("clip.mp4"), 8, c.video);
    std::ofstream(pack / "config.xml", std::ios::binary | std::ios::trunc) << config;
    auto r = run(VANTREL, programArgs(pack.string(), dir.path, 40, {{40, "shot.png"}}));
    ASSERT_EQ(r.status, 0) << c.video << ": " << r.err;
    EXPECT_NE(r.err.find("[MediaSample] picture " + c.status + "\n"), std::string::npos)
        << c.video << ": " << r.err;
    EXPECT_EQ(r.err.find("NetStream.Play.Start"), std::string::npos) << c.video << ": " << r.err;
    EXPECT_EQ(r.err.find("shows a picture"), std::string::npos) << c.video << ": " << r.err;
    auto shot = runtime::BitmapData::decodePNG((dir.path / "shot.png").string());
    ASSERT_TRUE(shot);
    const std::uint32_t poster = shot->getPixel32(VIEW_X + 60, VIEW_Y + 40);
    EXPECT_LT((poster >> 16) & 255, 120u) << c.video << std::hex << " " << poster;
    EXPECT_GT((poster >> 16) & 255, 30u) << c.video << std::hex << " " << poster;
  }
}
