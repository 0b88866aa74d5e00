#pragma once
// The data-tree format of every XML document the framework reads or writes (the configuration,
// "xml" loads, the level editor's "config.xml"). Stateless; nothing is thrown or reported.
//
// Reading: an element becomes a node; its attributes become members; repeated child names and
// every "item" go to the node's list part in document order, other children become members; an
// element holding text becomes the text's value (a number, a boolean or the text), or, when it
// also has attributes, a node with that value under "value". Text and character-data nodes that
// lead an element are read as one text, so a "]]>" split across two sections comes back whole.
// Writing: list entries as "item" elements, members as elements of their name, numbers as
// decimal text, other scalars in character-data sections; no attributes, nothing escaped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.hpp"

namespace plox {

class XMLCodec {
 public:
  // The value of the document's root element; undefined when the text holds no element or is
  // malformed.
  static runtime::Value dec(std::string_view xml);
  static runtime::Value toObject(std::string_view xml);

  // toXML without a filter. Writing keeps runtime::WalkBudget's steps (one for each entry and
  // each byte of its text) and runtime::XMLDocument::MAX_DEPTH: nodes shared many times over, or
  // nested deeper, are written empty past them.
  static std::string enc(const runtime::Value& value, std::string_view rootName = "data");
  // The filter, when given, keeps only members whose key (a list entry's key is its index) is
  // listed, at every depth.
  static std::string toXML(const runtime::Value& value,
                           const std::optional<std::vector<std::string>>& filter = std::nullopt,
                           std::string_view rootName = "data");
};

}  // namespace plox
