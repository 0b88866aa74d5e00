#pragma once
// The social network's sign-in page in the player's own browser, its answer taken on the
// loopback address (OAuth 2.0 for native apps, RFC 8252, with the authorization-code flow and
// PKCE, RFC 7636):
//
// 1. a LoopbackListener listens on 127.0.0.1 at a port the system chooses, for one answer;
// 2. the browser opens the sign-in page (a setting) with client_id, the scope, response_type
//    "code", redirect_uri "http://127.0.0.1:<port>" + REDIRECT_PATH, a random `state` and the
//    S256 challenge of a random verifier (both from the system's random source);
// 3. the page sends the browser to the redirect address with `code` and `state` (or `error`);
//    the state is compared in constant time, the browser gets a short page, the listener closes;
// 4. the code goes to the token address (a setting) with the verifier, the redirect address and
//    the client id, as a form POST through URLLoader; the JSON reply's access_token is the answer.
//
// A refusal, a wrong or missing state, a request for another path, a second or malformed request,
// no answer within the time-out, or a failed exchange: the listener closes and the failure
// function gets {code, message}; nothing is answered. Only settings that cannot work fail inside
// start(); everything else reports from the network step. The token, code, state and verifier
// are never traced; the trace names the steps.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.hpp"
#include "runtime/net/URLVariables.hpp"

namespace runtime {

class PopupSignIn {
 public:
  static constexpr double DEFAULT_TIMEOUT_MS = 5 * 60 * 1000;
  static constexpr const char* REDIRECT_PATH = "/signed-in";
  static constexpr std::size_t MAX_TOKEN_REPLY_BYTES = 64u << 10;
  static constexpr std::size_t MAX_TOKEN_CHARS = 4096;

  struct Settings {
    // The sign-in page and the token address: http or https, with a host.
    std::string dialogAddress;
    std::string tokenAddress;
    // The social network's application id (client_id).
    std::string applicationId;
    double timeoutMs = DEFAULT_TIMEOUT_MS;
  };

  using Done = std::function<void(const std::string& accessToken)>;
  using Failure = std::function<void(const Value& error)>;

  // Starts a sign-in; `window` is the browser's target, the permissions become the scope.
  static void start(const Settings& settings, const std::string& window,
                    const std::vector<std::string>& permissions, Done done, Failure failed);

  // Sign-ins under way; reset drops them without a report (tests).
  static std::size_t active();
  static void reset();

  // ---- the pieces ----
  // Whether an address may be the sign-in page or the token address: http or https with a host,
  // no user part, no fragment, no blanks or control characters (a query is allowed).
  static bool isEndpointAddress(std::string_view address);
  // Base64url without padding.
  static std::string base64url(std::string_view bytes);
  // Base64url of `bytes` bytes of the system's random source; nullopt when it fails.
  [[nodiscard]] static std::optional<std::string> randomText(std::size_t bytes);
  // The S256 challenge of a verifier: base64url of its SHA-256.
  static std::string codeChallenge(std::string_view verifier);
  // Equality in time that depends on the lengths only.
  static bool sameText(std::string_view a, std::string_view b);
  // The address with the parameters joined to its query.
  static std::string withQuery(const std::string& address, const URLVariables& parameters);
};

}  // namespace runtime
