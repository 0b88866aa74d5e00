#pragma once
// Helpers shared by the network tests: a bounded poll loop and a record of a loader's events.
#include <chrono>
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

}  // namespace testing_support
