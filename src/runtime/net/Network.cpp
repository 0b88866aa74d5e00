/*
 * Drives the running loads of all URLLoader objects from one curl multi handle and then runs the
 * registered poll hooks. A loader joins the active list when it starts and leaves it when its
 * transfer is released. Each poll lets curl move the bytes, records which transfers finished, and
 * only afterwards lets the loaders dispatch events, so no listener runs while curl is being
 * driven. Settings and lists live in one process-wide state without a lock, so calls belong on one
 * thread.
 */
#include "runtime/net/Network.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "runtime/net/URLLoader.hpp"

namespace runtime {
namespace {
struct Hook {
  Network::HookId id;
  std::function<void()> fn;
  // Tells a poll that is already walking its snapshot to skip this hook.
  bool removed = false;
};

struct State {
  CURLM* multi = nullptr;
  // Raw pointers without ownership: a loader has to detach before it is destroyed.
  std::vector<URLLoader*> active;
  std::vector<std::shared_ptr<Hook>> hooks;
  Network::HookId nextHook = 0;
  bool polling = false;
  std::filesystem::path assetFolder = ".";
  double connectTimeoutMs = Network::kDefaultConnectTimeoutMs;
  double totalTimeoutMs = Network::kDefaultTotalTimeoutMs;
  std::size_t maxReplyBytes = Network::kDefaultMaxReplyBytes;
  std::filesystem::path trustedCertificates;
};

// Never destroyed: loaders held by other statics may still close themselves at exit.
State& state() {
  static State* s = new State;
  return *s;
}

void ensureCurl() {
  // The static initialiser makes global initialisation run once, however many callers ask.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)ready;
}

// Copies the part out and frees curl's own string; a part the address lacks comes back empty.
std::string curlPart(CURLU* u, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(u, part, &text, 0) != CURLUE_OK || !text) return {};
  std::string out(text);
  curl_free(text);
  return out;
}
}  // namespace

void Network::setAssetFolder(std::filesystem::path folder) {
  state().assetFolder = folder.empty() ? std::filesystem::path(".") : std::move(folder);
}
const std::filesystem::path& Network::assetFolder() { return state().assetFolder; }

// The floor of 1 matters because curl reads a zero timeout as its own default here and as no limit
// for the whole transfer. Zero, negative values and NaN all become 1.
void Network::setConnectTimeoutMs(double ms) { state().connectTimeoutMs = std::max(1.0, ms); }
double Network::connectTimeoutMs() { return state().connectTimeoutMs; }
void Network::setTotalTimeoutMs(double ms) { state().totalTimeoutMs = std::max(1.0, ms); }
double Network::totalTimeoutMs() { return state().totalTimeoutMs; }
void Network::setTrustedCertificatesForTests(std::filesystem::path pemFile) {
  state().trustedCertificates = std::move(pemFile);
}
const std::filesystem::path& Network::trustedCertificates() { return state().trustedCertificates; }

void Network::setMaxReplyBytes(std::size_t bytes) { state().maxReplyBytes = bytes; }
std::size_t Network::maxReplyBytes() { return state().maxReplyBytes; }

std::size_t Network::activeLoads() { return state().active.size(); }

std::string Network::schemeOf(std::string_view url) {
  // RFC 3986: ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  if (url.empty()) return {};
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!alpha(url[0])) return {};
  for (std::size_t i = 1; i < url.size(); ++i) {
    char c = url[i];
    if (c == ':') {
      std::string scheme(url.substr(0, i));
      for (char& ch : scheme) {
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      }
      return scheme;
    }
    // A character that cannot stand in a scheme ends the search, so img/a:b.png has no scheme: the
    // slash comes before the colon.
    if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

std::string Network::addressForLog(std::string_view url) {
  // An asset address is cut at the first ? or #, so img/a.png?v=2 is logged as img/a.png.
  if (schemeOf(url).empty()) return std::string(url.substr(0, url.find_first_of("?#")));
  ensureCurl();
  CURLU* u = curl_url();
  if (!u) return "<address>";
  std::string out = "<malformed address>";
  // The flag lets addresses with schemes curl cannot transfer be parsed too, since refused loads
  // are logged as well.
  if (curl_url_set(u, CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) ==
      CURLUE_OK) {
    // Rebuilt from chosen parts rather than by deleting from the input, so user name, password,
    // query and fragment do not get in.
    out = curlPart(u, CURLUPART_SCHEME) + "://" + curlPart(u, CURLUPART_HOST);
    std::string port = curlPart(u, CURLUPART_PORT);
    if (!port.empty()) out += ":" + port;
    out += curlPart(u, CURLUPART_PATH);
  }
  curl_url_cleanup(u);
  return out;
}

Network::HookId Network::addPollHook(std::function<void()> fn) {
  State& s = state();
  // Counting up before use makes the first id 1, which lets Socket use 0 for having no hook.
  auto hook = std::make_shared<Hook>(Hook{++s.nextHook, std::move(fn)});
  s.hooks.push_back(hook);
  return hook->id;
}

void Network::removePollHook(HookId id) {
  std::erase_if(state().hooks, [&](const std::shared_ptr<Hook>& h) {
    if (h->id != id) return false;
    // Erasing alone would not stop a hook that the current poll has already copied into its
    // snapshot.
    h->removed = true;
    return true;
  });
}

void Network::poll() {
  State& s = state();
  if (s.polling) return;
  s.polling = true;
  struct Done {
    // A destructor clears the flag even if a listener throws; otherwise later polls would all
    // return at once.
    ~Done() { state().polling = false; }
  } done;

  if (s.multi && !s.active.empty()) {
    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(s.multi, &left)) {
      if (m->msg != CURLMSG_DONE) continue;
      char* owner = nullptr;
      curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, &owner);
      // The pointer was stored by URLLoader::load. markDone only notes the result, so no loader
      // can vanish while this loop still reads messages.
      if (owner) reinterpret_cast<URLLoader*>(owner)->markDone(m->data.result);
    }
  }

  // Listeners may close, start or destroy loaders: walk a snapshot and skip the dead.
  std::vector<std::pair<URLLoader*, std::weak_ptr<char>>> loaders;
  loaders.reserve(s.active.size());
  for (URLLoader* l : s.active) loaders.emplace_back(l, l->alive_);
  for (auto& [loader, alive] : loaders) {
    if (!alive.expired()) loader->deliver();
  }

  // The copied shared pointers keep a hook's function alive while it runs, even if it removes
  // itself. A hook added during this walk waits for the next poll.
  std::vector<std::shared_ptr<Hook>> hooks = s.hooks;
  for (const auto& h : hooks) {
    if (!h->removed) h->fn();
  }
}

void Network::reset() {
  State& s = state();
  // close() detaches the loader from the active list, so the loop needs its own copy. Poll hooks
  // and the multi handle survive a reset.
  std::vector<URLLoader*> loaders = s.active;
  for (URLLoader* l : loaders) l->close();
  s.assetFolder = ".";
  s.connectTimeoutMs = kDefaultConnectTimeoutMs;
  s.totalTimeoutMs = kDefaultTotalTimeoutMs;
  s.maxReplyBytes = kDefaultMaxReplyBytes;
  s.trustedCertificates.clear();
}

void* Network::multiHandle() {
  State& s = state();
  // Created on first use; if creation fails the pointer stays null and the next call tries again.
  if (!s.multi) {
    ensureCurl();
    s.multi = curl_multi_init();
  }
  return s.multi;
}

void Network::attach(URLLoader* loader) { state().active.push_back(loader); }

void Network::detach(URLLoader* loader) { std::erase(state().active, loader); }

}  // namespace runtime
