#pragma once
// A test HTTP server on 127.0.0.1 at a free port, serving from its own thread until destroyed.
// Register routes on `http` before start().
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

// The resolver's old compatibility names come in with the HTTP library; STATUS would rename the
// status event's constant in whatever the test includes after this header.
#ifdef STATUS
#undef STATUS
#endif

namespace testing_support {

class LoopbackServer {
 public:
  // One request per connection, so stop() never waits for an idle keep-alive connection.
  LoopbackServer() { http.set_keep_alive_max_count(1); }
  ~LoopbackServer() { stop(); }

  // Binds and starts serving; false when that failed (the test then fails on its own checks).
  bool start() {
    port_ = http.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { http.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!http.is_running() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return http.is_running();
  }

  void stop() {
    release();
    if (thread_.joinable()) {
      http.stop();
      thread_.join();
    }
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Handlers that must hang call hold(); release() (and stop()) lets them go, at most after 10 s.
  void hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    released_cv_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
  }
  void release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    released_cv_.notify_all();
  }

  // Serves `body` at `path` with `status`, counting the requests of each path.
  void serve(const std::string& path, const std::string& body, int status = 200,
             const std::string& type = "text/plain") {
    http.Get(path, [this, body, status, type](const httplib::Request& req, httplib::Response& res) {
      count(req.path);
      res.status = status;
      res.set_content(body, type);
    });
  }
  // Counts a request of `path` (for handlers registered on `http` directly).
  void count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[path];
  }
  int requestsOf(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_[path];
  }

  httplib::Server http;

 private:
  std::map<std::string, int> requests_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_cv_;
  bool released_ = false;
};

}  // namespace testing_support
