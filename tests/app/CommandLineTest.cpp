/*
 * Feeds argument lists to the command line parser and checks the result, which carries an error
 * text and the options together. Accepted lists must leave the error empty and fill in the
 * options; refused ones must name the trouble in the error. The refusals sit in tables, one row a
 * case, so a new rule can be covered by adding a row.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.hpp"

using app::parseCommandLine;

TEST(CommandLine, ReadsEveryOption) {
  // A repeated --screenshot adds to the list in the order given, and `120:dir/b.png` splits into
  // tick 120 and its file. A shot at the last tick itself, 120 of 120, is accepted.
  auto r = parseCommandLine({"--headless", "--ticks", "120", "--input", "in.txt", "--screenshot",
                             "0:a.png", "--screenshot", "120:dir/b.png", "--assets", "pack",
                             "--data-dir", "/tmp/d"});
  // Ends the test on a refusal, before the optionals below are dereferenced.
  ASSERT_EQ(r.error, "");
  const auto& o = r.options;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.ticks.value_or(-1), 120);
  EXPECT_EQ(o.input->string(), "in.txt");
  ASSERT_EQ(o.screenshots.size(), 2u);
  EXPECT_EQ(o.screenshots[0].tick, 0);
  EXPECT_EQ(o.screenshots[1].tick, 120);
  EXPECT_EQ(o.screenshots[1].file.string(), "dir/b.png");
  EXPECT_EQ(o.assets->string(), "pack");
  EXPECT_EQ(o.dataDir->string(), "/tmp/d");
  EXPECT_FALSE(o.help);
  EXPECT_TRUE(parseCommandLine({"--help"}).options.help);
  // Launch parameters belong to the runtime's reader and are only stepped over.
  auto p = parseCommandLine({"--param", "a=1", "--param=b=2", "--headless", "--ticks", "1"});
  // Both spellings pass: the value as a word of its own, and joined by `=` even when it holds
  // another `=`. The options after them are still read.
  EXPECT_EQ(p.error, "");
  EXPECT_TRUE(p.options.headless);
  EXPECT_TRUE(parseCommandLine({}).error.empty());
}

TEST(CommandLine, RefusesBadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string fragment;
  } cases[] = {
      {{"--headless"}, "--headless needs --ticks"},
      {{"--ticks"}, "--ticks needs a value"},
      {{"--ticks", "ten"}, "whole number"},
      {{"--ticks", "-5"}, "whole number"},
      {{"--ticks", "5x"}, "whole number"},
      {{"--screenshot", "shot.png"}, "TICK:FILE.png"},
      {{"--screenshot", "5:"}, "TICK:FILE.png"},
      {{"--screenshot", "x:shot.png"}, "TICK:FILE.png"},
      {{"--headless", "--ticks", "10", "--screenshot", "11:a.png"}, "after the last tick (10)"},
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
      {{"--assets"}, "--assets needs a value"},
      // A pack is a folder; one that is missing is the program's to report.
      {{"--assets", "/dev/null"}, "--assets \"/dev/null\" is not a folder"},
      {{"--assets", "CMakeLists.txt"}, "--assets \"CMakeLists.txt\" is not a folder"},
      {{"--input"}, "--input needs a value"},
      {{"--data-dir"}, "--data-dir needs a value"},
      {{"--screenshot"}, "--screenshot needs a value"},
      {{"--ticks", "99999999999999999999999"}, "whole number"},
      {{"--ticks", ""}, "whole number"},
      // What is echoed is a short printable excerpt, never the raw word.
      {{"--" + std::string(1 << 20, 'x')}, "unknown option \"--xxxxxxxx"},
      {{"--\x1b]0;pwned\x07"}, "unknown option \"--\\x1b]0;pwned\\x07\""},
      {{"--ticks", std::string("1\0", 2)}, "not \"1\\x00\""},
  };
  for (const auto& c : cases) {
    auto r = parseCommandLine(c.args);
    // Only a fragment has to match, so the wording around it may change. The label is cut to 40
    // characters because one row's word is over a million long.
    EXPECT_NE(r.error.find(c.fragment), std::string::npos)
        << c.args[0].substr(0, 40) << ": " << r.error;
    // Bounds the echo: the row with 1,048,576 letters would go far past this if its word were
    // copied whole.
    EXPECT_LT(r.error.size(), 200u);
  }
}

TEST(CommandLine, UsageListsEveryOption) {
  std::string u = app::usage("vantrel");
  for (const char* opt :
       {"--assets", "--data-dir", "--headless", "--ticks", "--input", "--screenshot", "--help"})
    EXPECT_NE(u.find(opt), std::string::npos) << opt;
}

TEST(CommandLine, RenderScaleIsANumberFromAHundredthToFour) {
  EXPECT_EQ(parseCommandLine({}).options.renderScale, 1);
  // Numbers beyond a double's range are refused by the side they fall on: 1e999 as too large,
  // 1e-999 as below 0.01 rather than as zero, -1e999 as not above 0.
  struct Case {
    std::string value;
    double scale;          // when accepted
    std::string fragment;  // of the error when refused
  } cases[] = {
      {"1.5", 1.5, ""},
      {"0.75", 0.75, ""},
      {"4", 4, ""},
      {"0.01", 0.01, ""},
      {"2e0", 2, ""},
      {"0", 0, "needs a scale above 0, not \"0\""},
      {"-0", 0, "needs a scale above 0"},
      {"-1.5", 0, "needs a scale above 0"},
      {"-1e999", 0, "needs a scale above 0"},
      {"0.001", 0, "is at least 0.01"},
      {"1e-999", 0, "is at least 0.01"},
      {"4.01", 0, "is at most 4"},
      {"100", 0, "is at most 4"},
      {"inf", 0, "is at most 4"},
      {"1e999", 0, "is at most 4"},
      {"nan", 0, "needs a number such as 1.5, not \"nan\""},
      {"-nan", 0, "needs a number"},
      {"", 0, "needs a number"},
      {"1,5", 0, "needs a number"},
      {"1.5x", 0, "needs a number"},
      {"two", 0, "needs a number"},
      {"0x2", 0, "needs a number"},
  };
  for (const auto& c : cases) {
    auto r = parseCommandLine({"--render-scale", c.value});
    if (c.fragment.empty()) {
      EXPECT_EQ(r.error, "") << c.value;
      // Compared exactly: the text has to parse to the same double as the literal in the table,
      // 0.01 included.
      EXPECT_EQ(r.options.renderScale, c.scale) << c.value;
    } else {
      EXPECT_NE(r.error.find(c.fragment), std::string::npos) << c.value << ": " << r.error;
    }
  }
  EXPECT_NE(parseCommandLine({"--render-scale"}).error.find("--render-scale needs a value"),
            std::string::npos);
  EXPECT_NE(app::usage("vantrel").find("--render-scale S"), std::string::npos);
}
