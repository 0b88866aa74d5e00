#pragma once
// Helpers shared by the network tests: a bounded poll loop, a record of a loader's events, a
// plain client connection to a loopback port and a loopback server of raw replies.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"

namespace testing_support {

// Polls the network (with a short sleep) until `done` holds or about `limitMs` of wall time
// passed; returns `done()`. `ticks` counts the polls made.
inline bool pollUntil(const std::function<bool()>& done, int limitMs = 5000, int* ticks = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    runtime::Network::poll();
    if (ticks) ++*ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// Every event of one loader, in order: "open", "progress", "httpStatus:200", "complete",
// "ioError", "securityError".
struct EventLog {
  std::vector<std::string> events;
  std::vector<std::string> errorTexts;

  void watch(runtime::URLLoader& loader) {
    using namespace runtime;
    for (const char* type : {Event::OPEN, ProgressEvent::PROGRESS, Event::COMPLETE}) {
      loader.addEventListener(type, [this](Event& e) { events.push_back(e.type()); });
    }
    loader.addEventListener(HTTPStatusEvent::HTTP_STATUS, [this](Event& e) {
      events.push_back("httpStatus:" + std::to_string(static_cast<HTTPStatusEvent&>(e).status));
    });
    for (const char* type : {ErrorEvent::IO_ERROR, ErrorEvent::SECURITY_ERROR}) {
      loader.addEventListener(type, [this](Event& e) {
        events.push_back(e.type());
        errorTexts.push_back(static_cast<ErrorEvent&>(e).text);
      });
    }
  }
  bool ended() const {
    return !events.empty() && (events.back() == "complete" || events.back() == "ioError" ||
                               events.back() == "securityError");
  }
  // The events without the progress reports.
  std::vector<std::string> milestones() const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e != "progress") out.push_back(e);
    }
    return out;
  }
};

// A blocking client connection to 127.0.0.1:port whose reads give up after `readLimitS`.
struct LoopbackClient {
  explicit LoopbackClient(std::uint16_t port, int readLimitS = 5) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval limit{readLimitS, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~LoopbackClient() { ::close(fd); }
  LoopbackClient(const LoopbackClient&) = delete;
  LoopbackClient& operator=(const LoopbackClient&) = delete;

  // True when every byte went out.
  bool send(const std::string& bytes) const {
    return connected && ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                            static_cast<ssize_t>(bytes.size());
  }
  // Everything up to the other side's end of the connection (or the read limit).
  std::string reply() const {
    std::string all;
    char buffer[1024];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
      all.append(buffer, static_cast<std::size_t>(n));
    return all;
  }

  int fd = -1;
  bool connected = false;
};

// A server on 127.0.0.1 that answers each request with the exact bytes given for its path
// (the target of the request line), then closes the connection: replies no HTTP library would
// send. It serves from its own thread until destroyed; every wait is bounded.
class RawReplyServer {
 public:
  explicit RawReplyServer(std::map<std::string, std::string> replies)
      : replies_(std::move(replies)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawReplyServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    ::close(fd_);
  }
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;

  // 0 when the server could not listen.
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) continue;
      timeval limit{2, 0};
      setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
      std::string head;
      char buffer[1024];
      ssize_t n;
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 8192 &&
             (n = ::recv(client, buffer, sizeof buffer, 0)) > 0)
        head.append(buffer, static_cast<std::size_t>(n));
      const std::size_t start = head.find(' ') + 1;
      const std::string target = head.substr(start, head.find(' ', start) - start);
      const auto reply = replies_.find(target);
      if (reply != replies_.end())
        (void)::send(client, reply->second.data(), reply->second.size(), MSG_NOSIGNAL);
      ::close(client);
    }
  }

  std::map<std::string, std::string> replies_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testing_support
