/*
 * Runs a load in two halves: load() classifies the address and prepares a Transfer without
 * reporting anything, and deliver(), called from network polls, turns the Transfer's state into
 * events. Refusals found in load() are stored and take the same path as later failures, so
 * listeners see OPEN first in either case. For HTTP, curl's write callback fills the Transfer,
 * markDone() records the result and deliver() judges it; a file is read whole in one deliver(). A
 * listener may reload or destroy the loader, so code that continues after a dispatch first checks
 * the alive_ token and generation_.
 */
#include "runtime/net/URLLoader.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"

namespace runtime {
namespace {
// Chosen in load() and switched on by deliver(). REFUSED stands for a load that load() itself
// rejected and whose error still waits to be delivered.
enum class Kind { HTTP, FILE, REFUSED };

// The comparison is exact, so "get" in lower case is refused like an unknown word.
bool knownMethod(const std::string& m) {
  return m == URLRequestMethod::GET || m == URLRequestMethod::POST || m == URLRequestMethod::HEAD ||
         m == URLRequestMethod::PUT || m == URLRequestMethod::DELETE;
}

// Decides between SECURITY_ERROR and IO_ERROR for a failed transfer. CURLE_UNSUPPORTED_PROTOCOL is
// only a first answer here: deliverHttp() looks at the address reached and may turn it back into
// an IO_ERROR.
bool securityFailure(CURLcode c) {
  switch (c) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED:
    case CURLE_UNSUPPORTED_PROTOCOL:  // e.g. a redirect to another scheme
      return true;
    default:
      return false;
  }
}

// Either error is set or path is usable; security only picks the event type that goes with an
// error.
struct Resolved {
  std::filesystem::path path;
  std::string error;
  bool security = false;
};

// An asset address is a relative path below the asset folder: no absolute paths, no "..",
// and no symbolic link that leads out of the folder.
Resolved resolveAsset(std::string_view address) {
  namespace fs = std::filesystem;
  Resolved r;
  // A query is dropped before the checks, so "img/a.png?v=2" names the file "img/a.png".
  std::string_view rel = address.substr(0, address.find('?'));
  if (rel.empty()) {
    r.error = "empty address";
    return r;
  }
  // A NUL is refused here too, because file system calls would take the name to end at it.
  if (rel.front() == '/' || rel.find('\0') != std::string_view::npos) {
    r.error = "absolute path refused";
    r.security = true;
    return r;
  }
  // Compares whole segments, so "a/../b" is refused at its second segment while "a..b" passes.
  // After the last segment start becomes size + 1, which ends the loop.
  for (std::size_t start = 0; start <= rel.size();) {
    std::size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    if (rel.substr(start, end - start) == "..") {
      r.error = "path leaves the asset folder";
      r.security = true;
      return r;
    }
    start = end + 1;
  }
  std::error_code ec;
  // Both sides are canonicalized, with symbolic links resolved, because the comparison below only
  // means something between two fully resolved paths.
  fs::path base = fs::weakly_canonical(Network::assetFolder(), ec);
  if (ec) {
    r.error = "asset folder unavailable";
    return r;
  }
  // The weak form accepts a path whose tail does not exist, so a missing file normally gets past
  // this point and is reported by deliverFile().
  fs::path full = fs::weakly_canonical(base / fs::path(std::string(rel)), ec);
  if (ec) {
    r.error = "file not found";
    return r;
  }
  // The whole base must be a prefix of the full path, compared component by component: with base
  // /app/assets, a link leading to /app/assets2/x stops at "assets2" and is refused, which a
  // comparison of plain characters would let through.
  auto [b, f] = std::mismatch(base.begin(), base.end(), full.begin(), full.end());
  if (b != base.end()) {
    r.error = "path leaves the asset folder";
    r.security = true;
    return r;
  }
  r.path = std::move(full);
  return r;
}
}  // namespace

// Everything that belongs to one load. It stays at one heap address from load() to release,
// because curl holds raw pointers to it and to errbuf.
struct URLLoader::Transfer {
  Kind kind = Kind::HTTP;
  std::string logAddress;
  std::string relative;               // FILE: the address
  const char* refusedType = nullptr;  // REFUSED: why
  std::string refusedText;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  std::string received;
  std::size_t limit = 0;
  bool tooLarge = false;
  bool head = false;
  bool secure = false;  // started as https: only https may follow
  bool openSent = false;
  bool done = false;
  CURLcode result = CURLE_OK;
  double startMs = 0;
  double totalTimeoutMs = 0;
  std::size_t reported = 0;

  ~Transfer() {
    // The handle has to leave the multi handle before it is cleaned up, and the header list is
    // freed last because curl uses the list without copying it.
    if (easy) {
      curl_multi_remove_handle(static_cast<CURLM*>(Network::multiHandle()), easy);
      curl_easy_cleanup(easy);
    }
    if (headers) curl_slist_free_all(headers);
  }
};

URLLoader::URLLoader() = default;

// Events come only from a later poll, so listeners added right after construction still receive
// OPEN.
URLLoader::URLLoader(const URLRequest& request) { load(request); }

URLLoader::~URLLoader() {
  // Expires the weak pointers held by any dispatch still on the stack, which then return without
  // touching the destroyed members.
  alive_.reset();
  releaseTransfer();
}

void URLLoader::releaseTransfer() {
  if (!transfer_) return;
  Network::detach(this);
  transfer_.reset();
}

// The generation moves on even when no transfer is left. A close() from an HTTP_STATUS listener
// finds the transfer already released, yet still keeps the final event from being sent.
void URLLoader::close() {
  releaseTransfer();
  ++generation_;
}

void URLLoader::load(const URLRequest& request) {
  close();
  body_.clear();
  variables_.clear();
  emptyReply_ = false;
  status_ = 0;
  bytesLoaded_ = bytesTotal_ = 0;

  auto t = std::make_unique<Transfer>();
  t->limit = Network::maxReplyBytes();
  t->startMs = programClock().nowMs();
  t->totalTimeoutMs = Network::totalTimeoutMs();
  t->head = request.method == URLRequestMethod::HEAD;

  const std::string url = request.effectiveUrl();
  const std::string scheme = Network::schemeOf(url);
  t->logAddress = url.empty() ? "<empty address>" : Network::addressForLog(url);

  // Only notes the refusal; deliver() hands the type and text to fail() after OPEN.
  auto refuse = [&](const char* type, std::string text) {
    t->kind = Kind::REFUSED;
    t->refusedType = type;
    t->refusedText = std::move(text);
  };
  // contentType is checked like any other header value, since a line break in it would start a
  // header line of its own.
  bool headersOk = URLRequestHeader{"Content-Type", request.contentType}.valid();
  for (const auto& h : request.requestHeaders) headersOk = headersOk && h.valid();

  if (scheme.empty()) {
    t->kind = Kind::FILE;
    t->relative = url;
  } else if (scheme != "http" && scheme != "https") {
    refuse(ErrorEvent::SECURITY_ERROR, "unsupported scheme " + scheme);
  } else if (!knownMethod(request.method)) {
    refuse(ErrorEvent::IO_ERROR, "unsupported method");
  } else if (!headersOk) {
    refuse(ErrorEvent::IO_ERROR, "invalid request header");
  } else {
    CURL* e = curl_easy_init();
    t->easy = e;
    if (!e) {
      refuse(ErrorEvent::IO_ERROR, "could not start the transfer");
    } else {
      curl_write_callback onWrite = [](char* data, std::size_t size, std::size_t count,
                                       void* user) -> std::size_t {
        auto* tr = static_cast<Transfer*>(user);
        const std::size_t n = size * count;
        // The limit counts decoded bytes: with a limit of 10 and 8 bytes held, a piece of 2 is
        // kept and a piece of 3 aborts. tooLarge lets deliverHttp() tell this abort from other
        // write errors.
        if (tr->received.size() + n > tr->limit) {
          tr->tooLarge = true;
          return 0;  // aborts the transfer
        }
        tr->received.append(data, n);
        return n;
      };
      bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
      // Ties the handle back to this loader, so the handle must not outlive it; the destructor
      // sees to that through releaseTransfer().
      curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(this));
      // Keeps curl from using signals for its timeouts, which would affect the whole process.
      curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onWrite);
      curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
      curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
      curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
      // An https address may not be redirected to plain http: that would give the reply, and
      // what the request sends, to anyone on the way.
      t->secure = scheme == "https";
      curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, t->secure ? "https" : "http,https");
      if (!Network::trustedCertificates().empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, Network::trustedCertificates().c_str());
      curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
      curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS,
                       static_cast<long>(Network::connectTimeoutMs()));
      // Backstop in wall time; the program-clock limit is checked in deliverHttp().
      curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(t->totalTimeoutMs));
      // Stops early when the server states a size past the limit; the check in onWrite covers
      // replies that state none or grow when decoded.
      curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->limit));
      curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");

      // DELETE carries a body only when there is data, whereas POST and PUT without data send an
      // empty one.
      const bool withBody =
          request.sendsBody() && (request.hasData() || request.method != URLRequestMethod::DELETE);
      if (withBody) {
        t->headers =
            curl_slist_append(t->headers, ("Content-Type: " + request.contentType).c_str());
        // A header name with nothing after the colon removes curl's own "Expect: 100-continue",
        // which could hold the body back while waiting for the server.
        t->headers = curl_slist_append(t->headers, "Expect:");
      }
      for (const auto& h : request.requestHeaders) {
        t->headers = curl_slist_append(t->headers, (h.name + ": " + h.value).c_str());
      }
      if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

      if (t->head) {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
      } else if (request.method == URLRequestMethod::POST) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
      } else if (request.method != URLRequestMethod::GET) {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
      }
      if (withBody) {
        const std::string body = request.encodedData();
        // The size must be set before the copy, or curl would measure the body as a C string and
        // cut it at the first NUL. Copying is needed because body ends with this block.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str());
      }
      if (!ok) {
        refuse(ErrorEvent::IO_ERROR, "malformed address");
      } else if (curl_multi_add_handle(static_cast<CURLM*>(Network::multiHandle()), e) !=
                 CURLM_OK) {
        refuse(ErrorEvent::IO_ERROR, "could not start the transfer");
      }
      // This handle never joined the multi handle, so it is cleaned up here and cleared to keep
      // ~Transfer() from removing it. The header list is still freed there.
      if (t->kind == Kind::REFUSED) {
        curl_easy_cleanup(e);
        t->easy = nullptr;
      }
    }
  }
  transfer_ = std::move(t);
  Network::attach(this);
}

// Records the result without dispatching anything; the events follow from deliver(). The code is
// passed as an int so that the header needs no curl types.
void URLLoader::markDone(int curlCode) {
  if (!transfer_) return;
  transfer_->done = true;
  transfer_->result = static_cast<CURLcode>(curlCode);
}

// Sends OPEN on the first call, then continues by kind in the same call. An HTTP load comes
// through here repeatedly until it is done, while the other kinds end at once.
void URLLoader::deliver() {
  if (!transfer_) return;
  std::weak_ptr<char> alive = alive_;
  const std::uint64_t gen = generation_;
  if (!transfer_->openSent) {
    transfer_->openSent = true;
    Event open(Event::OPEN);
    dispatchEvent(open);
    if (alive.expired() || gen != generation_ || !transfer_) return;
  }
  switch (transfer_->kind) {
    case Kind::REFUSED:
      fail(transfer_->refusedType, transfer_->refusedText);
      return;
    case Kind::FILE:
      deliverFile();
      return;
    case Kind::HTTP:
      deliverHttp();
      return;
  }
}

void URLLoader::deliverFile() {
  Transfer& t = *transfer_;
  Resolved r = resolveAsset(t.relative);
  if (!r.error.empty()) {
    fail(r.security ? ErrorEvent::SECURITY_ERROR : ErrorEvent::IO_ERROR, r.error);
    return;
  }
  std::error_code ec;
  const auto st = std::filesystem::status(r.path, ec);
  if (ec || !std::filesystem::exists(st)) {
    fail(ErrorEvent::IO_ERROR, "file not found");
    return;
  }
  if (!std::filesystem::is_regular_file(st)) {
    fail(ErrorEvent::IO_ERROR, "not a file");
    return;
  }
  const auto size = std::filesystem::file_size(r.path, ec);
  if (ec) {
    fail(ErrorEvent::IO_ERROR, "could not read the file");
    return;
  }
  // The size is checked before reading, so an oversized file is never brought into memory.
  if (size > t.limit) {
    fail(ErrorEvent::IO_ERROR, "reply larger than " + std::to_string(t.limit) + " bytes", 0,
         ERROR_REPLY_TOO_LARGE);
    return;
  }
  std::ifstream in(r.path, std::ios::binary);
  std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A count that differs from the size asked for above means a short read or a file that changed
  // meanwhile; neither is passed on as complete.
  if (in.bad() || contents.size() != size) {
    fail(ErrorEvent::IO_ERROR, "could not read the file");
    return;
  }
  t.received = std::move(contents);
  const double bytes = static_cast<double>(t.received.size());
  if (!reportProgress(bytes, bytes)) return;
  // Status 0 means no server answered, so no HTTP_STATUS is sent for files.
  succeed(0, false);
}

void URLLoader::deliverHttp() {
  Transfer& t = *transfer_;
  // A transfer that is already done is exempt, so a reply that finished just before a late poll is
  // still delivered.
  if (!t.done && programClock().nowMs() - t.startMs > t.totalTimeoutMs) {
    fail(ErrorEvent::IO_ERROR, "timed out");
    return;
  }
  if (t.received.size() > t.reported) {
    t.reported = t.received.size();
    // Both counts are of the bytes on the wire: the length a server states is that of what it
    // sends, compressed when the reply is, while the decoded body may be many times longer.
    curl_off_t wire = 0;
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_SIZE_DOWNLOAD_T, &wire);
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const double loaded = static_cast<double>(wire);
    // A stated 500 with 120 received gives 120 of 500; a stated 100 with 120 received gives 120 of
    // 120; an unknown length (-1) gives a total of 0.
    const double total = length > 0 ? std::max(static_cast<double>(length), loaded) : 0;
    if (!reportProgress(loaded, total)) return;
  }
  Transfer& d = *transfer_;
  if (!d.done) return;
  long code = 0;
  curl_easy_getinfo(d.easy, CURLINFO_RESPONSE_CODE, &code);
  const int httpStatus = static_cast<int>(code);
  // Tested before the general failure, because the abort in onWrite also leaves an error in result
  // and would otherwise be reported as a plain write error.
  if (d.tooLarge || d.result == CURLE_FILESIZE_EXCEEDED) {
    fail(ErrorEvent::IO_ERROR, "reply larger than " + std::to_string(d.limit) + " bytes",
         httpStatus, ERROR_REPLY_TOO_LARGE);
  } else if (d.result != CURLE_OK) {
    // curl's detail names hosts at most; keep it out when it could quote an address.
    std::string detail = d.errbuf;
    std::string text = !detail.empty() && detail.find_first_of("?@") == std::string::npos
                           ? detail
                           : std::string(curl_easy_strerror(d.result));
    bool security = securityFailure(d.result);
    if (d.result == CURLE_UNSUPPORTED_PROTOCOL) {
      // Either a redirect to a scheme this load may not follow (the address it stopped at has
      // that scheme), or a reply without a status line, which curl reads as HTTP/0.9.
      char* reached = nullptr;
      curl_easy_getinfo(d.easy, CURLINFO_EFFECTIVE_URL, &reached);
      const std::string scheme = Network::schemeOf(reached ? reached : "");
      if (scheme == "https" || (scheme == "http" && !d.secure)) {
        security = false;
        text = "the reply is not HTTP: the server sent no HTTP/1.x status line";
      } else {
        text = d.secure ? "refused a redirect from https to an address that is not https"
                        : "refused a redirect to an address that is not http or https";
      }
    }
    fail(security ? ErrorEvent::SECURITY_ERROR : ErrorEvent::IO_ERROR, text, httpStatus);
  } else if (httpStatus >= 400) {
    fail(ErrorEvent::IO_ERROR, "HTTP status " + std::to_string(httpStatus), httpStatus);
  } else {
    // At the end loaded and total are the same count, so a progress bar ends full; the last
    // bytes (a gzip trailer, say) may have come without decoded bytes to report them.
    curl_off_t wire = 0;
    curl_easy_getinfo(d.easy, CURLINFO_SIZE_DOWNLOAD_T, &wire);
    const double received = static_cast<double>(wire);
    // Skipped when the last report already says this, or when nothing was received. If 892 of 900
    // bytes were reported last, this sends 900 of 900.
    if (received > 0 && (received != bytesLoaded_ || received != bytesTotal_) &&
        !reportProgress(received, received))
      return;
    succeed(httpStatus, d.head);
  }
}

// The counts are stored before the dispatch so that listeners reading bytesLoaded() see the values
// of the event.
bool URLLoader::reportProgress(double loaded, double total) {
  bytesLoaded_ = loaded;
  bytesTotal_ = total;
  std::weak_ptr<char> alive = alive_;
  const std::uint64_t gen = generation_;
  ProgressEvent progress(ProgressEvent::PROGRESS, loaded, total);
  dispatchEvent(progress);
  return !alive.expired() && gen == generation_ && transfer_;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): the text may live in the released transfer
void URLLoader::fail(const char* type, std::string text, int httpStatus, int errorID) {
  // The address and the body received so far are taken out before the release. A listener can thus
  // read the page sent with a 404 through text(), finds loading() false, and may call load()
  // again.
  const std::string where = transfer_ ? transfer_->logAddress : std::string();
  if (transfer_) body_ = std::move(transfer_->received);
  releaseTransfer();
  status_ = httpStatus;
  trace("[URLLoader] " + where + " ERROR " + text);
  if (!dispatchStatus(httpStatus)) return;
  ErrorEvent error(type, text, errorID);
  dispatchEvent(error);
}

void URLLoader::succeed(int httpStatus, bool isHead) {
  const std::string where = transfer_->logAddress;
  body_ = std::move(transfer_->received);
  releaseTransfer();
  status_ = httpStatus;
  // A HEAD reply has no body by nature, so it is not counted as empty.
  emptyReply_ = body_.empty() && !isHead;
  bool variablesOk = true;
  // Decoded before any event, so variables() is ready in the HTTP_STATUS listener; a failure is
  // only reported after that event, which keeps the usual order.
  if (dataFormat == URLLoaderDataFormat::VARIABLES) variablesOk = variables_.decode(body_);

  if (!dispatchStatus(httpStatus)) return;
  if (!variablesOk) {
    const std::string text = "malformed variables in the reply";
    trace("[URLLoader] " + where + " ERROR " + text);
    ErrorEvent error(ErrorEvent::IO_ERROR, text);
    dispatchEvent(error);
    return;
  }
  Event complete(Event::COMPLETE);
  dispatchEvent(complete);
}

// Unlike reportProgress(), this does not test transfer_, because fail() and succeed() have already
// released it.
bool URLLoader::dispatchStatus(int httpStatus) {
  if (httpStatus <= 0) return true;
  std::weak_ptr<char> alive = alive_;
  const std::uint64_t gen = generation_;
  HTTPStatusEvent status(httpStatus);
  dispatchEvent(status);
  return !alive.expired() && gen == generation_;
}

}  // namespace runtime
