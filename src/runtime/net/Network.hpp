#pragma once
// The transfer engine behind URLLoader: one libcurl multi handle driven from the main loop.
// poll() is called once per tick; it moves every transfer along without blocking and delivers
// the replies as events. Nothing here starts a thread.
//
// Settings (timeouts, reply size limit, asset folder) apply to loads started after the change.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace runtime {

class URLLoader;

class Network {
 public:
  // Moves all transfers on and dispatches their events; then runs the poll hooks. A call made
  // from inside a listener during a poll does nothing.
  static void poll();

  // Addresses without a scheme are files below this folder (default: the working directory).
  static void setAssetFolder(std::filesystem::path folder);
  static const std::filesystem::path& assetFolder();

  static constexpr double kDefaultConnectTimeoutMs = 10000;
  static constexpr double kDefaultTotalTimeoutMs = 30000;
  static constexpr std::size_t kDefaultMaxReplyBytes = 32u << 20;
  // Time allowed to connect, and for the whole transfer (the latter on the program clock).
  static void setConnectTimeoutMs(double ms);
  static double connectTimeoutMs();
  static void setTotalTimeoutMs(double ms);
  static double totalTimeoutMs();
  // A reply larger than this is aborted and reported as an I/O error.
  static void setMaxReplyBytes(std::size_t bytes);
  static std::size_t maxReplyBytes();

  // A PEM file of the only certificates trusted for https (tests: a loopback server's own);
  // empty: the system's.
  static void setTrustedCertificatesForTests(std::filesystem::path pemFile);
  static const std::filesystem::path& trustedCertificates();

  // Loads under way (files included until their reply is delivered).
  static std::size_t activeLoads();

  // What may be written to the trace about an address: scheme, host, port and path; never the
  // query, fragment or user credentials.
  static std::string addressForLog(std::string_view url);
  // The lower-case scheme of an address ("http"), or "" when it has none (an asset file).
  static std::string schemeOf(std::string_view url);

  // Functions run at the end of every poll (reachability probes, analytics senders).
  using HookId = std::uint64_t;
  static HookId addPollHook(std::function<void()> fn);
  static void removePollHook(HookId id);

  // Closes every load and restores the default settings (tests).
  static void reset();

 private:
  friend class URLLoader;
  static void* multiHandle();
  static void attach(URLLoader* loader);
  static void detach(URLLoader* loader);
};

}  // namespace runtime
