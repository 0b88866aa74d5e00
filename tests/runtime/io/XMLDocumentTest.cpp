/*
 * Checks the reading of XML text into a tree of nodes, the writing of a tree back to text, and the
 * editing of a tree by hand. Many tests go through two helpers: one parses and hands back the
 * document element, the other turns an element's children into strings that can be compared in one
 * step. A refused text gives a null pointer, and a TraceCapture made before the parse shows
 * whether a reason was traced and which. Several tests write a tree and read it again, so reader
 * and writer are held to each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/core/Trace.hpp"
#include "runtime/io/XMLDocument.hpp"

using runtime::TraceCapture;
using runtime::XMLDocument;
using runtime::XMLNode;
using runtime::XMLNodePtr;
using runtime::XMLNodeType;

namespace {

// Null when the text is refused, so callers assert the result before using it. The document
// pointer goes out of scope here, and callers work with the element alone.
XMLNodePtr root(const std::string& text) {
  auto doc = XMLDocument::parse(text);
  return doc ? doc->documentElement() : nullptr;
}

// Describes the children of an element: "name" for elements, "'text'" or "[cdata]" for text.
std::vector<std::string> shape(const XMLNodePtr& e) {
  // For <a>x<![CDATA[y]]>z</a> the result is 'x', [y], 'z'. The marks keep an element named x, a
  // text x and a CDATA section x apart.
  std::vector<std::string> out;
  for (const auto& c : e->childNodes()) {
    if (c->isElement()) {
      out.push_back(c->nodeName());
    } else if (c->isCDATA()) {
      out.push_back("[" + c->nodeValue() + "]");
    } else {
      out.push_back("'" + c->nodeValue() + "'");
    }
  }
  return out;
}

}  // namespace

TEST(XMLDocument, ElementsAttributesAndTextInDocumentOrder) {
  XMLNodePtr r =
      root("<data z='1' a=\"two\" m=''><b>x &amp; &lt;y&gt; &#65;</b><c/><b>2</b></data>");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nodeType(), XMLNodeType::ELEMENT_NODE);
  EXPECT_EQ(r->nodeName(), "data");
  // Attributes come in the order written, z before a, and an empty value still counts as an
  // attribute.
  ASSERT_EQ(r->attributes().size(), 3u);
  EXPECT_EQ(r->attributes()[0], (XMLNode::Attribute{"z", "1"}));
  EXPECT_EQ(r->attributes()[1], (XMLNode::Attribute{"a", "two"}));
  EXPECT_EQ(r->attributes()[2], (XMLNode::Attribute{"m", ""}));
  ASSERT_NE(r->getAttribute("a"), nullptr);
  EXPECT_EQ(*r->getAttribute("a"), "two");
  EXPECT_EQ(r->getAttribute("nope"), nullptr);
  EXPECT_EQ(shape(r), (std::vector<std::string>{"b", "c", "b"}));

  XMLNodePtr b = r->firstChild();
  ASSERT_TRUE(b);
  ASSERT_TRUE(b->firstChild());
  EXPECT_EQ(b->firstChild()->nodeType(), XMLNodeType::TEXT_NODE);
  // Character and entity references are decoded into the surrounding text, which stays a single
  // node.
  EXPECT_EQ(b->firstChild()->nodeValue(), "x & <y> A");
  EXPECT_EQ(b->parentNode(), r);
  EXPECT_EQ(b->nextSibling()->nodeName(), "c");
  // The children are b, c, b: two steps reach the last one and the third gives null.
  EXPECT_EQ(b->nextSibling()->nextSibling()->nextSibling(), nullptr);
  EXPECT_EQ(r->lastChild()->previousSibling()->nodeName(), "c");
  EXPECT_EQ(r->parentNode(), nullptr);
}

TEST(XMLDocument, WhiteSpaceTextDroppedButKeptAroundRealText) {
  XMLNodePtr r = root("<data>\n  <item>10\n</item>\n\t<item> </item>\r\n</data>");
  ASSERT_TRUE(r);
  ASSERT_EQ(shape(r), (std::vector<std::string>{"item", "item"}));
  // White space next to real text is kept, so "10\n" holds its line end, while the item with only
  // a space has no child at all.
  EXPECT_EQ(shape(r->childNodes()[0]), (std::vector<std::string>{"'10\n'"}));
  EXPECT_TRUE(r->childNodes()[1]->childNodes().empty());
}

TEST(XMLDocument, EveryCDATASectionIsATextNodeOfItsOwn) {
  struct Case {
    const char* xml;
    std::vector<std::string> children;
  } cases[] = {
      {"<a><![CDATA[]]></a>", {"[]"}},
      {"<a><![CDATA[<b>&amp;</b>]]></a>", {"[<b>&amp;</b>]"}},
      {"<a>x<![CDATA[y]]>z</a>", {"'x'", "[y]", "'z'"}},
      {"<a><![CDATA[]]><![CDATA[ ]]></a>", {"[]", "[ ]"}},
      {"<a><![CDATA[one]]]]><![CDATA[>two]]></a>", {"[one]]]", "[>two]"}},
  };
  // Empty and blank sections are kept, unlike blank text. In the last case the first section ends
  // at the first "]]>", so "one]]]]>" leaves "one]]", and ">two" comes from the second section.
  for (const auto& c : cases) {
    XMLNodePtr r = root(c.xml);
    ASSERT_TRUE(r) << c.xml;
    EXPECT_EQ(shape(r), c.children) << c.xml;
  }
}

TEST(XMLDocument, CommentsAndProcessingInstructionsAreSkipped) {
  XMLNodePtr r = root("<?xml version='1.0'?><!-- a --><a><!-- b --><?pi x?><b/></a><!-- c -->");
  ASSERT_TRUE(r);
  EXPECT_EQ(shape(r), (std::vector<std::string>{"b"}));
}

TEST(XMLDocument, FirstTopLevelElementIsTheDocumentElement) {
  auto doc = XMLDocument::parse("<a/><b/>");
  ASSERT_TRUE(doc);
  // A second top-level element is accepted and kept among the document's children.
  ASSERT_EQ(doc->childNodes().size(), 2u);
  EXPECT_EQ(doc->documentElement()->nodeName(), "a");
}

TEST(XMLDocument, DoctypeNeverExpandsEntities) {
  const std::string laughs =
      "<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;\">"
      "<!ENTITY lol3 \"&lol2;&lol2;&lol2;&lol2;&lol2;\">]><lolz a=\"&lol3;\">&lol3;</lolz>";
  const std::string external =
      "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\"><!ENTITY % p SYSTEM "
      "\"http://127.0.0.1:1/x.dtd\"> %p;]><x>&e;</x>";
  const std::string publicId =
      "<!DOCTYPE x PUBLIC \"-//x//y\" \"http://127.0.0.1:1/x.dtd\"><x>&e;</x>";

  // The reference stays as written in both text and attribute. Expanded, &lol3; would be five
  // times five, or 25, copies of "lol".
  XMLNodePtr r = root(laughs);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->textContent(), "&lol3;");
  EXPECT_EQ(*r->getAttribute("a"), "&lol3;");
  // A doctype that names an outside resource does not stop the parse; the reference to its entity
  // is plain text too.
  for (const auto& text : {external, publicId}) {
    XMLNodePtr x = root(text);
    ASSERT_TRUE(x) << text;
    EXPECT_EQ(x->textContent(), "&e;") << text;
  }
}

TEST(XMLDocument, MalformedGivesNothingAndATraceLine) {
  // These fail at different stages: some have no element at all, some break inside one, and <a/><
  // breaks only after a complete element, so a good start is not enough.
  const char* cases[] = {
      "<a>",       "<a></b>",       "<a b='1' b='2'/>",  "<a b=1/>",
      "text only", "<!-- only -->", "<a><![CDATA[x</a>", "</a>",
      "<a\x01/>",  "<a/><",         "<!DOCTYPE x [",
  };
  for (const char* text : cases) {
    TraceCapture trace;
    EXPECT_EQ(XMLDocument::parse(text), nullptr) << text;
    EXPECT_TRUE(trace.contains("XMLDocument: malformed XML")) << text;
  }
}

TEST(XMLDocument, EmptyTextGivesNothingQuietly) {
  for (const char* text : {"", " \n\t\r "}) {
    TraceCapture trace;
    // Null alone does not mean malformed: text that is empty or only white space gives null
    // without a trace line.
    EXPECT_EQ(XMLDocument::parse(text), nullptr);
    EXPECT_TRUE(trace.lines().empty());
  }
}

TEST(XMLDocument, EmbeddedNulIsNotTheEnd) {
  // The length 11 counts eight bytes of <a>x</a>, the NUL and two bytes of <b. Read as a C string,
  // the text would end at the NUL and look complete.
  std::string text("<a>x</a>\0<b", 11);
  TraceCapture trace;
  EXPECT_EQ(XMLDocument::parse(text), nullptr);
  EXPECT_TRUE(trace.contains("NUL"));
}

TEST(XMLDocument, WideEncodingsAreNamed) {
  using namespace std::string_literals;
  // The s suffix keeps the NUL bytes inside these literals; a plain literal would be cut at the
  // first one. The first and third texts open with a byte order mark that names the encoding,
  // while the second has none, so its message leaves two possibilities.
  const std::pair<std::string, const char*> cases[] = {
      {"\xff\xfe<\0a\0/\0>\0"s, "UTF-16, not UTF-8"},
      {"<\0a\0/\0>\0"s, "UTF-16 or UTF-32, not UTF-8"},
      {"\0\0\xfe\xff\0\0\0<"s, "UTF-32, not UTF-8"},
  };
  for (const auto& [text, want] : cases) {
    TraceCapture trace;
    EXPECT_EQ(XMLDocument::parse(text), nullptr);
    EXPECT_TRUE(trace.contains(want)) << want;
  }
}

TEST(XMLDocument, NestingLimit) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "<a>";
    for (int i = 0; i < depth; ++i) s += "</a>";
    return s;
  };
  // The limit itself is allowed; one level more is refused.
  EXPECT_TRUE(XMLDocument::parse(nested(XMLDocument::MAX_DEPTH)));
  TraceCapture trace;
  EXPECT_EQ(XMLDocument::parse(nested(XMLDocument::MAX_DEPTH + 1)), nullptr);
  EXPECT_TRUE(trace.contains("nesting"));
  // Far deeper than any stack could recurse: still refused cleanly.
  EXPECT_EQ(XMLDocument::parse(nested(200000)), nullptr);
}

TEST(XMLNode, WriterEscapesAndReadsBack) {
  XMLNodePtr data = XMLNode::createElement("data");
  data->setAttribute("q", "a\"b<&");
  XMLNodePtr t = XMLNode::createElement("t");
  t->appendChild(XMLNode::createText("1 < 2 & 3 > 0"));
  data->appendChild(t);
  XMLNodePtr c = XMLNode::createElement("c");
  // The second argument makes the text a CDATA section.
  c->appendChild(XMLNode::createText("x]]>y<z>", true));
  data->appendChild(c);
  data->appendChild(XMLNode::createElement("empty"));

  std::string text = data->toXMLString();
  // A CDATA section cannot contain "]]>", so the writer ends one after "x]]" and opens another for
  // ">y<z>". An element without children is written in the short form.
  EXPECT_EQ(text,
            "<data q=\"a&quot;b&lt;&amp;\"><t>1 &lt; 2 &amp; 3 &gt; 0</t>"
            "<c><![CDATA[x]]]]><![CDATA[>y<z>]]></c><empty/></data>");
  XMLNodePtr back = root(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back->getAttribute("q"), "a\"b<&");
  EXPECT_EQ(back->childNodes()[0]->textContent(), "1 < 2 & 3 > 0");
  // The split section comes back as two nodes; textContent joins them, so the text is the same
  // although the tree is not.
  EXPECT_EQ(back->childNodes()[1]->textContent(), "x]]>y<z>");
}

TEST(XMLNode, LineEndsAndTabsSurviveAWriteAndARead) {
  // A conforming XML reader turns raw line ends and tabs in an attribute into spaces, and a raw
  // carriage return in text into a line feed. Values such as these therefore survive only when
  // written as character references.
  XMLNodePtr r = root("<a v=\"x&#10;y&#9;z&#13;\">p&#13;\nq\tr</a>");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r->getAttribute("v"), "x\ny\tz\r");
  EXPECT_EQ(r->textContent(), "p\r\nq\tr");
  XMLNodePtr back = root(r->toXMLString());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back->getAttribute("v"), "x\ny\tz\r");
  EXPECT_EQ(back->textContent(), "p\r\nq\tr");
}

TEST(XMLNode, TreeEditingKeepsParentsRight) {
  XMLNodePtr a = XMLNode::createElement("a");
  XMLNodePtr b = XMLNode::createElement("b");
  XMLNodePtr c = XMLNode::createElement("c");
  EXPECT_TRUE(a->appendChild(b));
  EXPECT_TRUE(b->appendChild(c));
  EXPECT_FALSE(c->appendChild(a));  // would make a cycle
  // A node cannot be its own child, and below, a text node takes no children.
  EXPECT_FALSE(b->appendChild(b));
  XMLNodePtr text = XMLNode::createText("t");
  EXPECT_FALSE(text->appendChild(XMLNode::createElement("x")));

  EXPECT_TRUE(a->appendChild(c));  // moves c up from b
  EXPECT_TRUE(b->childNodes().empty());
  EXPECT_EQ(c->parentNode(), a);
  // Moving c appended it after b, so the two are now siblings.
  EXPECT_EQ(b->nextSibling(), c);
  EXPECT_TRUE(a->removeChild(b));
  EXPECT_EQ(b->parentNode(), nullptr);
  EXPECT_EQ(a->firstChild(), c);

  a->setAttribute("k", "1");
  a->setAttribute("j", "2");
  // Setting a name that exists changes the value in place: k stays before j.
  a->setAttribute("k", "3");
  EXPECT_EQ(a->attributes(), (std::vector<XMLNode::Attribute>{{"k", "3"}, {"j", "2"}}));
  EXPECT_TRUE(a->removeAttribute("k"));
  EXPECT_FALSE(a->removeAttribute("k"));
}

TEST(XMLNode, SiblingStepsStayRightAfterRemovals) {
  XMLNodePtr p = XMLNode::createElement("p");
  // The vector keeps the removed nodes alive so that their sibling links can be asked for
  // afterwards.
  std::vector<XMLNodePtr> kids;
  for (int i = 0; i < 6; ++i) {
    kids.push_back(XMLNode::createElement("k" + std::to_string(i)));
    p->appendChild(kids.back());
  }
  p->removeChild(kids[1]);
  p->removeChild(kids[4]);
  XMLNodePtr other = XMLNode::createElement("other");
  other->appendChild(kids[2]);  // moved away
  std::vector<std::string> names;
  for (XMLNodePtr c = p->firstChild(); c; c = c->nextSibling()) names.push_back(c->nodeName());
  EXPECT_EQ(names, (std::vector<std::string>{"k0", "k3", "k5"}));
  // k5 was added at index 5 and now sits at index 2, so a position remembered from before the
  // removals would give the wrong neighbour.
  EXPECT_EQ(kids[5]->previousSibling(), kids[3]);
  EXPECT_EQ(kids[1]->nextSibling(), nullptr);
  EXPECT_EQ(kids[2]->previousSibling(), nullptr);
  EXPECT_EQ(kids[2]->parentNode(), other);
}

TEST(XMLDocument, ManyAttributesAndChildren) {
  std::string text = "<a";
  for (int i = 0; i < 20000; ++i) text += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
  text += ">";
  for (int i = 0; i < 20000; ++i) text += "<c/>";
  text += "</a>";
  XMLNodePtr r = root(text);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->attributes().size(), 20000u);
  EXPECT_EQ(*r->getAttribute("n19999"), "19999");
  std::size_t n = 0;
  // If each step searched the parent's list from the start, this walk would cost about 200 million
  // looks for 20000 children.
  for (XMLNodePtr c = r->firstChild(); c; c = c->nextSibling()) ++n;
  EXPECT_EQ(n, 20000u);
  TraceCapture trace;
  // The repeated name is found although another attribute lies between the two.
  EXPECT_EQ(root("<a x='1' y='2' x='3'/>"), nullptr);
  EXPECT_TRUE(trace.contains("duplicate attribute \"x\""));
}

TEST(XMLNode, DeepTreeIsReleasedWithoutRecursion) {
  XMLNodePtr top = XMLNode::createElement("a");
  XMLNodePtr cur = top;
  for (int i = 0; i < 300000; ++i) {
    XMLNodePtr n = XMLNode::createElement("a");
    cur->appendChild(n);
    cur = n;
  }
  // cur still refers to the deepest node; letting it go first leaves top as the last handle, so
  // the next line releases the whole chain.
  cur.reset();
  top.reset();  // would overflow the stack if destruction recursed
  SUCCEED();
}

TEST(XMLDocument, ByteOrderMarkAndUtf8TextPass) {
  // The three leading bytes are the UTF-8 byte order mark, which must not count as text before the
  // element. Characters beyond ASCII come through as the same bytes.
  XMLNodePtr r = root("\xEF\xBB\xBF<a n=\"\xC3\xA9\">\xE2\x82\xAC</a>");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r->getAttribute("n"), "\xC3\xA9");
  EXPECT_EQ(r->textContent(), "\xE2\x82\xAC");
}
