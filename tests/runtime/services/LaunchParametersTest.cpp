/*
 * Exercises the process-wide store of launch parameters, which is filled from command line
 * arguments and from environment variables with a fixed prefix. Both readers return how many
 * parameters they accepted, and a later value replaces an earlier one of the same name. The
 * fixture empties the store around each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/Trace.hpp"
#include "runtime/services/LaunchParameters.hpp"

using runtime::LaunchParameters;
using runtime::TraceCapture;
using Params = std::vector<std::pair<std::string, std::string>>;

namespace {
class LaunchParametersTest : public ::testing::Test {
 protected:
  void SetUp() override { LaunchParameters::reset(); }
  void TearDown() override { LaunchParameters::reset(); }
};
}  // namespace

// Both spellings of the option count, the value is split off at the first "=", so "name=a=b" gives
// "a=b", and an empty value is valid. Reading stops at "--", which leaves three.
TEST_F(LaunchParametersTest, CommandLineParamsAreTakenAndOthersLeft) {
  const char* argv[] = {"vantrel", "--headless", "--param",          "level=3",
                        "--ticks", "10",         "--param=name=a=b", "--param",
                        "empty=",  "--",         "--param",          "after=x"};
  TraceCapture trace;
  EXPECT_EQ(LaunchParameters::readCommandLine(12, argv), 3);
  EXPECT_EQ(LaunchParameters::parameters(),
            (Params{{"level", "3"}, {"name", "a=b"}, {"empty", ""}}));
  EXPECT_TRUE(trace.lines().empty());
}

// Four arguments fail: no "=", an empty name, a space in the name, and a final option with nothing
// after it. Values may be secrets, so the trace must not repeat them.
TEST_F(LaunchParametersTest, MalformedParamsAreTracedWithoutTheirValue) {
  const char* argv[] = {"vantrel", "--param",         "novalue-s3cret", "--param", "=x",
                        "--param", "bad name=s3cret", "--param",        "ok=1",    "--param"};
  TraceCapture trace;
  EXPECT_EQ(LaunchParameters::readCommandLine(10, argv), 1);
  EXPECT_EQ(LaunchParameters::parameters(), (Params{{"ok", "1"}}));
  EXPECT_EQ(trace.lines().size(), 4u);
  for (const auto& l : trace.lines()) EXPECT_EQ(l.find("s3cret"), std::string::npos) << l;
}

TEST_F(LaunchParametersTest, EnvironmentGivesNamedSecretsAndLaterValuesReplace) {
  // Only two entries count; the rest lack the prefix at the start, a name or an "=".
  const char* env[] = {"HOME=/root",
                       "VANTREL_PARAM_OFFER_WALL_SECRET_KEY=abc123",
                       "VANTREL_PARAM_=x",
                       "VANTREL_PARAM_level",
                       "XVANTREL_PARAM_no=1",
                       "VANTREL_PARAM_level=2",
                       nullptr};
  EXPECT_EQ(LaunchParameters::readEnvironment(env), 2);
  EXPECT_EQ(LaunchParameters::get("OFFER_WALL_SECRET_KEY").value_or(""), "abc123");
  const char* argv[] = {"vantrel", "--param", "level=5"};
  LaunchParameters::readCommandLine(3, argv);
  EXPECT_EQ(LaunchParameters::parameters(),
            (Params{{"OFFER_WALL_SECRET_KEY", "abc123"}, {"level", "5"}}));
  EXPECT_FALSE(LaunchParameters::get("HOME"));

  setenv("VANTREL_PARAM_fromProcess", "yes", 1);
  LaunchParameters::readEnvironment();
  EXPECT_EQ(LaunchParameters::get("fromProcess").value_or(""), "yes");
  // Undoes only the process environment; TearDown() empties the store.
  unsetenv("VANTREL_PARAM_fromProcess");
}
