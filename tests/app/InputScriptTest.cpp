/*
 * Feeds input scripts to the parser as strings, or as paths for the loader, and compares the
 * events or the error text that come back. Refusals arrive as std::runtime_error, so those tests
 * walk a table of inputs, each paired with a fragment its message must hold. A fragment is
 * searched for anywhere in the message, which leaves the wording around it free. The last test
 * checks the key tables that give scripted key names and SDL keys their codes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "app/InputScript.hpp"
#include "app/KeyCodes.hpp"
#include "runtime/core/Utf8.hpp"
#include "runtime/services/NativeApplication.hpp"

using app::InputEvent;
using app::InputScript;

TEST(InputScript, ReadsEventsInTickOrder) {
  auto events = InputScript::parse(
      "# a comment\n"
      "\n"
      "10 down 1 2\n"
      "10 move 3 4\n"
      "20 up 10.5 -3   # trailing comment\n"
      "30 keydown SPACE\n"
      "31 keyup 77\n"
      "32 keydown DEVICE_BACK\n"
      "33 keydown DEVICE_HOME\n"
      "40 menu 300 200\n",
      "in.txt");
  // Ten lines give eight events: the comment line and the blank one yield none.
  ASSERT_EQ(events.size(), 8u);
  EXPECT_EQ(events[7].kind, InputEvent::Kind::ContextMenu);
  EXPECT_EQ(events[7].y, 200);
  EXPECT_EQ(events[5].keyCode, runtime::NativeApplication::BACK);
  EXPECT_EQ(events[6].keyCode, runtime::NativeApplication::HOME);
  EXPECT_EQ(events[0].kind, InputEvent::Kind::PointerDown);
  EXPECT_EQ(events[0].tick, 10);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::PointerMove);  // same tick: file order kept
  EXPECT_EQ(events[1].x, 3);
  EXPECT_EQ(events[2].kind, InputEvent::Kind::PointerUp);
  EXPECT_EQ(events[2].x, 10.5);
  EXPECT_EQ(events[2].y, -3);
  EXPECT_EQ(events[2].line, 5);
  EXPECT_EQ(events[3].kind, InputEvent::Kind::KeyDown);
  EXPECT_EQ(events[3].keyCode, 32u);
  EXPECT_EQ(events[4].kind, InputEvent::Kind::KeyUp);
  // A key may be given as a plain number as well as by name; "77" is taken as the code itself.
  EXPECT_EQ(events[4].keyCode, 77u);
}

TEST(InputScript, BadLinesNameFileAndLine) {
  // Each text breaks one rule: ticks start at 1, so "0" is refused like "x"; a position takes
  // exactly two numbers, and "nan" does not count as one.
  struct Case {
    std::string text, fragment;
  } cases[] = {
      {"x down 1 2", "in.txt:1: \"x\" is not a tick"},
      {"\n0 down 1 2", "in.txt:2: \"0\" is not a tick"},
      {"5", "in.txt:1: an event is missing"},
      {"5 down 1", "down needs X and Y"},
      {"5 down 1 2 3", "down needs X and Y"},
      {"5 move a b", "bad pointer position"},
      {"5 menu 1", "menu needs X and Y"},
      {"5 up nan 1", "bad pointer position"},
      {"5 keydown", "keydown needs one key"},
      {"5 keydown SPACEBAR", "unknown key \"SPACEBAR\""},
      {"5 keyup 999", "unknown key \"999\""},
      {"5 jump 1 2", "unknown event \"jump\""},
      // Echoed words are cut short and binary bytes written out.
      {"5 keydown " + std::string(1 << 20, 'K'), "unknown key \"KKKKKKKK"},
      {"5 \x01\xff\x1b[2J 1 2", "unknown event \"\\x01\\xff\\x1b[2J\""},
  };
  for (const auto& c : cases) {
    try {
      InputScript::parse(c.text, "in.txt");
      // Reached only when parse returns without throwing. ADD_FAILURE does not end the test, so
      // the remaining cases still run.
      ADD_FAILURE() << c.text << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
          << c.text << ": " << e.what();
    }
  }
  // A second pass bounds the message length, which matters for the case whose key name is 1 << 20
  // letters long: its whole message must stay under 200 bytes. A text that is accepted needs no
  // report here, as the first pass has made it.
  for (const auto& c : cases) {
    try {
      InputScript::parse(c.text, "in.txt");
    } catch (const std::runtime_error& e) {
      EXPECT_LT(std::string(e.what()).size(), 200u) << c.fragment;
    }
  }
}

TEST(InputScript, TicksThatGoBackAndOtherEncodingsAreRefusedByName) {
  using namespace std::string_literals;
  // "10 down 1 2" and a second line, as UTF-16 and UTF-32 write them.
  const std::string utf16le =
      "\xff\xfe"
      "1\0"
      "0\0"
      " \0"
      "d\0"
      "o\0"
      "w\0"
      "n\0"
      " \0"
      "1\0"
      " \0"
      "2\0"
      "\n\0"s;
  // The s suffix keeps the zero bytes, where a plain literal would end at the first one. The
  // pieces are separate literals because "\0" directly followed by the digit 1 would be read as
  // the single octal escape "\01".
  const std::string utf16be =
      "\xfe\xff"
      "\0"
      "1"
      "\0"
      "0"
      "\0"
      " "
      "\0"
      "u"
      "\0"
      "p"s;
  // Without a byte-order mark only the zero bytes give the encoding away, so the expected message
  // names both UTF-16 and UTF-32.
  const std::string bare16 =
      "1\0"
      "0\0"
      " \0"
      "u\0"
      "p\0"
      " \0"
      "1\0"
      " \0"
      "2\0"s;
  // This mark begins with the same two bytes, FF FE, as the little-endian UTF-16 one. The
  // four-byte mark has to be recognised first, or this text would be reported as UTF-16.
  const std::string utf32 =
      "\xff\xfe\0\0"
      "1\0\0\0"
      "0\0\0\0"s;
  struct Case {
    std::string text, fragment;
  } cases[] = {
      {"10 down 1 2\n20 up 1 2\n15 move 3 4",
       "in.txt:3: tick 15 comes after tick 20 (line 2); ticks never go back"},
      {"5 keydown A\n# a comment\n\n4 keyup A", "in.txt:4: tick 4 comes after tick 5 (line 1)"},
      {utf16le, "in.txt:1: the file is UTF-16 text"},
      {utf16be, "in.txt:1: the file is UTF-16 text"},
      {bare16, "in.txt:1: the file is UTF-16 or UTF-32 text"},
      {utf32, "in.txt:1: the file is UTF-32 text"},
      // Latin-1 between the words: the bytes are named, not just the word.
      {"10 down 1 2\n20\xa0up 1 2",
       "in.txt:2: \"20\\xa0up\" is not a tick (1 or more) (byte 3 of the line is not UTF-8"},
      {"10 down 1 2\n20 up 1 2\xb2", "bad pointer position \"1 2\\xb2\" (byte 10 of the line"},
  };
  for (const auto& c : cases) {
    try {
      InputScript::parse(c.text, "in.txt");
      ADD_FAILURE() << runtime::quote(c.text) << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
          << runtime::quote(c.text) << ": " << e.what();
    }
  }
  // Ticks that stay are one tick's events; a UTF-8 byte-order mark and text after "#" in
  // another encoding are no fault.
  auto events = InputScript::parse(
      "\xEF\xBB\xBF"
      "7 down 1 2  # caf\xe9\n7 up 1 2\n8 move 3 4",
      "in.txt");
  // Had the byte-order mark been kept as text, the first word would not have been a tick and parse
  // would have thrown.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].tick, 7);
  EXPECT_EQ(events[1].kind, InputEvent::Kind::PointerUp);
  EXPECT_EQ(events[2].tick, 8);
}

TEST(InputScript, FilesThatAreNoScriptsAreRefusedWithTheReason) {
  // A writable array, since mkdtemp replaces the X's in place with the name it chose.
  char t[] = "/tmp/vantrel-input-XXXXXX";
  ASSERT_NE(mkdtemp(t), nullptr);
  const std::filesystem::path dir = t;
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. A
  // loader that opened it that way before checking the file's type would hang the test instead of
  // failing it.
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  struct Case {
    std::filesystem::path file;
    std::string fragment;
  } cases[] = {
      {"/nonexistent/input.txt", "cannot read the input file (No such file or directory)"},
      {dir, "is a folder, not an input file"},
      {dir / "fifo", "is not a regular file"},
  };
  for (const auto& c : cases) {
    try {
      InputScript::load(c.file);
      ADD_FAILURE() << c.file << ": accepted";
    } catch (const std::runtime_error& e) {
      // The path must stand directly before the reason, joined by a colon and a space.
      EXPECT_NE(std::string(e.what()).find(c.file.string() + ": " + c.fragment), std::string::npos)
          << e.what();
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(KeyCodes, NamesAndSdlKeys) {
  // Each row ties a script name and an SDL key to one code, so a scripted key and the same key
  // pressed for real give the same value. Modifiers are covered by one side only, such as the left
  // Shift and the right Control.
  struct Case {
    const char* name;
    SDL_Keycode sdl;
    unsigned code;
  } cases[] = {
      {"A", SDLK_a, 65},
      {"M", SDLK_m, 77},
      {"Z", SDLK_z, 90},
      {"NUMBER_0", SDLK_0, 48},
      {"NUMBER_9", SDLK_9, 57},
      {"NUMPAD_0", SDLK_KP_0, 96},
      {"NUMPAD_9", SDLK_KP_9, 105},
      {"F1", SDLK_F1, 112},
      {"F12", SDLK_F12, 123},
      {"F15", SDLK_F15, 126},
      {"LEFT", SDLK_LEFT, 37},
      {"UP", SDLK_UP, 38},
      {"RIGHT", SDLK_RIGHT, 39},
      {"DOWN", SDLK_DOWN, 40},
      {"SPACE", SDLK_SPACE, 32},
      {"ENTER", SDLK_RETURN, 13},
      {"ESCAPE", SDLK_ESCAPE, 27},
      {"BACKSPACE", SDLK_BACKSPACE, 8},
      {"TAB", SDLK_TAB, 9},
      {"SHIFT", SDLK_LSHIFT, 16},
      {"CONTROL", SDLK_RCTRL, 17},
      {"ALTERNATE", SDLK_LALT, 18},
      {"COMMAND", SDLK_LGUI, 19},
      {"CAPS_LOCK", SDLK_CAPSLOCK, 20},
      {"PAGE_UP", SDLK_PAGEUP, 33},
      {"PAGE_DOWN", SDLK_PAGEDOWN, 34},
      {"END", SDLK_END, 35},
      {"HOME", SDLK_HOME, 36},
      {"INSERT", SDLK_INSERT, 45},
      {"DELETE", SDLK_DELETE, 46},
      {"NUMPAD_MULTIPLY", SDLK_KP_MULTIPLY, 106},
      {"NUMPAD_ADD", SDLK_KP_PLUS, 107},
      {"NUMPAD_ENTER", SDLK_KP_ENTER, 108},
      {"NUMPAD_SUBTRACT", SDLK_KP_MINUS, 109},
      {"NUMPAD_DECIMAL", SDLK_KP_PERIOD, 110},
      {"NUMPAD_DIVIDE", SDLK_KP_DIVIDE, 111},
      {"SEMICOLON", SDLK_SEMICOLON, 186},
      {"EQUAL", SDLK_EQUALS, 187},
      {"COMMA", SDLK_COMMA, 188},
      {"MINUS", SDLK_MINUS, 189},
      {"PERIOD", SDLK_PERIOD, 190},
      {"SLASH", SDLK_SLASH, 191},
      {"BACKQUOTE", SDLK_BACKQUOTE, 192},
      {"LEFTBRACKET", SDLK_LEFTBRACKET, 219},
      {"BACKSLASH", SDLK_BACKSLASH, 220},
      {"RIGHTBRACKET", SDLK_RIGHTBRACKET, 221},
      {"QUOTE", SDLK_QUOTE, 222},
  };
  for (const auto& c : cases) {
    // An unknown name gives an empty optional, turned into 0 here; no row expects 0, so a missing
    // name shows up as a mismatch.
    EXPECT_EQ(app::keyCodeOfName(c.name).value_or(0), c.code) << c.name;
    EXPECT_EQ(app::keyCodeOfSdl(c.sdl), c.code) << c.name;
  }
  // "NUMPAD" is a key name in its own right with code 21, not a prefix of NUMPAD_0, which is 96.
  EXPECT_EQ(app::keyCodeOfName("NUMPAD").value_or(0), 21u);
  EXPECT_FALSE(app::keyCodeOfName("a"));  // names are upper case
  // An SDL key without a code gives plain 0, whereas an unknown name gives an empty optional.
  EXPECT_EQ(app::keyCodeOfSdl(SDLK_MUTE), 0u);
  // The character code, unlike the key code, depends on the flag: the same key gives 'a' or 'A'. A
  // key that types nothing, such as an arrow, gives 0.
  EXPECT_EQ(app::charCodeOfSdl(SDLK_a, false), unsigned('a'));
  EXPECT_EQ(app::charCodeOfSdl(SDLK_a, true), unsigned('A'));
  EXPECT_EQ(app::charCodeOfSdl(SDLK_LEFT, false), 0u);
}
