#pragma once
// The loader's tests: a temporary asset folder (the network's files), a loopback server that
// counts the requests it answers, and a small asset package with authored art.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "plox/system/Load.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/Network.hpp"
#include "support/Fixture.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"
#include "support/SamplePackage.hpp"

namespace loadtest {

namespace fs = std::filesystem;
using testing_support::LIBRARY_XML;
using testing_support::packageBytes;

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The sample content's yellow dot, a 24 x 24 PNG.
inline std::string dotPng() {
  return readFile(fs::path(PLOX_SOURCE_DIR) / "tests/app/sample-pack/bitmaps/dot.png");
}

class LoadTest : public testsupport::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    std::string pattern = (fs::temp_directory_path() / "plox-load-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    fs::create_directories(folder / "assets");
    write("secret.xml", "<data><key>outside</key></data>", folder);
    runtime::Network::setAssetFolder(folder / "assets");
    // Files in tests arrive at once; the network clock is the manual one, so no transfer times out.
    runtime::Network::setTotalTimeoutMs(1e9);
  }

  void TearDown() override {
    server.stop();
    FrameworkTest::TearDown();
    runtime::Network::reset();
    fs::remove_all(folder);
  }

  void write(const std::string& name, const std::string& bytes, fs::path dir = {}) {
    if (dir.empty()) dir = folder / "assets";
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }

  bool poll(const std::function<bool()>& done, int limitMs = 5000) {
    return testing_support::pollUntil(done, limitMs);
  }

  // Polls a while for things that must not happen.
  void pollFor(int ms) {
    testing_support::pollUntil([] { return false; }, ms);
  }

  fs::path folder;
  testing_support::LoopbackServer server;
};

// Results a callback received, in order.
struct Received {
  Received() = default;
  Received(const Received&) = delete;
  Received& operator=(const Received&) = delete;
  std::vector<runtime::Value> values;
  // One function: passing it twice is passing the same callback.
  plox::Load::Callback fn{[this](const runtime::Value& v) { values.push_back(v); }};
};

}  // namespace loadtest
