#pragma once
// Opens web pages in the system browser. Only http and https addresses are let through (see
// Browser); the opener does the launching and can be replaced, e.g. by a recording fake in tests.
#include <sys/types.h>

#include <string>
#include <vector>

namespace runtime {

class BrowserOpener {
 public:
  virtual ~BrowserOpener() = default;
  // Launches the browser for an address that Browser already checked. True when launched.
  virtual bool open(const std::string& url) = 0;
};

// Starts `xdg-open url` with posix_spawnp and an argument vector; no shell ever sees the address.
class SystemBrowserOpener : public BrowserOpener {
 public:
  explicit SystemBrowserOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
  ~SystemBrowserOpener() override;
  bool open(const std::string& url) override;
  // Collects the launchers that have ended; `block` waits for all of them.
  void reap(bool block = false);
  std::size_t runningChildren() const { return children_.size(); }

 private:
  std::string program_;
  std::vector<pid_t> children_;
};

// Remembers the addresses it was asked to open (for tests).
class RecordingBrowserOpener : public BrowserOpener {
 public:
  bool open(const std::string& url) override {
    opened.push_back(url);
    return succeed;
  }
  std::vector<std::string> opened;
  bool succeed = true;
};

}  // namespace runtime
