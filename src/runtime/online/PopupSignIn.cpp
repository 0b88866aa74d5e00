#include "runtime/online/PopupSignIn.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

#include "runtime/core/Event.hpp"
#include "runtime/core/Node.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/LoopbackListener.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "runtime/net/URLLoaderDataFormat.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/net/URLRequestMethod.hpp"
#include "runtime/online/BackendClient.hpp"

namespace runtime {
namespace {

constexpr std::size_t RANDOM_BYTES = 32;  // 43 characters: the shortest verifier allowed

// The pages are fixed texts: nothing from the request is written into them.
constexpr const char* PAGE_RECEIVED =
    "<!doctype html><meta charset=\"utf-8\"><title>Sign-in</title>"
    "<p>Sign-in received. You can close this page and go back to the game.</p>";
constexpr const char* PAGE_REFUSED =
    "<!doctype html><meta charset=\"utf-8\"><title>Sign-in</title>"
    "<p>Sign-in was cancelled. You can close this page and go back to the game.</p>";
constexpr const char* PAGE_FAILED =
    "<!doctype html><meta charset=\"utf-8\"><title>Sign-in</title>"
    "<p>Sign-in did not finish. You can close this page and go back to the game.</p>";
constexpr const char* PAGE_NOT_FOUND =
    "<!doctype html><meta charset=\"utf-8\"><title>Not found</title><p>Not found.</p>";

void note(const std::string& step) { trace("PopupSignIn: " + step); }

// One sign-in from the opened listener to its report. The list in flows owns it, while the
// listener and loader inside it call back through a raw pointer; a shared_ptr there would form a
// cycle and keep the flow alive for good.
struct Flow {
  PopupSignIn::Settings settings;
  std::string state;
  std::string verifier;
  std::string redirect;
  LoopbackListener::Ptr listener;
  URLLoader loader;
  // Stays 0 until the token address has answered with a status, which lets the error handler tell
  // a refusal by the server from a failed connection.
  int status = 0;
  PopupSignIn::Done done;
  PopupSignIn::Failure failed;
};

// The list has no lock, so everything that touches a flow has to run on one thread.
std::vector<std::shared_ptr<Flow>>& flows() {
  static std::vector<std::shared_ptr<Flow>> list;
  return list;
}

// Takes the flow off the list and stops its parts; nullptr when it was no longer there.
std::shared_ptr<Flow> finish(const Flow* flow) {
  // The pointer is only compared with the held ones, not followed, before a match is found. The
  // flow leaves the list before anyone is told, so a callback may start another sign-in, and a
  // second finish of the same flow gets nullptr.
  auto& list = flows();
  auto it = std::find_if(list.begin(), list.end(),
                         [flow](const auto& held) { return held.get() == flow; });
  if (it == list.end()) return nullptr;
  std::shared_ptr<Flow> self = *it;
  list.erase(it);
  // The listener is already null when the failure or success comes from the token exchange, since
  // the answer has been taken by then.
  if (self->listener) self->listener->close();
  return self;
}

void failFlow(const Flow* flow, const std::string& code, const std::string& message) {
  // `self` keeps the flow alive while its own `failed` function runs, as the list no longer does.
  auto self = finish(flow);
  if (!self) return;
  note("failed: " + code);
  if (self->failed) self->failed(backendError(code, message));
}

// An error code another party sent, when it is a short plain word; else `fallback`.
std::string plainCode(const std::optional<std::string>& code, const std::string& fallback) {
  // The code ends up in the trace and in error records, so length and characters are limited:
  // "access_denied" passes as it is, while "access denied" has a space and becomes the fallback.
  if (!code || code->empty() || code->size() > 64) return fallback;
  for (const char c : *code) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '_' || c == '-' || c == '.';
    if (!plain) return fallback;
  }
  return *code;
}

bool underWay(const Flow* flow) {
  const auto& list = flows();
  return std::any_of(list.begin(), list.end(),
                     [flow](const auto& held) { return held.get() == flow; });
}

// The token address's reply as JSON, when it is within bounds (else undefined).
Value tokenReply(const URLLoader& loader) {
  const std::string& text = loader.text();
  // The size is tested before parsing, so an oversized reply costs no parsing and looks like one
  // without a token.
  return text.size() <= PopupSignIn::MAX_TOKEN_REPLY_BYTES ? JSON::parse(text) : Value();
}

void exchange(Flow& flow, const std::string& code) {
  note("exchanging the code at " + Network::addressForLog(flow.settings.tokenAddress));
  URLVariables form;
  form.append("grant_type", "authorization_code");
  form.append("code", code);
  // Has to be the same text, port included, that went to the sign-in page, because an OAuth server
  // compares the two before it honours the code.
  form.append("redirect_uri", flow.redirect);
  form.append("client_id", flow.settings.applicationId);
  // The verifier leaves the program here for the first time. The server hashes it and compares the
  // result with the challenge from the sign-in address, so the code alone does not buy a token.
  form.append("code_verifier", flow.verifier);
  URLRequest request(flow.settings.tokenAddress);
  request.method = URLRequestMethod::POST;
  request.data = form;
  request.requestHeaders.push_back({"Accept", "application/json"});
  Flow* raw = &flow;
  flow.loader.dataFormat = URLLoaderDataFormat::TEXT;
  // The status is kept because the error events handled below are not asked for one; their handler
  // reads it from the flow.
  flow.loader.addEventListener(HTTPStatusEvent::HTTP_STATUS, [raw](Event& e) {
    raw->status = static_cast<HTTPStatusEvent&>(e).status;
  });
  flow.loader.addEventListener(Event::COMPLETE, [raw](Event&) {
    const Value reply = tokenReply(raw->loader);
    const Value& token = reply["access_token"];
    bool usable = token.isString() && !token.asString().empty() &&
                  token.asString().size() <= PopupSignIn::MAX_TOKEN_CHARS;
    if (usable) {
      // Admits visible ASCII only. Spaces, line breaks and control characters fail, and so do
      // bytes above 127, whether char is signed or not.
      for (const char c : token.asString()) usable = usable && c > ' ' && c < '\x7f';
    }
    if (!reply.isNode() || !usable) {
      failFlow(raw, "malformed_reply", "the token reply holds no access token");
      return;
    }
    // Holding the flow here also keeps its loader alive, whose event is still being handled, until
    // this function returns.
    auto self = finish(raw);
    if (!self) return;
    note("access token received");
    if (self->done) self->done(token.asString());
  });
  for (const char* type : {ErrorEvent::IO_ERROR, ErrorEvent::SECURITY_ERROR}) {
    flow.loader.addEventListener(type, [raw, type](Event&) {
      // An HTTP error status outranks the kind of event. A 400 with {"error": "invalid_grant"} is
      // reported as "the token address answered HTTP 400 (invalid_grant)"; a missing or unfit code
      // reads "refused". Further text in the reply is not passed on.
      if (raw->status >= 400) {
        const Value reply = tokenReply(raw->loader);
        const Value& error = reply["error"];
        const std::string why = plainCode(
            error.isString() ? std::optional<std::string>(error.asString()) : std::nullopt,
            "refused");
        failFlow(
            raw, "token_refused",
            "the token address answered HTTP " + std::to_string(raw->status) + " (" + why + ")");
      } else if (std::string(type) == ErrorEvent::SECURITY_ERROR) {
        failFlow(raw, "security_error", "the token address could not be reached safely");
      } else {
        failFlow(raw, "io_error", "the token address could not be reached");
      }
    });
  }
  flow.loader.load(request);
}

// The one request the listener takes: the sign-in page's answer, or not.
LoopbackListener::Response answered(Flow* flow, const HttpRequestHead& head) {
  // The checks run from the outside in: live flow, path, form of the query, state, and only then
  // the error or code. Each failure ends the whole sign-in, as there is no second request to wait
  // for.
  if (!underWay(flow)) return {400, PAGE_FAILED};
  if (head.path != PopupSignIn::REDIRECT_PATH) {
    failFlow(flow, "stray_request", "a request for another address came to the sign-in listener");
    return {404, PAGE_NOT_FOUND};
  }
  const URLVariables& query = head.query;
  // Lets a missing parameter through and stops only a repeated one, which would leave open which
  // value counts. Missing ones are caught below, where they are needed.
  const auto single = [&query](const char* name) { return query.getAll(name).size() <= 1; };
  if (head.method != "GET" || !single("state") || !single("code") || !single("error")) {
    failFlow(flow, "bad_answer", "the sign-in answer is not a plain redirect");
    return {400, PAGE_FAILED};
  }
  const auto state = query.get("state");
  // Comes before `error` and `code` are looked at, so an answer that does not carry this sign-in's
  // random state can neither supply a code nor pass as the player's refusal.
  if (!state || !PopupSignIn::sameText(*state, flow->state)) {
    failFlow(flow, "bad_state", "the sign-in answer does not belong to this sign-in");
    return {400, PAGE_FAILED};
  }
  // A refusal is a well-formed answer, hence status 200 and its own page. The server's word, such
  // as "access_denied", becomes the error code when it is plain.
  if (query.has("error")) {
    failFlow(flow, plainCode(query.get("error"), "refused"), "the sign-in was refused");
    return {200, PAGE_REFUSED};
  }
  const auto code = query.get("code");
  if (!code || code->empty()) {
    failFlow(flow, "bad_answer", "the sign-in answer holds no code");
    return {400, PAGE_FAILED};
  }
  note("answer received");
  flow->listener.reset();  // closed already: one answer only
  // Only starts the token request; its result comes later through the loader's events. The page
  // therefore says that the sign-in was received, not that it succeeded.
  exchange(*flow, *code);
  return {200, PAGE_RECEIVED};
}

}  // namespace

bool PopupSignIn::isEndpointAddress(std::string_view address) {
  if (!Browser::isAllowedURL(address)) return false;
  const std::size_t start = address.find("//") + 2;
  const std::string_view authority =
      address.substr(start, address.find_first_of("/?", start) - start);
  if (authority.empty() || authority.find('@') != std::string_view::npos) return false;
  // A fragment would swallow the parameters withQuery appends, since what follows "#" is not sent
  // to the server. A backslash is refused because browsers may read it as a slash and so see
  // another host.
  return address.find_first_of("#\\") == std::string_view::npos;
}

std::string PopupSignIn::base64url(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  // The exact length without padding, rounded up: 32 bytes give (128 + 2) / 3 = 43 characters.
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts keep bytes above 127 from turning negative and spilling ones into the upper bits.
    const unsigned n = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAlphabet[(n >> shift) & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One byte left gives two characters, two bytes give three, and no "=" is added. For "M"
    // (0x4D) the groups are 19 and 16, which gives "TQ".
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    if (rest == 2) out += kAlphabet[(n >> 6) & 63];
  }
  return out;
}

std::optional<std::string> PopupSignIn::randomText(std::size_t bytes) {
  std::string raw(bytes, '\0');
  std::size_t filled = 0;
  while (filled < bytes) {
    // May deliver fewer bytes than asked or be interrupted by a signal, so the loop goes on from
    // what is filled. Any other error gives no text at all rather than a weaker one.
    const ssize_t got = ::getrandom(raw.data() + filled, bytes - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(got);
  }
  return base64url(raw);
}

std::string PopupSignIn::codeChallenge(std::string_view verifier) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(verifier.data(), verifier.size(), digest, &length, EVP_sha256(), nullptr) != 1)
    return "";
  // Encodes the 32 raw digest bytes, not their hex form, as the S256 method requires; the result
  // has 43 characters.
  return base64url(std::string_view(reinterpret_cast<const char*>(digest), length));
}

bool PopupSignIn::sameText(std::string_view a, std::string_view b) {
  // The lengths must match first because the comparison reads the same count from both. It then
  // takes equally long wherever the texts differ, which a plain == does not promise.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string PopupSignIn::withQuery(const std::string& address, const URLVariables& parameters) {
  std::string out = address;
  if (out.find('?') == std::string::npos) {
    out += '?';
  } else if (out.back() != '?' && out.back() != '&') {
    out += '&';
  }
  return out + parameters.encode();
}

void PopupSignIn::start(const Settings& settings, const std::string& window,
                        const std::vector<std::string>& permissions, Done done, Failure failed) {
  auto refuse = [&failed](const std::string& code, const std::string& message) {
    note("failed: " + code);
    if (failed) failed(backendError(code, message));
  };
  // The settings are checked before any port is opened or browser started, so a call with
  // incomplete settings leaves nothing to clean up.
  if (!isEndpointAddress(settings.dialogAddress)) {
    refuse("not_configured", "no sign-in page address is set");
    return;
  }
  if (!isEndpointAddress(settings.tokenAddress)) {
    refuse("not_configured", "no token address is set");
    return;
  }
  if (settings.applicationId.empty()) {
    refuse("not_configured", "no application id is set");
    return;
  }
  auto flow = std::make_shared<Flow>();
  flow->settings = settings;
  flow->done = std::move(done);
  flow->failed = std::move(failed);
  auto state = randomText(RANDOM_BYTES);
  auto verifier = randomText(RANDOM_BYTES);
  if (!state || !verifier) {
    refuse("no_random", "the system's random source failed");
    return;
  }
  flow->state = std::move(*state);
  flow->verifier = std::move(*verifier);
  std::string why;
  flow->listener = LoopbackListener::open(settings.timeoutMs, why);
  if (!flow->listener) {
    refuse("listener", why);
    return;
  }
  flow->listener->failurePage = PAGE_FAILED;
  // The port is known only once the listener is open, so the redirect address cannot be built
  // earlier.
  const std::string port = std::to_string(flow->listener->port());
  flow->redirect = "http://127.0.0.1:" + port + REDIRECT_PATH;
  Flow* raw = flow.get();
  flow->listener->onRequest = [raw](const HttpRequestHead& head) { return answered(raw, head); };
  flow->listener->onFailure = [raw](LoopbackListener::Ending ending, const std::string& text) {
    switch (ending) {
      case LoopbackListener::Ending::TimedOut:
        failFlow(raw, "timed_out", text);
        break;
      case LoopbackListener::Ending::SeveralRequests:
        failFlow(raw, "second_request", text);
        break;
      case LoopbackListener::Ending::Malformed:
        failFlow(raw, "bad_request", text);
        break;
    }
  };
  std::string scope;
  // Joins with commas and none in front: "email", "friends" become "email,friends". Without
  // permissions the scope is still sent, but empty.
  for (const auto& permission : permissions) scope += (scope.empty() ? "" : ",") + permission;
  URLVariables query;
  query.append("client_id", settings.applicationId);
  query.append("redirect_uri", flow->redirect);
  query.append("response_type", "code");
  query.append("scope", scope);
  query.append("state", flow->state);
  // The browser's address carries only the hash; the verifier stays in the flow until exchange
  // sends it.
  query.append("code_challenge", codeChallenge(flow->verifier));
  query.append("code_challenge_method", "S256");
  // Must come before the browser is opened: answered and failFlow act on listed flows only, so
  // even the failure to open the browser would otherwise go unreported.
  flows().push_back(flow);
  note("opening the sign-in page " + Network::addressForLog(settings.dialogAddress) +
       "; its answer is awaited on 127.0.0.1:" + port);
  if (!Browser::navigateToURL(withQuery(settings.dialogAddress, query), window))
    failFlow(raw, "browser", "the browser could not be opened");
}

// Counts a sign-in from the opening of the browser until its token or failure, the exchange
// included. The backend request that follows is no longer part of it.
std::size_t PopupSignIn::active() { return flows().size(); }

void PopupSignIn::reset() {
  // The flows leave the list before their parts are closed, so anything a close sets off finds no
  // live flow and reports nothing. The clear is there because a moved-from vector has no promised
  // content.
  auto dropped = std::move(flows());
  flows().clear();
  for (const auto& flow : dropped) {
    if (flow->listener) flow->listener->close();
    flow->loader.close();
  }
}

// ---- the backend's sign-in through it ----

void BackendClient::authenticateWithPopup(const std::string& baseAddress, const std::string& gameId,
                                          const PopupSignIn::Settings& settings,
                                          const std::string& window,
                                          const std::vector<std::string>& permissions,
                                          const PopupConnected& ok, const Failure& failed) {
  // Checked before the browser opens, so that the player does not go through a sign-in whose token
  // could not be delivered.
  if (!isBaseAddress(baseAddress)) {
    if (failed) failed(backendError("not_configured", "no valid backend address is set"));
    return;
  }
  // Two stages share one `failed`: the second begins only after the first has succeeded, so at
  // most one of them reports. The token is copied into the inner function because the client's
  // success gives only the client.
  PopupSignIn::start(
      settings, window, permissions,
      [baseAddress, gameId, ok, failed](const std::string& token) {
        authenticateWithToken(
            baseAddress, gameId, token,
            [token, ok](const Ptr& client) {
              if (ok) ok(client, token, client->userId());
            },
            failed);
      },
      failed);
}

}  // namespace runtime
