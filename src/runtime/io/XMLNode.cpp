/*
 * Builds, links, edits and serialises a tree of element and text nodes. A parent owns its children
 * through shared pointers while a child points back weakly and stores its own position, so
 * appendChild and removeChild have to keep both link directions and the positions in step. The
 * sibling lookups rely on that stored position instead of searching. Serialising walks the tree
 * depth first into one string, passing attribute values and ordinary text through escapeXML on the
 * way.
 */
#include "runtime/io/XMLNode.hpp"

#include <algorithm>

namespace runtime {

XMLNode::XMLNode(XMLNodeType type, std::string name, std::string value, bool cdata)
    : type_(type), name_(std::move(name)), value_(std::move(value)), cdata_(cdata) {}

// Tears a deep tree down without recursing once per level.
XMLNode::~XMLNode() {
  std::vector<XMLNodePtr> pending = std::move(children_);
  while (!pending.empty()) {
    XMLNodePtr n = std::move(pending.back());
    pending.pop_back();
    // A node held only by this list hands its children over before it dies, so its own destructor
    // finds nothing left to walk. A node that is also held elsewhere keeps its subtree intact.
    if (n && n.use_count() == 1) {
      for (auto& c : n->children_) pending.push_back(std::move(c));
      n->children_.clear();
    }
  }
}

XMLNodePtr XMLNode::createElement(std::string name) {
  // The constructor is private, so std::make_shared could not reach it.
  return XMLNodePtr(new XMLNode(XMLNodeType::ELEMENT_NODE, std::move(name), {}, false));
}

XMLNodePtr XMLNode::createText(std::string value, bool cdata) {
  return XMLNodePtr(new XMLNode(XMLNodeType::TEXT_NODE, {}, std::move(value), cdata));
}

const std::string* XMLNode::getAttribute(std::string_view name) const {
  for (const auto& a : attributes_) {
    if (a.first == name) return &a.second;
  }
  return nullptr;
}

void XMLNode::setAttribute(std::string name, std::string value) {
  for (auto& a : attributes_) {
    if (a.first == name) {
      a.second = std::move(value);
      return;
    }
  }
  attributes_.emplace_back(std::move(name), std::move(value));
}

bool XMLNode::removeAttribute(std::string_view name) {
  auto it = std::find_if(attributes_.begin(), attributes_.end(),
                         [&](const Attribute& a) { return a.first == name; });
  if (it == attributes_.end()) return false;
  attributes_.erase(it);
  return true;
}

// Trusts index_ only after checking that the parent is alive and really holds this node at that
// place; a detached node gives -1.
std::ptrdiff_t XMLNode::indexInParent() const {
  XMLNodePtr p = parent_.lock();
  if (!p || index_ >= p->children_.size() || p->children_[index_].get() != this) return -1;
  return static_cast<std::ptrdiff_t>(index_);
}

XMLNodePtr XMLNode::nextSibling() const {
  std::ptrdiff_t i = indexInParent();
  if (i < 0) return nullptr;
  XMLNodePtr p = parent_.lock();
  std::size_t next = static_cast<std::size_t>(i) + 1;
  return next < p->children_.size() ? p->children_[next] : nullptr;
}

XMLNodePtr XMLNode::previousSibling() const {
  std::ptrdiff_t i = indexInParent();
  // Covers both the detached node (-1) and the first child (0), so the subtraction below cannot go
  // under zero.
  if (i <= 0) return nullptr;
  return parent_.lock()->children_[static_cast<std::size_t>(i) - 1];
}

bool XMLNode::appendChild(const XMLNodePtr& child) {
  // Every refusal comes before the first change, so a false result leaves both trees as they were.
  if (!child || !isElement()) return false;
  if (child.get() == this) return false;
  // Only a node with children can be an ancestor of this one.
  if (!child->children_.empty()) {
    // Linking an ancestor below its own descendant would make a ring of shared pointers that no
    // release could free.
    for (XMLNodePtr a = parent_.lock(); a; a = a->parent_.lock()) {
      if (a == child) return false;
    }
  }
  // Detaching comes before children_.size() is read, because the old parent may be this node.
  // Re-appending the first of three children shifts the others to 0 and 1, and the child then gets
  // index 2.
  if (XMLNodePtr old = child->parent_.lock()) old->removeChild(child);
  child->parent_ = weak_from_this();
  child->index_ = children_.size();
  children_.push_back(child);
  return true;
}

bool XMLNode::removeChild(const XMLNodePtr& child) {
  auto it = std::find(children_.begin(), children_.end(), child);
  if (it == children_.end()) return false;
  (*it)->parent_.reset();
  it = children_.erase(it);
  // Everything behind the gap moves down by one: removing index 1 of four turns 2 and 3 into 1 and
  // 2.
  for (; it != children_.end(); ++it) --(*it)->index_;
  return true;
}

std::string XMLNode::textContent() const {
  if (isText()) return value_;
  std::string out;
  std::vector<const XMLNode*> stack{this};
  while (!stack.empty()) {
    const XMLNode* n = stack.back();
    stack.pop_back();
    if (n->isText()) out += n->value_;
    // Pushed last to first so that the first child is popped next and the text comes out in
    // document order.
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
      stack.push_back(it->get());
  }
  return out;
}

std::string escapeXML(std::string_view text, bool attribute) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersands of references already written are not escaped
  // again.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      // Written as references so that reading normalises none of them away.
      case '\r':
        out += "&#13;";
        break;
      case '"':
        if (attribute) {
          out += "&quot;";
          break;
        }
        out += c;
        break;
      case '\n':
        // A literal line feed or tab in an attribute value would be read back as a space.
        if (attribute) {
          out += "&#10;";
          break;
        }
        out += c;
        break;
      case '\t':
        if (attribute) {
          out += "&#9;";
          break;
        }
        out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}

void XMLNode::write(std::string& out) const {
  if (isText()) {
    if (!cdata_) {
      out += escapeXML(value_, false);
      return;
    }
    // "]]>" cannot stand inside one section: close after "]]" and reopen before ">".
    out += "<![CDATA[";
    std::string_view v = value_;
    std::size_t pos;
    // For the text a]]>b the first section ends up holding a]] and the second >b. The search
    // resumes at the ">", so several terminators in one text are each split.
    while ((pos = v.find("]]>")) != std::string_view::npos) {
      out.append(v.substr(0, pos + 2));
      out += "]]><![CDATA[";
      v.remove_prefix(pos + 2);
    }
    out.append(v);
    out += "]]>";
    return;
  }
  out += '<';
  out += name_;
  for (const auto& a : attributes_) {
    out += ' ';
    out += a.first;
    out += "=\"";
    out += escapeXML(a.second, true);
    out += '"';
  }
  if (children_.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  for (const auto& c : children_) c->write(out);
  out += "</";
  out += name_;
  out += '>';
}

std::string XMLNode::toXMLString() const {
  std::string out;
  write(out);
  return out;
}

}  // namespace runtime
