#include "plox/system/util/encoder/XMLCodec.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "plox/system/util/MathUtil.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/io/XMLDocument.hpp"

namespace plox {

using runtime::Node;
using runtime::Value;
using runtime::XMLNode;
using runtime::XMLNodePtr;

namespace {

// Depth is bounded by the parser (XMLDocument::MAX_DEPTH), so plain recursion is safe here.
Value readElement(const XMLNode& e) {
  // Every element read is a data-tree node, a list even while its list part is empty.
  auto node = Node::makeList();
  for (const auto& [name, text] : e.attributes()) node->set(name, Utils::getValueFromString(text));

  const auto& children = e.childNodes();
  if (!children.empty() && children.front()->isText()) {
    // Adjacent text nodes at the start are one text: the writer splits a "]]>" across two
    // character-data sections, and this reads it back whole.
    std::string text;
    for (const auto& c : children) {
      if (!c->isText()) break;
      text += c->nodeValue();
    }
    Value v = Utils::getValueFromString(text);
    if (e.attributes().empty()) return v;
    node->set("value", std::move(v));
    return Value(node);
  }

  std::unordered_map<std::string_view, int> seen;
  for (const auto& c : children) {
    if (c->isElement()) ++seen[c->nodeName()];
  }
  for (const auto& c : children) {
    if (!c->isElement()) continue;  // text after an element: mixed content is outside the format
    const std::string& name = c->nodeName();
    Value v = readElement(*c);
    if (name == "item" || seen[name] >= 2) {
      node->push(std::move(v));
    } else {
      node->set(name, std::move(v));
    }
  }
  return Value(node);
}

// A text in character-data sections; "]]>" cannot stand in one, so it is split across two.
void writeCDATA(std::string& out, std::string_view text) {
  out += "<![CDATA[";
  std::size_t pos = 0;
  for (std::size_t hit; (hit = text.find("]]>", pos)) != std::string_view::npos; pos = hit + 2) {
    out.append(text.substr(pos, hit + 2 - pos));
    out += "]]><![CDATA[";
  }
  out.append(text.substr(pos));
  out += "]]>";
}

class Writer {
 public:
  explicit Writer(const std::optional<std::vector<std::string>>& filter) : filter_(filter) {}

  void body(std::string& out, const Node& node) {
    // A node that holds itself (directly or deeper) is written once on each path, then empty:
    // the tree is a reference graph and a cycle must not run away. The path is a set, so a deep
    // tree costs its size, not its size times its depth.
    // Nodes may also be shared many times over, or nest without end: the walk keeps
    // runtime::WalkBudget's steps (an entry and each byte of its text a step) and goes no deeper
    // than a reader reads, and what lies past them is written empty.
    // The path's length is the nesting; the root element is one level.
    if (path_.size() >= static_cast<std::size_t>(runtime::XMLDocument::MAX_DEPTH - 1) ||
        !path_.insert(&node).second)
      return;
    const auto& list = node.list();
    for (std::size_t i = 0; i < list.size() && !budget_.over(); ++i)
      member(out, MathUtil::toText(static_cast<double>(i)), true, list[i]);
    for (const auto& [name, v] : node.members()) {
      if (budget_.over()) break;
      member(out, name, false, v);
    }
    path_.erase(&node);
  }

 private:
  bool kept(const std::string& key) const {
    return !filter_ || std::find(filter_->begin(), filter_->end(), key) != filter_->end();
  }

  void member(std::string& out, const std::string& key, bool listEntry, const Value& v) {
    if (v.isCallable() || !kept(key)) return;
    if (!budget_.step(1 + key.size() + v.asString().size())) return;
    const bool item = listEntry || key == "item";
    if (item) {
      out += "\n\n<item>";
    } else {
      out += "\n<";
      out += key;
      out += ">";
    }
    inner(out, v);
    if (item) {
      out += "\n</item>";
    } else {
      out += "</";
      out += key;
      out += ">";
    }
  }

  void inner(std::string& out, const Value& v) {
    if (v.isNode()) {
      body(out, *v.asNode());
    } else if (v.isNullish()) {
      // nothing: no text at all
    } else if (v.isNumber()) {
      out += MathUtil::toText(v.asNumber());
    } else {
      writeCDATA(out, v.toString());
    }
  }

  const std::optional<std::vector<std::string>>& filter_;
  std::unordered_set<const Node*> path_;
  runtime::WalkBudget budget_;
};

}  // namespace

Value XMLCodec::dec(std::string_view xml) { return toObject(xml); }

Value XMLCodec::toObject(std::string_view xml) {
  auto doc = runtime::XMLDocument::parse(xml);
  if (!doc) return Value();
  XMLNodePtr root = doc->documentElement();
  if (!root) return Value();
  return readElement(*root);
}

std::string XMLCodec::enc(const Value& value, std::string_view rootName) {
  return toXML(value, std::nullopt, rootName);
}

std::string XMLCodec::toXML(const Value& value,
                            const std::optional<std::vector<std::string>>& filter,
                            std::string_view rootName) {
  std::string out = "<";
  out += rootName;
  out += ">\n";
  if (value.isNode()) Writer(filter).body(out, *value.asNode());
  out += "\n</";
  out += rootName;
  out += ">";
  return out;
}

}  // namespace plox
