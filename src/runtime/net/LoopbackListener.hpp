#pragma once
// A listener on the loopback address for one HTTP request, as a browser sends it back to a
// program on the same machine (a sign-in page's redirect). It listens on 127.0.0.1 at a port the
// system chooses, is moved along by the network step of the tick (non-blocking sockets, no
// thread), and ends after one answer:
//
// - the first complete request goes to onRequest, whose response is sent back; the listener then
//   closes (a later connection is refused by the system);
// - two requests complete in the same step, a malformed or oversized request, or no request
//   before the time-out: every request in hand gets `failurePage` (status 400), the listener
//   closes and onFailure says why.
//
// A connection from any address but loopback is closed at once. A connection that sends nothing
// complete within CONNECTION_TIMEOUT_MS is dropped without ending the listener (browsers open
// spare connections), and at most MAX_CONNECTIONS are held at a time. Times are on the program
// clock. Every report arrives from the network step, never from inside a call.
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/net/HttpRequestHead.hpp"
#include "runtime/net/Network.hpp"

namespace runtime {

class LoopbackListener : public std::enable_shared_from_this<LoopbackListener> {
 public:
  using Ptr = std::shared_ptr<LoopbackListener>;

  struct Response {
    int status = 200;
    std::string html;
  };

  static constexpr std::size_t MAX_REQUEST_BYTES = HttpRequestHead::DEFAULT_MAX_BYTES;
  static constexpr std::size_t MAX_CONNECTIONS = 8;
  static constexpr double CONNECTION_TIMEOUT_MS = 10000;
  // How long an answer may take to leave after the listener closed.
  static constexpr double ANSWER_TIMEOUT_MS = 2000;

  // Whether a peer address is on this machine's loopback (127.0.0.0/8, ::1, or 127.x mapped
  // into IPv6).
  static bool isLoopbackPeer(const sockaddr* address, socklen_t length);

  // Listens for at most `timeoutMs`; nullptr, and the reason in `why`, when no socket could be
  // made.
  static Ptr open(double timeoutMs, std::string& why);
  ~LoopbackListener();

  std::uint16_t port() const { return port_; }
  bool listening() const { return fd_ >= 0; }
  // Closes without a report.
  void close();

  // How a listener ended without an answer.
  enum class Ending { TimedOut, SeveralRequests, Malformed };

  std::function<Response(const HttpRequestHead& request)> onRequest;
  std::function<void(Ending ending, const std::string& why)> onFailure;
  std::string failurePage = "<p>The request was not understood.</p>";

  // Listeners open and answers still leaving (tests).
  static std::size_t openCount();
  static std::size_t answersLeaving();

  LoopbackListener() = default;

 private:
  struct Connection {
    int fd = -1;
    std::string received;
    double deadlineMs = 0;
    HttpRequestHead head;
    HttpRequestHead::Status status = HttpRequestHead::Status::Incomplete;
  };

  void step();
  void accept();
  // Reads what the connection has; false when it is gone (closed by the peer, or an error).
  bool read(Connection& connection);
  void fail(Ending ending, const std::string& why);
  void dropConnections();

  int fd_ = -1;
  std::uint16_t port_ = 0;
  double deadlineMs_ = 0;
  double timeoutMs_ = 0;
  std::vector<Connection> connections_;
  Network::HookId hook_ = 0;
};

}  // namespace runtime
