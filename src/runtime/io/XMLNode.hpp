#pragma once
// A small XML DOM: element and text nodes. Elements have a name, attributes in document order and
// child nodes; text nodes carry their text (a character-data section is a text node of its own and
// remembers it was one, so writing keeps it).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runtime {

class XMLNode;
using XMLNodePtr = std::shared_ptr<XMLNode>;

enum class XMLNodeType : int { ELEMENT_NODE = 1, TEXT_NODE = 3 };

class XMLNode : public std::enable_shared_from_this<XMLNode> {
 public:
  using Attribute = std::pair<std::string, std::string>;

  static XMLNodePtr createElement(std::string name);
  static XMLNodePtr createText(std::string value, bool cdata = false);

  XMLNode(const XMLNode&) = delete;
  XMLNode& operator=(const XMLNode&) = delete;

  XMLNodeType nodeType() const { return type_; }
  bool isElement() const { return type_ == XMLNodeType::ELEMENT_NODE; }
  bool isText() const { return type_ == XMLNodeType::TEXT_NODE; }
  // Element name; empty for text nodes.
  const std::string& nodeName() const { return name_; }
  // Text of a text node; empty for elements.
  const std::string& nodeValue() const { return value_; }
  void setNodeValue(std::string v) { value_ = std::move(v); }
  // Whether this text came from (and is written as) a character-data section.
  bool isCDATA() const { return cdata_; }

  // Attributes in document order; names are unique.
  const std::vector<Attribute>& attributes() const { return attributes_; }
  // The attribute's value, or nullptr when absent.
  const std::string* getAttribute(std::string_view name) const;
  // Replaces the value in place when the name exists, else appends.
  void setAttribute(std::string name, std::string value);
  bool removeAttribute(std::string_view name);

  const std::vector<XMLNodePtr>& childNodes() const { return children_; }
  XMLNodePtr firstChild() const { return children_.empty() ? nullptr : children_.front(); }
  XMLNodePtr lastChild() const { return children_.empty() ? nullptr : children_.back(); }
  XMLNodePtr nextSibling() const;
  XMLNodePtr previousSibling() const;
  // The containing element, or nullptr at the top (a document's elements have none).
  XMLNodePtr parentNode() const { return parent_.lock(); }

  // Appends `child` (taking it from its former parent). Text nodes take no children; a node
  // cannot become its own descendant. Returns false when refused.
  bool appendChild(const XMLNodePtr& child);
  bool removeChild(const XMLNodePtr& child);

  // Concatenated text of this node and its descendants.
  std::string textContent() const;
  // XML text of this node: names and texts escaped, CDATA kept as CDATA.
  std::string toXMLString() const;

  ~XMLNode();

 private:
  friend class XMLDocument;  // fills parsed nodes directly (names already known unique)
  XMLNode(XMLNodeType type, std::string name, std::string value, bool cdata);
  std::ptrdiff_t indexInParent() const;
  void write(std::string& out) const;

  XMLNodeType type_;
  std::string name_;
  std::string value_;
  bool cdata_ = false;
  std::vector<Attribute> attributes_;
  std::vector<XMLNodePtr> children_;
  std::weak_ptr<XMLNode> parent_;
  std::size_t index_ = 0;  // place among the parent's children, kept for O(1) sibling steps
};

// Escapes &, <, > and carriage returns and, for attribute values, ", line feeds and tabs, so that
// a parser gives back exactly the text.
std::string escapeXML(std::string_view text, bool attribute);

}  // namespace runtime
