/*
 * Takes one HTTP request on a loopback port and sends one page back, driven by poll hooks on the
 * main loop. Each step accepts waiting connections, reads them all and sorts them into dropped,
 * still incomplete and ended; the first step with an ended one closes the listener and picks the
 * outcome. Ended connections are moved out of the listener before it closes, and from then on
 * answer() owns their sockets. An answer that cannot leave at once goes to a list shared by all
 * listeners, with a hook and a deadline of its own.
 */
#include "runtime/net/LoopbackListener.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"

namespace runtime {
namespace {

std::size_t& openListeners() {
  static std::size_t count = 0;
  return count;
}

// Answers whose bytes did not all leave at once: sent on from a poll hook of their own, so an
// answer still goes out when its listener is gone.
struct Leaving {
  int fd;
  std::string bytes;
  double deadlineMs;
};

std::vector<Leaving>& leaving() {
  static std::vector<Leaving> list;
  return list;
}

Network::HookId& leavingHook() {
  static Network::HookId id = 0;
  return id;
}

// Sends what it can; true when nothing is left to send (all sent, or the peer is gone).
bool sendSome(int fd, std::string& bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; without it the SIGPIPE
    // signal would by default end the program.
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      // A full send buffer gives false, so the caller keeps the rest for later; any other error
      // gives true, as waiting would not help.
      return errno != EAGAIN && errno != EWOULDBLOCK;
    }
    bytes.erase(0, static_cast<std::size_t>(sent));
  }
  return true;
}

void finishSocket(int fd) {
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

void stepLeaving() {
  const double now = programClock().nowMs();
  std::erase_if(leaving(), [now](Leaving& answer) {
    // An answer stays in the list while bytes remain and its deadline has not passed; after that
    // the socket is closed with the rest unsent.
    if (!sendSome(answer.fd, answer.bytes) && now <= answer.deadlineMs) return false;
    finishSocket(answer.fd);
    return true;
  });
  if (leaving().empty() && leavingHook() != 0) {
    Network::removePollHook(leavingHook());
    // Zero marks the hook as absent, so the next answer that has to wait registers it again.
    leavingHook() = 0;
  }
}

const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    default:
      return "Error";
  }
}

// Sends the response and closes the connection, now or from the poll hook.
void answer(int fd, const LoopbackListener::Response& response) {
  std::string bytes = "HTTP/1.1 " + std::to_string(response.status) + " " +
                      reason(response.status) +
                      "\r\nContent-Type: text/html; charset=utf-8\r\n"
                      "Content-Length: " +
                      std::to_string(response.html.size()) +
                      "\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
                      "Connection: close\r\n\r\n" +
                      response.html;
  if (sendSome(fd, bytes)) {
    finishSocket(fd);
    return;
  }
  leaving().push_back(
      {fd, std::move(bytes), programClock().nowMs() + LoopbackListener::ANSWER_TIMEOUT_MS});
  if (leavingHook() == 0) leavingHook() = Network::addPollHook(stepLeaving);
}

// Whole seconds are written as such: 30000 gives "30 s", 1500 gives "1500 ms". A fraction of a
// millisecond is cut off.
std::string durationText(double ms) {
  const auto whole = static_cast<long long>(ms);
  if (whole % 1000 == 0) return std::to_string(whole / 1000) + " s";
  return std::to_string(whole) + " ms";
}

}  // namespace

bool LoopbackListener::isLoopbackPeer(const sockaddr* address, socklen_t length) {
  if (!address) return false;
  if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return true;
    // A mapped IPv4 address fills the last four of the sixteen bytes, so byte 12 is its first
    // octet.
    return IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr) && v6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

LoopbackListener::Ptr LoopbackListener::open(double timeoutMs, std::string& why) {
  auto listener = std::make_shared<LoopbackListener>();
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why = std::string("cannot make a socket: ") + std::strerror(errno);
    return nullptr;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // the system's choice
  socklen_t length = sizeof address;
  // Port 0 lets the system choose, so getsockname has to read the address back before the port is
  // known.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, static_cast<int>(MAX_CONNECTIONS)) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // The text is made before the socket is closed, because close may change errno.
    why = std::string("cannot listen on the loopback address: ") + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // The count rises together with setting fd_, and close() lowers it only for a valid fd_, so an
  // early return above or a second close() leaves it balanced.
  ++openListeners();
  listener->fd_ = fd;
  listener->port_ = ntohs(address.sin_port);
  listener->timeoutMs_ = timeoutMs;
  listener->deadlineMs_ = programClock().nowMs() + timeoutMs;
  // The hook holds a weak reference; a strong one would keep the listener alive for as long as the
  // hook is registered, and the destructor that removes it would not run.
  std::weak_ptr<LoopbackListener> weak = listener;
  listener->hook_ = Network::addPollHook([weak] {
    if (auto self = weak.lock()) self->step();
  });
  return listener;
}

LoopbackListener::~LoopbackListener() { close(); }

std::size_t LoopbackListener::openCount() { return openListeners(); }

std::size_t LoopbackListener::answersLeaving() { return leaving().size(); }

void LoopbackListener::dropConnections() {
  for (const Connection& c : connections_) ::close(c.fd);
  connections_.clear();
}

void LoopbackListener::close() {
  if (hook_) Network::removePollHook(hook_);
  hook_ = 0;
  dropConnections();
  if (fd_ >= 0) {
    ::close(fd_);
    --openListeners();
  }
  fd_ = -1;
}

void LoopbackListener::fail(Ending ending, const std::string& why) {
  close();
  onRequest = nullptr;
  // The callback is moved out before it runs, so it reports at most once and stays alive even if
  // the report assigns a new onFailure.
  if (auto report = std::move(onFailure)) report(ending, why);
}

void LoopbackListener::accept() {
  while (fd_ >= 0) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd =
        ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // nothing waiting (or a passing error; the next step tries again)
    }
    if (!isLoopbackPeer(reinterpret_cast<sockaddr*>(&peer), length)) {
      trace("LoopbackListener: refused a connection from outside this machine");
      ::close(fd);
      continue;
    }
    // Connections over the limit are still accepted and then closed, so they do not linger in the
    // system's queue.
    if (connections_.size() >= MAX_CONNECTIONS) {
      ::close(fd);
      continue;
    }
    Connection c;
    c.fd = fd;
    c.deadlineMs = programClock().nowMs() + CONNECTION_TIMEOUT_MS;
    connections_.push_back(std::move(c));
  }
}

bool LoopbackListener::read(Connection& c) {
  char buffer[4096];
  bool open = true;
  while (c.received.size() < MAX_REQUEST_BYTES) {
    // Caps the total at MAX_REQUEST_BYTES: with 6000 of 8192 bytes held, at most 2192 more are
    // read. A buffer that fills up without a blank line is then judged Malformed, so an oversized
    // request ends here too.
    const std::size_t room = std::min(sizeof buffer, MAX_REQUEST_BYTES - c.received.size());
    const ssize_t got = ::recv(c.fd, buffer, room, 0);
    if (got == 0) {
      open = false;  // a request sent whole before the peer's end still counts
      break;
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    c.received.append(buffer, static_cast<std::size_t>(got));
  }
  c.status = HttpRequestHead::parse(c.received, c.head, MAX_REQUEST_BYTES);
  // After the peer's end, an incomplete request can no longer be finished and counts as gone; a
  // complete or malformed one is kept for step() to answer.
  return open || c.status != HttpRequestHead::Status::Incomplete;
}

void LoopbackListener::step() {
  if (fd_ < 0) return;
  auto self = shared_from_this();  // a report may drop the owner's reference
  const double now = programClock().nowMs();
  // The overall time-out comes before any reading, so a request that arrives after the deadline is
  // not looked at.
  if (now > deadlineMs_) {
    fail(Ending::TimedOut, "no answer came within " + durationText(timeoutMs_));
    return;
  }
  accept();
  std::vector<Connection> ended;
  std::erase_if(connections_, [&](Connection& c) {
    // Reading comes before the connection's deadline is checked, so a request completed late but
    // found in this step still counts.
    if (!read(c) || (c.status == HttpRequestHead::Status::Incomplete && now > c.deadlineMs)) {
      ::close(c.fd);  // gone, or idle too long: a spare connection, not an answer
      return true;
    }
    if (c.status == HttpRequestHead::Status::Incomplete) return false;
    ended.push_back(std::move(c));
    return true;
  });
  if (ended.empty()) return;
  // Closes the port and the unfinished connections before any callback runs; the sockets in
  // `ended` are no longer in connections_ and stay open for their answers.
  close();
  if (ended.size() == 1 && ended.front().status == HttpRequestHead::Status::Complete) {
    Connection& c = ended.front();
    // Both callbacks are released here, so whatever they captured is not held by a finished
    // listener.
    const auto handler = std::move(onRequest);
    onFailure = nullptr;
    answer(c.fd, handler ? handler(c.head) : Response{404, failurePage});
    return;
  }
  for (const Connection& c : ended) answer(c.fd, {400, failurePage});
  // The number decides before the shape: two malformed requests in one step are reported as
  // SeveralRequests.
  if (ended.size() > 1) {
    fail(Ending::SeveralRequests, "more than one request came");
  } else {
    fail(Ending::Malformed, "a malformed request came");
  }
}

}  // namespace runtime
