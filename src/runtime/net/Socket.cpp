/*
 * Runs one outgoing TCP connection without blocking on its reads and writes, moved along by a poll
 * hook. The constructor looks up the host and starts connecting, send() queues bytes, and step()
 * does the rest: it finishes the connection, writes the queue and hands over what arrived. Errors
 * found in the constructor or in send() wait in pendingError_ until the next step, so the owner
 * has time to set its callbacks and gets no report from inside its own call.
 */
#include "runtime/net/Socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace runtime {

namespace {

// Counts objects from constructor to destructor, so a closed Socket that somebody still holds is
// included.
std::size_t& openSockets() {
  static std::size_t count = 0;
  return count;
}

double nowMs() {
  using namespace std::chrono;
  return static_cast<double>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string errorText(int code) { return std::strerror(code); }

}  // namespace

bool Socket::splitAddress(const std::string& address, std::string& host, std::uint16_t& port) {
  // Searching from the end keeps the colons of an IPv6 host out of the split: "[::1]:843" gives
  // "::1" and 843.
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string name = address.substr(0, colon);
  const std::string digits = address.substr(colon + 1);
  if (name.size() > 2 && name.front() == '[' && name.back() == ']')
    name = name.substr(1, name.size() - 2);
  // At most five digits keeps the value at 99999 or below, so the sum cannot overflow before the
  // range check.
  if (name.empty() || name.size() > 253 || digits.empty() || digits.size() > 5) return false;
  for (const char c : name) {
    // Without the cast, bytes above 0x7f would be negative where char is signed and be refused as
    // control characters.
    if (static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@' || c == '\x7f') return false;
  }
  unsigned value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > 65535) return false;
  host = name;
  port = static_cast<std::uint16_t>(value);
  return true;
}

Socket::Ptr Socket::open(const std::string& host, std::uint16_t port) {
  auto socket = std::make_shared<Socket>(host, port);
  std::weak_ptr<Socket> weak = socket;
  socket->hook_ = Network::addPollHook([weak] {
    if (auto self = weak.lock()) self->step();
  });
  return socket;
}

Socket::Socket(const std::string& host, std::uint16_t port) {
  ++openSockets();
  // Set before the lookup, so the time the lookup takes counts against the connect time-out.
  deadline_ = nowMs() + Network::connectTimeoutMs();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    pendingError_ = std::string("cannot resolve the host: ") + gai_strerror(rc);
    return;
  }
  fd_ = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                 found->ai_protocol);
  if (fd_ < 0 || (::connect(fd_, found->ai_addr, found->ai_addrlen) != 0 && errno != EINPROGRESS)) {
    // EINPROGRESS is the normal result of a non-blocking connect. Other errors become text now,
    // before later calls can change errno.
    pendingError_ = errorText(errno);
  }
  freeaddrinfo(found);
  if (fd_ >= 0) {
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
}

Socket::~Socket() {
  close();
  --openSockets();
}

std::size_t Socket::openCount() { return openSockets(); }

bool Socket::send(std::string_view bytes) {
  if (state_ == State::Closed || !pendingError_.empty()) return false;
  // A refused call queues none of its bytes, and it also ends the connection at the next step.
  if (outgoing_.size() + bytes.size() > MAX_QUEUED_BYTES) {
    pendingError_ = "too many bytes waiting to be sent";  // reported from the next step
    return false;
  }
  outgoing_.append(bytes);
  return true;
}

void Socket::close() {
  state_ = State::Closed;
  if (hook_) Network::removePollHook(hook_);
  hook_ = 0;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  outgoing_.clear();
}

void Socket::fail(const std::string& why) {
  if (state_ == State::Closed) return;
  // Closing first means onClose sees a closed socket and a nested close() or fail() does no harm.
  // `why` may refer to pendingError_, so close() must leave that text alone.
  close();
  if (onClose) onClose(why);
}

bool Socket::flush() {
  while (!outgoing_.empty()) {
    const ssize_t sent = ::send(fd_, outgoing_.data(), outgoing_.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      // The unsent rest stays queued for a later flush; true means the socket is still open, not
      // that the queue is empty.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return true;
      fail(errorText(errno));
      return false;
    }
    outgoing_.erase(0, static_cast<std::size_t>(sent));
  }
  return true;
}

void Socket::step() {
  if (state_ == State::Closed) return;
  auto self = shared_from_this();  // a report may drop the owner's reference
  if (!pendingError_.empty()) {
    fail(pendingError_);
    return;
  }
  if (state_ == State::Connecting) {
    pollfd p{fd_, POLLOUT, 0};
    // A zero time-out asks without waiting. Writable means the attempt is over, well or badly, and
    // SO_ERROR below tells which.
    if (::poll(&p, 1, 0) <= 0) {
      if (nowMs() > deadline_) fail("the connection timed out");
      return;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
      fail(errorText(error));
      return;
    }
    state_ = State::Connected;
    if (onConnect) onConnect();
    // onConnect may have closed the socket, which leaves fd_ at -1.
    if (state_ != State::Connected) return;
  }
  if (!flush()) return;
  char buffer[16384];
  std::size_t total = 0;
  // The limit keeps a busy peer from holding up the main loop; the state is tested each round
  // because onData may close the socket.
  while (state_ == State::Connected && total < MAX_READ_PER_STEP) {
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
    if (got == 0) {
      // An empty reason marks an orderly end by the peer.
      fail("");
      return;
    }
    if (got < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
      fail(errorText(errno));
      return;
    }
    total += static_cast<std::size_t>(got);
    // The view points into the local buffer, so a receiver must copy what it wants to keep.
    if (onData) onData(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  // Sends replies queued by onData in this same step instead of a tick later.
  if (state_ == State::Connected) flush();
}

}  // namespace runtime
