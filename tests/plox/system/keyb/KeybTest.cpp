/*
 * Checks the keyboard service, from key names and codes up to the handlers that run on a press. A
 * test registers a handler for one code, or a function for every key-down or key-up, sends keys
 * through the stage or straight to Keyb, and then reads the log, a counter or the isDown and isHit
 * queries. Keyb is static, so it is reset before and after each test, and the stage must be set in
 * Plox before init attaches the keyboard to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/Keyb.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"

using plox::Keyb;
using runtime::Args;

namespace {

class KeybTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Keyb::reset();
    plox::Plox::reset();
    stage = std::make_shared<runtime::Stage>(800, 1024);
    plox::Plox::stage = stage;
    Keyb::init();
  }
  void TearDown() override {
    Keyb::reset();
    plox::Plox::reset();
  }
  // A handler that notes its call and its arguments.
  Keyb::Handler recorder(const std::string& tag) {
    // The tag is copied into the lambda because the handler runs after this call has returned. No
    // argument is logged as "m()", one argument as "enter(go)".
    return [this, tag](const Args& args) {
      std::string line = tag + "(";
      for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i].toString();
      log.push_back(line + ")");
    };
  }

  runtime::StagePtr stage;
  std::vector<std::string> log;
};

TEST_F(KeybTest, KeyNamesHaveTheirFixedCodes) {
  const std::vector<std::pair<std::string, unsigned>> table = {
      {"A", 65},
      {"M", 77},
      {"Z", 90},
      {"NUMBER_0", 48},
      {"NUMBER_9", 57},
      {"NUMPAD_0", 96},
      {"NUMPAD_9", 105},
      {"F1", 112},
      {"F12", 123},
      {"F15", 126},
      {"ALTERNATE", 18},
      {"BACKQUOTE", 192},
      {"BACKSLASH", 220},
      {"BACKSPACE", 8},
      {"CAPS_LOCK", 20},
      {"COMMA", 188},
      {"COMMAND", 19},
      {"CONTROL", 17},
      {"DELETE", 46},
      {"DOWN", 40},
      {"END", 35},
      {"ENTER", 13},
      {"EQUAL", 187},
      {"ESCAPE", 27},
      {"HOME", 36},
      {"INSERT", 45},
      {"LEFT", 37},
      {"LEFTBRACKET", 219},
      {"MINUS", 189},
      {"NUMPAD", 21},
      {"NUMPAD_ADD", 107},
      {"NUMPAD_DECIMAL", 110},
      {"NUMPAD_DIVIDE", 111},
      {"NUMPAD_ENTER", 108},
      {"NUMPAD_MULTIPLY", 106},
      {"NUMPAD_SUBTRACT", 109},
      {"PAGE_DOWN", 34},
      {"PAGE_UP", 33},
      {"PERIOD", 190},
      {"QUOTE", 222},
      {"RIGHT", 39},
      {"RIGHTBRACKET", 221},
      {"SEMICOLON", 186},
      {"SHIFT", 16},
      {"SLASH", 191},
      {"SPACE", 32},
      {"TAB", 9},
      {"UP", 38},
  };
  for (const auto& [name, code] : table) {
    EXPECT_EQ(Keyb::codeOf(name), code) << name;
  }
  // Every letter, digit, pad digit and function key in its range.
  for (unsigned i = 0; i < 26; ++i) EXPECT_EQ(Keyb::codeOf(std::string(1, char('A' + i))), 65 + i);
  for (unsigned i = 0; i <= 9; ++i) {
    EXPECT_EQ(Keyb::codeOf("NUMBER_" + std::to_string(i)), 48 + i);
    EXPECT_EQ(Keyb::codeOf("NUMPAD_" + std::to_string(i)), 96 + i);
  }
  // Function keys count from 1, so their base is 111: F1 is 112 and F15 is 126.
  for (unsigned i = 1; i <= 15; ++i) EXPECT_EQ(Keyb::codeOf("F" + std::to_string(i)), 111 + i);
  // The constants are the same codes.
  EXPECT_EQ(Keyb::M, 77u);
  EXPECT_EQ(Keyb::SPACE, 32u);
  EXPECT_EQ(Keyb::NUMPAD_ENTER, 108u);
  EXPECT_EQ(Keyb::F15, 126u);
  // Names must match exactly. Lower case, stray spaces, numbers outside the range, an unfinished
  // or empty name and a short form such as ESC all give an empty result, not a default code.
  for (const char* notAName :
       {"a", " A", "A ", "F0", "F16", "NUMPAD_10", "NUMBER_", "", "Space", "ESC"}) {
    EXPECT_FALSE(Keyb::codeOf(notAName).has_value()) << '"' << notAName << '"';
  }
}

TEST_F(KeybTest, AHeldKeyCallsItsHandlerOnceAndTheKeyDownFunctionsOnEveryRepeat) {
  Keyb::addKeyCode(Keyb::M, recorder("m"));
  std::vector<bool> hitsSeen;
  // The hit is sampled inside a key-down function because it is over once the press has been
  // handled; the checks after the calls could not see it.
  Keyb::addKeyDown([&hitsSeen] { hitsSeen.push_back(Keyb::isHit(Keyb::M)); });
  stage->keyDown(Keyb::M);
  // The last argument marks a repeat. The key is already known to be down, so its own handler
  // stays silent while the key-down functions still run.
  stage->keyDown(Keyb::M, 0, true);
  stage->keyDown(Keyb::M, 0, true);
  EXPECT_EQ(log, std::vector<std::string>{"m()"});
  EXPECT_EQ(hitsSeen, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(Keyb::isDown(Keyb::M));
  EXPECT_FALSE(Keyb::isHit(Keyb::M)) << "hits last only while the press is handled";

  stage->keyUp(Keyb::M);
  EXPECT_FALSE(Keyb::isDown(Keyb::M));
  stage->keyDown(Keyb::M);
  EXPECT_EQ(log.size(), 2u) << "a new press";
  EXPECT_EQ(hitsSeen.back(), true);
}

TEST_F(KeybTest, APressNotMarkedAsRepeatCountsAsNewEvenWithoutItsKeyUp) {
  // The key-up can be lost (focus moved away while the key was down).
  Keyb::addKeyCode(Keyb::SPACE, recorder("space"));
  // Neither event is marked as a repeat, so both count as presses although the key is already down
  // at the second.
  stage->keyDown(Keyb::SPACE);
  stage->keyDown(Keyb::SPACE);
  EXPECT_EQ(log.size(), 2u);
  // A repeat of a key that was down before we listened is its first press.
  Keyb::addKeyCode(Keyb::A, recorder("a"));
  stage->keyDown(Keyb::A, 0, true);
  EXPECT_EQ(log.back(), "a()");
}

TEST_F(KeybTest, HandlersTakeTheirArgumentWhenOneIsSet) {
  Keyb::addKeyCode(Keyb::ENTER, recorder("enter"), runtime::Value("go"));
  Keyb::addKeyCode(Keyb::TAB, recorder("tab"));
  // Zero is still an argument: this handler logs "esc(0)", while the one for TAB, with nothing
  // set, logs "tab()". Testing the value for truth and not for presence would lose the zero.
  Keyb::addKeyCode(Keyb::ESCAPE, recorder("esc"), runtime::Value(0));
  Keyb::keyDown(Keyb::ENTER);
  Keyb::keyDown(Keyb::TAB);
  Keyb::keyDown(Keyb::ESCAPE);
  EXPECT_EQ(log, (std::vector<std::string>{"enter(go)", "tab()", "esc(0)"}));
}

TEST_F(KeybTest, ASecondHandlerForACodeReplacesTheFirst) {
  Keyb::addKeyCode(Keyb::LEFT, recorder("first"), runtime::Value(1));
  // The replacement drops the first handler's argument as well: the log shows "second()", not
  // "second(1)".
  Keyb::addKeyCode(Keyb::LEFT, recorder("second"));
  Keyb::keyDown(Keyb::LEFT);
  EXPECT_EQ(log, std::vector<std::string>{"second()"});
  // The key is let go first, so the silence after the removal cannot come from a key that is still
  // held.
  Keyb::keyUp(Keyb::LEFT);
  Keyb::removeKeyCode(Keyb::LEFT);
  Keyb::keyDown(Keyb::LEFT);
  EXPECT_EQ(log.size(), 1u);

  Keyb::addKeyCode(Keyb::UP, recorder("up"));
  Keyb::addKeyCode(Keyb::DOWN, recorder("down"));
  Keyb::removeAllKeyCodes();
  Keyb::keyDown(Keyb::UP);
  Keyb::keyDown(Keyb::DOWN);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(KeybTest, AddKeyCodesTakesExactNamesAndPassesEachName) {
  struct Case {
    std::string list;
    std::vector<unsigned> pressed;
    std::vector<std::string> expected;
  };
  // A space after the comma makes the name " SPACE", which is no key, so the second case logs only
  // A though both keys are pressed. Empty entries and unknown names are skipped without ending the
  // list. B in the third case is a real key that the list does not name.
  const std::vector<Case> cases = {
      {"A,SPACE", {Keyb::A, Keyb::SPACE}, {"k(A)", "k(SPACE)"}},
      {"A, SPACE", {Keyb::A, Keyb::SPACE}, {"k(A)"}},
      {",,F2,,nope,NUMPAD_3,", {Keyb::F2, Keyb::NUMPAD_3, Keyb::B}, {"k(F2)", "k(NUMPAD_3)"}},
      {"", {Keyb::A}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    // Codes of earlier cases would otherwise stay registered, and the last case, with its empty
    // list, would log A.
    Keyb::removeAllKeyCodes();
    log.clear();
    Keyb::addKeyCodes(c.list, recorder("k"));
    for (unsigned code : c.pressed) {
      Keyb::keyDown(code);
      Keyb::keyUp(code);
    }
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(KeybTest, AFunctionIsInOneRegistryAtATime) {
  int calls = 0;
  Keyb::Function f = [&calls] { ++calls; };
  Keyb::addKeyDown(f);
  Keyb::addKeyDown(f);
  Keyb::keyDown(Keyb::A);
  EXPECT_EQ(calls, 1) << "twice is once";
  // Adding to the key-up side takes the function out of the key-down side: pressing B leaves the
  // count at 1 and releasing it makes 2.
  Keyb::addKeyUp(f);
  Keyb::keyDown(Keyb::B);
  EXPECT_EQ(calls, 1) << "moved to the key-up registry";
  Keyb::keyUp(Keyb::B);
  EXPECT_EQ(calls, 2);
  Keyb::remove(f);
  Keyb::keyDown(Keyb::C);
  Keyb::keyUp(Keyb::C);
  EXPECT_EQ(calls, 2);
}

TEST_F(KeybTest, RegistriesMayChangeWhileTheyRun) {
  // Each removes the other: whichever runs first, the other is not called in that walk.
  int calls = 0;
  // Both variables must exist before the lambdas are assigned, since each lambda refers to the
  // other's variable.
  Keyb::Function a, b;
  a = [&] {
    ++calls;
    Keyb::remove(b);
  };
  b = [&] {
    ++calls;
    Keyb::remove(a);
  };
  Keyb::addKeyDown(a);
  Keyb::addKeyDown(b);
  // This handler removes its own entry while it is still running, so the second press of X must
  // log nothing.
  Keyb::addKeyCode(Keyb::X, [this](const Args&) {
    log.push_back("x");
    Keyb::removeKeyCode(Keyb::X);
  });
  // One of the two functions runs and removes the other, so the count is 1. If a removal took
  // effect only after the walk, this press would already give 2.
  Keyb::keyDown(Keyb::X);
  EXPECT_EQ(calls, 1);
  Keyb::keyUp(Keyb::X);
  Keyb::keyDown(Keyb::X);
  EXPECT_EQ(calls, 2) << "the survivor runs again";
  EXPECT_EQ(log, std::vector<std::string>{"x"});
}

TEST_F(KeybTest, KeysNeverPressedAreUpAndFocusedTargetsStillReachTheKeyboard) {
  EXPECT_FALSE(Keyb::isDown(Keyb::Q));
  EXPECT_FALSE(Keyb::isHit(Keyb::Q));
  // A code far beyond the named keys must simply read as up, so it cannot serve as an unchecked
  // index into a small table.
  EXPECT_FALSE(Keyb::isDown(4000000000u));

  auto child = std::make_shared<runtime::Sprite>();
  stage->addChild(child);
  stage->setFocus(child);
  stage->keyDown(Keyb::Q);
  EXPECT_TRUE(Keyb::isDown(Keyb::Q));
  stage->keyUp(Keyb::Q);
  EXPECT_FALSE(Keyb::isDown(Keyb::Q));
}

TEST_F(KeybTest, InitAgainLeavesTheEarlierStage) {
  auto other = std::make_shared<runtime::Stage>(100, 100);
  plox::Plox::stage = other;
  // No reset comes before this second init, so init itself has to let go of the first stage and
  // move to the one now set in Plox.
  Keyb::init();
  stage->keyDown(Keyb::W);
  EXPECT_FALSE(Keyb::isDown(Keyb::W));
  other->keyDown(Keyb::W);
  EXPECT_TRUE(Keyb::isDown(Keyb::W));
}

}  // namespace
