#pragma once
// The playing tips of the welcome screen: a document stored in the program (root "data", its
// "tips" holding one "tip" per sentence), read through the data-tree codec like the other
// embedded documents.
#include <string>
#include <string_view>
#include <vector>

namespace project {

class WelcomeTips {
 public:
  static const std::string_view TIPS_XML;

  // The tips in document order, as texts.
  static std::vector<std::string> list();
};

}  // namespace project
