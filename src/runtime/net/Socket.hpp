#pragma once
// A TCP client socket moved along by the network step of the tick (a poll hook of Network):
// connecting, sending and receiving never block and no thread is started. Every report
// (connected, bytes, closed) arrives from that step, never from inside a call.
//
// Host names go through the system resolver (which may wait for it); numeric addresses never
// wait. Connecting is bounded by Network::connectTimeoutMs(); bytes waiting to be sent are
// bounded by MAX_QUEUED_BYTES (more closes the socket with an error).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/net/Network.hpp"

namespace runtime {

class Socket : public std::enable_shared_from_this<Socket> {
 public:
  using Ptr = std::shared_ptr<Socket>;

  static constexpr std::size_t MAX_QUEUED_BYTES = 1u << 20;
  // Bytes read in one network step at most, so a flooding peer cannot stall the tick.
  static constexpr std::size_t MAX_READ_PER_STEP = 256u << 10;

  // Splits "host:port" (or "[v6]:port"); false unless the port is 1 to 65535 and the host is
  // non-empty without blanks or control characters.
  [[nodiscard]] static bool splitAddress(const std::string& address, std::string& host,
                                         std::uint16_t& port);

  // Starts connecting; the outcome arrives as onConnect or onClose.
  static Ptr open(const std::string& host, std::uint16_t port);
  ~Socket();

  // Queued until connected; false when closed.
  [[nodiscard]] bool send(std::string_view bytes);
  // Closes without a report.
  void close();
  bool connected() const { return state_ == State::Connected; }
  bool closed() const { return state_ == State::Closed; }

  std::function<void()> onConnect;
  std::function<void(std::string_view bytes)> onData;
  // Why the socket closed: "" when the peer ended the connection in order.
  std::function<void(const std::string& why)> onClose;

  // Sockets open (tests).
  static std::size_t openCount();

  Socket(const std::string& host, std::uint16_t port);

 private:
  enum class State { Connecting, Connected, Closed };
  void step();
  bool flush();
  void fail(const std::string& why);

  int fd_ = -1;
  State state_ = State::Connecting;
  std::string pendingError_;
  std::string outgoing_;
  double deadline_ = 0;
  Network::HookId hook_ = 0;
};

}  // namespace runtime
