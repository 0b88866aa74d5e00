// Where a stream's bytes come from (asset files, http from a loopback server, appended bytes)
// and what each broken input reports: one status, one trace line, never a start or a picture
// for what cannot play.
#include <algorithm>

#include "VideoFixture.hpp"
#include "runtime/core/Trace.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace videotest {
namespace {

using runtime::NetStream;

TEST_F(VideoTest, AClipFromAnHttpServerPlaysAndCountsItsBytes) {
  testing_support::LoopbackServer server;
  const auto bytes = media("clip.mp4");
  server.serve("/films/clip.mp4", std::string(bytes.begin(), bytes.end()), 200, "video/mp4");
  server.serve("/films/gone.mp4", "no such film", 404);
  ASSERT_TRUE(server.start());

  stream->play(server.url("/films/clip.mp4"));
  ASSERT_TRUE(testing_support::pollUntil([&] {
    tick();
    return !codes.empty();
  }));
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_START});
  ASSERT_NE(stream->frame(), nullptr);
  EXPECT_EQ(barLeft(*stream->frame()), 0);
  EXPECT_EQ(stream->bytesLoaded(), static_cast<double>(bytes.size()));
  EXPECT_EQ(stream->bytesTotal(), static_cast<double>(bytes.size()));
  tick(30);
  EXPECT_EQ(barLeft(*stream->frame()), barAt(0.5));
  EXPECT_EQ(server.requestsOf("/films/clip.mp4"), 1);

  codes.clear();
  runtime::TraceCapture trace;
  stream->play(server.url("/films/gone.mp4?key=s3cret"));
  ASSERT_TRUE(testing_support::pollUntil([&] {
    tick();
    return !codes.empty();
  }));
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::STREAM_NOT_FOUND});
  EXPECT_EQ(stream->frame(), nullptr);
  EXPECT_TRUE(trace.contains("NetStream: cannot play " + server.url("/films/gone.mp4")));
  EXPECT_FALSE(trace.contains("s3cret"));
}

struct Broken {
  const char* name;
  // An address to play, or (when empty) the bytes to append.
  std::string address;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> codes;
};

std::vector<std::uint8_t> firstPart(const std::string& clip, double share) {
  auto bytes = media(clip);
  bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
  return bytes;
}

std::vector<std::uint8_t> garbage() {
  std::vector<std::uint8_t> bytes(20000);
  std::uint32_t x = 12345;
  for (auto& b : bytes) b = static_cast<std::uint8_t>((x = x * 1103515245 + 12345) >> 16);
  return bytes;
}

TEST_F(VideoTest, BrokenInputsReportWhatHappenedOnce) {
  // A port nothing listens on: a server that was started and stopped again.
  std::string refused;
  {
    testing_support::LoopbackServer gone;
    ASSERT_TRUE(gone.start());
    refused = gone.url("/clip.mp4");
  }
  const std::string notFound = NetStream::STREAM_NOT_FOUND, failed = NetStream::PLAY_FAILED,
                    start = NetStream::PLAY_START;
  const std::vector<Broken> cases = {
      {"missing file", "no-such-clip.mp4", {}, {notFound}},
      {"address leaving the folder", "../media/clip.mp4", {}, {notFound}},
      {"other scheme", "file:///etc/passwd", {}, {notFound}},
      {"refused connection", refused, {}, {notFound}},
      {"audio only", "audio-only.m4a", {}, {failed}},
      {"unknown codec", "unknown-codec.avi", {}, {failed}},
      {"garbage bytes", "", garbage(), {failed}},
      {"no bytes at all", "", {}, {failed}},
      // The header is whole, so it starts; the pictures end where the bytes do.
      {"truncated clip", "", firstPart("clip.mp4", 0.5), {start, failed}},
      // The header is at the end, so nothing can start.
      {"truncated, header last", "", firstPart("clip-720p.mp4", 0.8), {failed}},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.name);
    codes.clear();
    runtime::TraceCapture trace;
    if (c.address.empty())
      playBytes(c.bytes);
    else
      stream->play(c.address);
    testing_support::pollUntil([&] {
      tick();
      return codes.size() >= c.codes.size() && codes.back() != start;
    });
    tick(200);  // and nothing more comes
    EXPECT_EQ(codes, c.codes);
    const auto lines = std::count_if(trace.lines().begin(), trace.lines().end(),
                                     [](auto& l) { return l.starts_with("NetStream: "); });
    EXPECT_EQ(lines, 1);
    if (c.codes.front() != start) {
      EXPECT_EQ(stream->frame(), nullptr);
    }
    stream->close();
  }
}

TEST_F(VideoTest, AStreamLargerThanTheReplyCapFails) {
  runtime::Network::setMaxReplyBytes(10000);
  runtime::TraceCapture trace;
  playBytes(media("clip.mp4"));
  ASSERT_TRUE(tickUntilStatus());
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_FAILED});
  EXPECT_TRUE(trace.contains("stream larger than 10000 bytes"));
  codes.clear();
  stream->play("clip.mp4");
  ASSERT_TRUE(tickUntilStatus());
  EXPECT_EQ(codes, std::vector<std::string>{NetStream::PLAY_FAILED});
}

}  // namespace
}  // namespace videotest
