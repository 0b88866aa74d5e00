#pragma once
// The one way the runtime opens a web page: navigateToURL checks the address (scheme http or https,
// in any case, followed by "//" and something; no control characters) and hands it to the
// installed opener. Anything else is refused and traced.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/io/BrowserOpener.hpp"

namespace runtime {

class Browser {
 public:
  static bool isAllowedURL(std::string_view url);
  // True when the opener launched the browser.
  static bool navigateToURL(const std::string& url, const std::string& window = "_blank");
  // Installs an opener (nullptr restores the system one). Returns the previous one.
  static std::shared_ptr<BrowserOpener> setOpener(std::shared_ptr<BrowserOpener> opener);
  static BrowserOpener& opener();
};

}  // namespace runtime
