#pragma once
// Parses XML text into the XMLNode DOM. White-space-only text is dropped; every character-data
// section (an empty one too) is a text node of its own. No DTD is read: a DOCTYPE is skipped and
// entity references other than the five predefined ones and character references stay as written,
// so nothing can be expanded or fetched. Malformed text gives nullptr and a trace line; nothing
// throws.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io/XMLNode.hpp"

namespace pugi {
class xml_node;
}

namespace runtime {

class XMLDocument {
 public:
  // Deeper nesting is refused as malformed (keeps every recursive reader of the tree safe).
  static constexpr int MAX_DEPTH = 1000;

  // The document, or nullptr when the text is malformed or holds no element (a text that is empty
  // or only white space gives nullptr without a trace line).
  [[nodiscard]] static std::shared_ptr<XMLDocument> parse(std::string_view text);

  XMLDocument() = default;
  // The top-level elements in document order.
  const std::vector<XMLNodePtr>& childNodes() const { return children_; }
  // The first top-level element (nullptr when there is none).
  XMLNodePtr documentElement() const { return children_.empty() ? nullptr : children_.front(); }
  void appendChild(XMLNodePtr element);

  // The elements written one after another, without an XML declaration.
  std::string toXMLString() const;

 private:
  static std::string convert(const pugi::xml_node& from, const XMLNodePtr& to);
  std::vector<XMLNodePtr> children_;
};

}  // namespace runtime
