// The buttons of the passed and lost results on a phone with the offer wall connected: where
// each leads, the title flag it leaves, the offer wall it opens and the analytics event it sends.
#include "PhoneFixture.hpp"
#include "runtime/io/JSON.hpp"

namespace {

using plox::GameScreen;
using project::Screen_Splash;

class ResultButtonsOnPhone : public gamescreens::PhoneGameTest {
 protected:
  void SetUp() override {
    PhoneGameTest::SetUp();
    startOnPhone(true);
  }

  void press(const std::string& screen, const std::string& button) {
    auto s = GameScreen::getInstance(screen);
    ASSERT_TRUE(s);
    for (const auto& b : s->buttons)
      if (b->name == button) return s->_mouseDown(*b);
    ADD_FAILURE() << screen << " has no button " << button;
  }

  // The last analytics event kept in the local file, as "event from_screen".
  std::string lastEvent() const {
    std::ifstream in(dir_ / "analytics.jsonl");
    std::string line, last;
    while (std::getline(in, line)) last = line;
    if (last.empty()) return "";
    const runtime::Value e = runtime::JSON::parse(last);
    const runtime::Value& from = e["properties"]["from_screen"];
    return e["event"].toString() + (from.isNullish() ? "" : " " + from.toString());
  }
};

TEST_F(ResultButtonsOnPhone, EachButtonLeadsOnAndReportsAsItShould) {
  struct Case {
    const char* screen;
    const char* button;
    const char* event;  // "": none sent
    bool atTitle;
    int offers;
    const char* screenAfter;
    const char* popupAfter;
  };
  const Case cases[] = {
      {"Screen_Resume", "get_coins", "event_earn_free_coins_button screen_resume", true, 1,
       "Screen_Resume", ""},
      {"Screen_Resume", "store", "", true, 0, "Screen_Resume", "Popup_StoreMain"},
      {"Screen_Lose", "get_coins", "event_earn_free_coins_button lose_screen", true, 1,
       "Screen_Lose", ""},
      {"Screen_Lose", "store", "event_store_button lose_screen", true, 0, "Screen_Lose",
       "Popup_StoreMain"},
      {"Screen_Lose", "quit", "", true, 0, "Screen_Splash", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + " " + c.button);
    GameScreen::show("Screen_Splash");
    GameScreen::hide("Popup_StoreMain");
    // As the level left it.
    Screen_Splash::AT_SPLASH_SCREEN = false;
    GameScreen::show(c.screen);
    const std::string before = lastEvent();
    const int offers = wall->offersShown;
    press(c.screen, c.button);
    EXPECT_EQ(lastEvent(), *c.event ? c.event : before);
    EXPECT_EQ(Screen_Splash::AT_SPLASH_SCREEN, c.atTitle);
    EXPECT_EQ(wall->offersShown - offers, c.offers);
    EXPECT_EQ(current("Screen"), c.screenAfter);
    EXPECT_EQ(current("Popup"), c.popupAfter);
  }
}

}  // namespace
