// The framework's reset: each class's own reset puts back what a fresh process finds, and
// resetServices() reaches every one of them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "plox/Services.hpp"
#include "plox/apps/Connect.hpp"
#include "plox/com/google/YoutubePlayer.hpp"
#include "plox/game/LevelEditor.hpp"
#include "plox/gui/Controller.hpp"
#include "plox/gui/Picture.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/MediaPath.hpp"
#include "plox/system/math/SpringXY.hpp"
#include "plox/system/math/TrigY.hpp"
#include "plox/system/util/BitmapUtil.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/services/LaunchParameters.hpp"
#include "support/Fixture.hpp"

namespace {

using namespace plox;

class ServicesTest : public testsupport::FrameworkTest {};

// One setting under test. The two functions work as a pair: fresh must hold before change and fail
// after it, so a check that is blind to the setting shows up before the reset is judged.
struct Case {
  const char* what;
  std::function<void()> change;
  std::function<bool()> fresh;
};

TEST_F(ServicesTest, EveryClassWideSettingComesBackFresh) {
  const Case cases[] = {
      {"level editor", [] { LevelEditor::isEnabled = false; },
       [] { return LevelEditor::isEnabled; }},
      {"controllers", [] { Controller::pool.emplace("lives", nullptr); },
       [] { return Controller::pool.empty(); }},
      {"button sounds",
       [] {
         // Both sounds are set because the check below needs both empty: a reset that clears just
         // one of them still fails the case.
         Button::downSound = "click";
         Button::overSound = "hover";
       },
       [] { return !Button::downSound && !Button::overSound; }},
      {"cookie name", [] { Data::COOKIE_ID = "Other"; },
       [] { return Data::COOKIE_ID == Data::DEFAULT_COOKIE_ID; }},
      {"bearing results", [] { TrigY::getAll(runtime::Point(0, 0), runtime::Point(3, 4)); },
       [] { return TrigY::h == 0 && TrigY::angle == 0; }},
      // Fresh, the last measurement is a point on the other: nearer than any rest, no way to go.
      {"spring measurement",
       [] { SpringXY::hipotenusa(runtime::Point(0, 0), runtime::Point(8, 6)); },
       [] {
         // The stored measurement is read indirectly, through what min does to a local point.
         // After the change the stored distance is 10 (sides 8 and 6), beyond the rest of 5, so
         // the result or the point must differ from the fresh one.
         runtime::Point p(0, 0);
         return SpringXY::min(p, nullptr, 5) && p == runtime::Point(0, 0);
       }},
      {"bitmap filters",
       [] {
         BitmapUtil::blurFilter.blurX = 9;
         BitmapUtil::zeroPoint = runtime::Point(3, 3);
       },
       [] {
         // Compared with a newly built filter, not a number, so the check follows the library's
         // default; the 9 above has to differ from that default.
         return BitmapUtil::blurFilter.blurX == runtime::BlurFilter().blurX &&
                BitmapUtil::zeroPoint == runtime::Point(0, 0);
       }},
      {"online video",
       [] {
         YoutubePlayer::PLAYER_URL = "https://video.example.test/apiplayer?version=3";
         YoutubePlayer::ALLOWED_DOMAIN = "video.example.test";
         // The callback returns null but is itself set, which is what the check looks at.
         YoutubePlayer::embedder = [](const std::string&) { return nullptr; };
       },
       [] {
         return YoutubePlayer::PLAYER_URL.empty() && YoutubePlayer::ALLOWED_DOMAIN.empty() &&
                !YoutubePlayer::embedder;
       }},
      {"media path", [] { Connect::remote_mediapath = "https://media.example.test/media/"; },
       [] { return MediaPath::remote.empty(); }},
  };
  // The cases share one process-wide state and run in order. A failed ASSERT leaves the whole
  // test, so later cases never start from a setting that was not as expected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.fresh());
    c.change();
    ASSERT_FALSE(c.fresh());
    resetServices();
    EXPECT_TRUE(c.fresh());
  }
}

TEST_F(ServicesTest, TheOnlineClientsMediaPathIsWhereMediaViewsLook) {
  runtime::LaunchParameters::reset();
  runtime::LaunchParameters::set(Connect::Setting::MEDIA_PATH, "https://media.example.test/m/");
  Connect::readSettings();
  EXPECT_EQ(MediaPath::remote, "https://media.example.test/m/");
  EXPECT_EQ(Picture::remotePath("video", "clip.mp4"),
            "https://media.example.test/m/video/clip.mp4");
  // Set by code before the first sign-in, the setting wins over the launch parameter.
  Connect::reset();
  // The launch parameter set above has not been cleared by this test, so both addresses compete in
  // the next call.
  Connect::remote_mediapath = "https://other.example.test/media/";
  Connect::readSettings();
  EXPECT_EQ(Picture::remotePath("audio", "a.mp3"), "https://other.example.test/media/audio/a.mp3");
  // The checks above are EXPECTs, so this cleanup runs even when one fails and the parameter does
  // not reach later tests.
  runtime::LaunchParameters::reset();
}

}  // namespace
