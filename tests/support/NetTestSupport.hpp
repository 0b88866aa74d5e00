#pragma once
// Helpers shared by the network tests: a bounded poll loop, a record of a loader's events, and a
// plain client connection to a loopback port.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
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

}  // namespace testing_support
