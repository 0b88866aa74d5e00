/*
 * Checks two helpers with fixed inputs: the rule that turns text into a number, boolean or text,
 * and the one that puts the program folder before a relative location. The folder is static state,
 * so the second test clears it at its end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "plox/system/util/Utils.hpp"

using plox::Utils;
using runtime::Value;

TEST(UtilsGetValueFromString, NumbersBooleansAndTexts) {
  struct Case {
    const char* text;
    Value expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"007", Value(7)},        {" 12 ", Value(12)},
      {"\t1e3\n", Value(1000)}, {"0x10", Value(16)},
      {"", Value(0)},           {"   ", Value(0)},
      {"-0.25", Value(-0.25)},  {"2E-2", Value(0.02)},
      {"Infinity", Value(inf)}, {"-Infinity", Value(-inf)},
      {"true", Value(true)},    {"false", Value(false)},
      {"True", Value("True")},  {" true", Value(" true")},
      {"1,5", Value("1,5")},    {"12px", Value("12px")},
      {"NaN", Value("NaN")},    {"0x", Value("0x")},
      {"1e", Value("1e")},      {"--1", Value("--1")},
  };
  for (const auto& c : cases) {
    Value v = Utils::getValueFromString(c.text);
    // The type is compared too, because "007" has to become a number while " true", with its
    // leading blank, stays a text.
    EXPECT_EQ(v.type(), c.expected.type()) << "'" << c.text << "'";
    EXPECT_TRUE(v == c.expected) << "'" << c.text << "' gave " << v.toString();
  }
}

TEST(UtilsAddSWFURL, MissingEmptyWebAndRelative) {
  Utils::setSWFFolder("/opt/game");
  // The folder is given without a closing slash and gets one, so that names can be appended
  // directly.
  EXPECT_EQ(Utils::getSWFFolder(), "/opt/game/");
  EXPECT_FALSE(Utils::addSWFURL(std::nullopt).has_value());
  EXPECT_FALSE(Utils::addSWFURL(std::string()).has_value());
  EXPECT_EQ(Utils::addSWFURL(std::string("https://example.test/a.xml")),
            "https://example.test/a.xml");
  EXPECT_EQ(Utils::addSWFURL(std::string("data/http.xml")), "data/http.xml");  // "http" anywhere
  EXPECT_EQ(Utils::addSWFURL(std::string("data/HTTP.xml")), "/opt/game/data/HTTP.xml");
  EXPECT_EQ(Utils::addSWFURL(std::string("config.xml")), "/opt/game/config.xml");
  Utils::setSWFFolder("");
  // An empty folder adds nothing, not even a slash.
  EXPECT_EQ(Utils::addSWFURL(std::string("config.xml")), "config.xml");
}
