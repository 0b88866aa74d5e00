#pragma once
// Loads one address at a time as text, bytes or URL variables.
//
// load() only starts the transfer; everything it reports arrives as events from Network::poll()
// (the main loop's tick), never from inside load(): OPEN, then PROGRESS as bytes arrive, then
// HTTP_STATUS (when a server answered) and exactly one of COMPLETE, IO_ERROR or SECURITY_ERROR.
// A 4xx/5xx reply gives HTTP_STATUS then IO_ERROR. A successful reply without a body still
// completes, with emptyReply() true. TLS certificate and handshake failures, redirects to a
// scheme the load may not follow, and addresses of other schemes or outside the asset folder,
// give SECURITY_ERROR; a reply that is not HTTP (no status line) is an IO_ERROR.
//
// A listener may close or reload the loader, or destroy it, from inside any of its events.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "runtime/core/EventDispatcher.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoaderDataFormat.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/net/URLVariables.hpp"

namespace runtime {

class URLLoader : public EventDispatcher {
 public:
  // The errorID of the IO_ERROR that ends a reply past Network::maxReplyBytes().
  static constexpr int ERROR_REPLY_TOO_LARGE = 1;

  URLLoader();
  // Starts loading at once.
  explicit URLLoader(const URLRequest& request);
  ~URLLoader() override;

  // TEXT, BINARY or VARIABLES; read when the reply completes.
  std::string dataFormat = URLLoaderDataFormat::TEXT;

  // Starts a load; a load under way is closed first (it reports nothing more).
  void load(const URLRequest& request);
  // Stops the load under way, if any; it reports nothing more.
  void close();
  bool loading() const { return transfer_ != nullptr; }

  // The main loop's network step (same as Network::poll()).
  static void poll() { Network::poll(); }

  // The last reply's body: as text, as bytes, and (VARIABLES format) decoded.
  const std::string& text() const { return body_; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(body_.data()), body_.size()};
  }
  const URLVariables& variables() const { return variables_; }
  // A successful reply that had no body.
  bool emptyReply() const { return emptyReply_; }
  // The last HTTP status received (0 before any, and for files).
  int status() const { return status_; }
  // The last PROGRESS report. Over HTTP both count bytes as sent, compressed when the reply is:
  // loaded what came so far, total the length the server stated (0 when it stated none), never
  // below loaded. A reply that completes reports loaded == total (the bytes received) before
  // its HTTP_STATUS, so loaded x 100 / total ends at exactly 100. text() is the decoded body.
  double bytesLoaded() const { return bytesLoaded_; }
  double bytesTotal() const { return bytesTotal_; }

 private:
  friend class Network;
  struct Transfer;

  // Called by Network::poll.
  void deliver();
  void markDone(int curlCode);
  void releaseTransfer();
  void deliverFile();
  void deliverHttp();
  // Ends the load with an error event (after HTTP_STATUS when a status is given).
  // `text` by value: callers pass texts of the transfer, which fail releases.
  void fail(const char* type, std::string text, int httpStatus = 0, int errorID = 0);
  void succeed(int httpStatus, bool isHead);
  // The reply's HTTP status event (when there is a status); false when a listener destroyed the
  // loader or started another load, and the caller must then stop.
  bool dispatchStatus(int httpStatus);
  // Stores and dispatches a PROGRESS report; false as dispatchStatus().
  bool reportProgress(double loaded, double total);

  std::unique_ptr<Transfer> transfer_;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
  std::uint64_t generation_ = 0;

  std::string body_;
  URLVariables variables_;
  bool emptyReply_ = false;
  int status_ = 0;
  double bytesLoaded_ = 0;
  double bytesTotal_ = 0;
};

}  // namespace runtime
