/*
 * Checks web addresses and passes accepted ones to a replaceable opener. navigateToURL asks
 * isAllowedURL before it touches the opener, which is held in one process-wide slot that setOpener
 * swaps.
 */
#include "runtime/io/Browser.hpp"

#include <cctype>

#include "runtime/core/Trace.hpp"

namespace runtime {
namespace {

std::shared_ptr<BrowserOpener>& current() {
  static std::shared_ptr<BrowserOpener> opener = std::make_shared<SystemBrowserOpener>();
  return opener;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    // Only `s` is lowered, so the prefix must be given in lower case.
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool Browser::isAllowedURL(std::string_view url) {
  for (char c : url) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == ' ') return false;
  }
  std::string_view rest;
  if (startsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else if (startsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else {
    return false;
  }
  // Something must name the host.
  return !rest.empty() && rest.front() != '/';
}

bool Browser::navigateToURL(const std::string& url, const std::string& /*window*/) {
  if (!isAllowedURL(url)) {
    trace("Browser: refused to open a non-web address");
    return false;
  }
  return current()->open(url);
}

std::shared_ptr<BrowserOpener> Browser::setOpener(std::shared_ptr<BrowserOpener> opener) {
  // The move leaves the slot empty until the next statement refills it, and navigateToURL
  // dereferences the slot without a null check.
  std::shared_ptr<BrowserOpener> previous = std::move(current());
  current() = opener ? std::move(opener) : std::make_shared<SystemBrowserOpener>();
  return previous;
}

BrowserOpener& Browser::opener() { return *current(); }

}  // namespace runtime
