/*
 * Turns XML text into XMLNode trees and back into text. parse first turns away input that pugixml
 * should not see, lets pugixml build its own tree, and then has convert copy each top-level
 * element while checking for duplicate attributes and excess depth. A fault anywhere discards the
 * whole document, so callers never receive part of one.
 */
#include "runtime/io/XMLDocument.hpp"

#include <exception>
#include <pugixml.hpp>
#include <string>
#include <unordered_set>
#include <utility>

#include "runtime/core/Trace.hpp"
#include "runtime/core/Utf8.hpp"

namespace runtime {
namespace {

// True for an empty text as well, which is why parse returns nullptr for it without a trace. Only
// the four XML white space characters count; a no-break space is text.
bool onlyWhiteSpace(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

}  // namespace

// Copies pugixml's tree into ours without recursion. Returns what makes it malformed, or empty.
std::string XMLDocument::convert(const pugi::xml_node& from, const XMLNodePtr& to) {
  struct Step {
    pugi::xml_node src;
    XMLNodePtr dst;
    int depth;
  };
  // An explicit stack replaces recursion, so deep input cannot exhaust the call stack before the
  // depth limit is reached.
  std::vector<Step> stack{{from, to, 1}};
  while (!stack.empty()) {
    Step s = std::move(stack.back());
    stack.pop_back();
    // A set of the names seen keeps elements with very many attributes linear.
    std::unordered_set<std::string_view> names;
    for (pugi::xml_attribute a = s.src.first_attribute(); a; a = a.next_attribute()) {
      // pugixml accepts <a x="1" x="2"/>, so the repeated name has to be caught here. The views
      // point into pugixml's document, which outlives this loop.
      if (!names.insert(a.name()).second) return "duplicate attribute " + quote(a.name());
      s.dst->attributes_.emplace_back(a.name(), a.value());
    }
    std::vector<Step> nested;
    for (pugi::xml_node c = s.src.first_child(); c; c = c.next_sibling()) {
      switch (c.type()) {
        case pugi::node_element: {
          // The top element has depth 1, so 1000 levels pass and a child of an element at depth
          // 1000 is refused.
          if (s.depth >= XMLDocument::MAX_DEPTH) {
            return "nesting deeper than " + std::to_string(XMLDocument::MAX_DEPTH);
          }
          XMLNodePtr e = XMLNode::createElement(c.name());
          s.dst->appendChild(e);
          nested.push_back({c, e, s.depth + 1});
          break;
        }
        case pugi::node_pcdata:
          // Text is dropped only if all of it is white space: " b " keeps its spaces. References
          // are already resolved here, so a lone "&#32;" is dropped too.
          if (!onlyWhiteSpace(c.value())) s.dst->appendChild(XMLNode::createText(c.value(), false));
          break;
        case pugi::node_cdata:
          s.dst->appendChild(XMLNode::createText(c.value(), true));
          break;
        default:
          break;  // comments, processing instructions, declarations
      }
    }
    // Pushed in reverse so that the first child is popped first and subtrees are visited in
    // document order.
    for (auto it = nested.rbegin(); it != nested.rend(); ++it) stack.push_back(std::move(*it));
  }
  return {};
}

// Null, text nodes and elements that already have a parent are ignored silently.
void XMLDocument::appendChild(XMLNodePtr element) {
  if (element && element->isElement() && !element->parentNode()) {
    children_.push_back(std::move(element));
  }
}

std::shared_ptr<XMLDocument> XMLDocument::parse(std::string_view text) {
  if (onlyWhiteSpace(text)) return nullptr;
  // Tested before the NUL search, because UTF-16 text usually contains zero bytes and would be
  // reported as holding a NUL character.
  if (auto wide = wideEncodingOf(text); !wide.empty()) {
    trace("XMLDocument: cannot read XML: the encoding is " + std::string(wide) + ", not UTF-8");
    return nullptr;
  }
  // The parser would stop at a NUL and take what came before for the whole document.
  if (text.find('\0') != std::string_view::npos) {
    trace("XMLDocument: malformed XML (NUL character) at offset " +
          std::to_string(text.find('\0')));
    return nullptr;
  }
  try {
    pugi::xml_document doc;
    // No parse_doctype: the DOCTYPE is skipped, never interpreted.
    const unsigned options =
        pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute | pugi::parse_eol;
    pugi::xml_parse_result r =
        doc.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    if (!r) {
      trace("XMLDocument: malformed XML (" + std::string(r.description()) + ") at offset " +
            std::to_string(r.offset));
      return nullptr;
    }
    auto out = std::make_shared<XMLDocument>();
    for (pugi::xml_node c = doc.first_child(); c; c = c.next_sibling()) {
      // Several top-level elements are accepted and kept in order.
      if (c.type() != pugi::node_element) continue;
      XMLNodePtr e = XMLNode::createElement(c.name());
      std::string fault = convert(c, e);
      if (!fault.empty()) {
        trace("XMLDocument: malformed XML (" + fault + ")");
        return nullptr;
      }
      out->children_.push_back(std::move(e));
    }
    if (out->children_.empty()) {
      trace("XMLDocument: malformed XML (no element)");
      return nullptr;
    }
    return out;
  } catch (const std::exception& e) {
    trace(std::string("XMLDocument: cannot parse XML (") + e.what() + ")");
    return nullptr;
  }
}

std::string XMLDocument::toXMLString() const {
  std::string out;
  for (const auto& c : children_) out += c->toXMLString();
  return out;
}

}  // namespace runtime
