// The tick-driven TCP socket against a loopback listener: bytes both ways, the peer's orderly
// end, a refused connection, and the address form it accepts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "runtime/net/Socket.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using runtime::Socket;
using testing_support::pollUntil;

// A listening socket on 127.0.0.1 at a free port.
struct Listener {
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
    ::listen(fd, 4);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~Listener() {
    if (peer >= 0) ::close(peer);
    if (fd >= 0) ::close(fd);
  }
  int fd = -1, peer = -1;
  std::uint16_t port = 0;
};

TEST(Socket, ExchangesBytesAndReportsThePeersEnd) {
  Listener listener;
  auto socket = Socket::open("127.0.0.1", listener.port);
  bool connected = false;
  std::string got;
  std::string closedWhy = "open";
  socket->onConnect = [&] { connected = true; };
  socket->onData = [&](std::string_view bytes) { got.append(bytes); };
  socket->onClose = [&](const std::string& why) { closedWhy = why; };
  EXPECT_TRUE(socket->send("ping"));  // queued until connected
  EXPECT_FALSE(connected);            // nothing reported inside the call

  ASSERT_TRUE(pollUntil([&] { return connected; }));
  listener.peer = ::accept(listener.fd, nullptr, nullptr);
  ASSERT_GE(listener.peer, 0);
  std::string heard;
  ASSERT_TRUE(pollUntil([&] {
    char buffer[8];
    const ssize_t n = ::recv(listener.peer, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) heard.append(buffer, static_cast<std::size_t>(n));
    return heard.size() >= 4;
  }));
  EXPECT_EQ(heard, "ping");

  ASSERT_EQ(::send(listener.peer, "pong", 4, 0), 4);
  ASSERT_TRUE(pollUntil([&] { return got == "pong"; }));
  ::close(listener.peer);
  listener.peer = -1;
  ASSERT_TRUE(pollUntil([&] { return closedWhy != "open"; }));
  EXPECT_EQ(closedWhy, "");
  EXPECT_TRUE(socket->closed());
  EXPECT_FALSE(socket->send("late"));
}

TEST(Socket, ARefusedConnectionIsReportedAsAnError) {
  std::uint16_t port = 0;
  {
    Listener gone;
    port = gone.port;
  }
  auto socket = Socket::open("127.0.0.1", port);
  std::string why;
  bool connected = false;
  socket->onConnect = [&] { connected = true; };
  socket->onClose = [&](const std::string& text) { why = text; };
  ASSERT_TRUE(pollUntil([&] { return !why.empty(); }));
  EXPECT_FALSE(connected);
}

TEST(Socket, TooManyBytesWaitingCloseItFromTheNextStep) {
  Listener listener;  // never accepts, so nothing drains
  auto socket = Socket::open("127.0.0.1", listener.port);
  std::string why;
  socket->onClose = [&](const std::string& text) { why = text; };
  EXPECT_TRUE(socket->send(std::string(Socket::MAX_QUEUED_BYTES, 'x')));
  EXPECT_FALSE(socket->send("one more"));
  EXPECT_TRUE(why.empty());  // not from inside the call
  ASSERT_TRUE(pollUntil([&] { return !why.empty(); }));
  EXPECT_EQ(why, "too many bytes waiting to be sent");
}

TEST(Socket, SplitsHostAndPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    std::uint16_t port;
  };
  for (const Case& c :
       {Case{"127.0.0.1:8184", true, "127.0.0.1", 8184}, Case{"[::1]:9", true, "::1", 9},
        Case{"rooms.example:443", true, "rooms.example", 443}, Case{"host", false, "", 0},
        Case{":80", false, "", 0}, Case{"host:0", false, "", 0}, Case{"host:65536", false, "", 0},
        Case{"host:8x", false, "", 0}, Case{"ho st:80", false, "", 0},
        Case{"user@host:80", false, "", 0}}) {
    std::string host;
    std::uint16_t port = 0;
    EXPECT_EQ(Socket::splitAddress(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}

}  // namespace
