// Text fields: HTML subset to layout, lenient markup, sizing, links.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PaintInto.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"

using namespace runtime;

// Checks the way from markup to screen. HtmlText::parse turns HTML into plain text with runs and
// paragraphs, TextField measures and wraps text and sizes its box, and one test paints into a real
// bitmap to look for ink. The Links tests swap in their own link handler and send pointer events
// through a stage, so a click passes through hit testing and the field's layout before it reaches
// the handler.
TEST(HtmlText, FormatsRunsAndParagraphs) {
  TextFormat base;
  base.font = "DejaVu Sans";
  base.size = 12;
  base.color = 0;
  base.bold = base.italic = base.underline = false;
  base.align = TextFormatAlign::LEFT;
  StyledText t = HtmlText::parse(
      "<p align='center'>A <b>bold</b> <FONT COLOR=\"#FF0000\" size=\"+4\" "
      "face=\"Nope\">red</FONT></p>"
      "<p>next<br>line &amp; &lt;more&gt; &#65;&#x42;</p>",
      base);
  // The border between two paragraphs and the br each give one newline, and the closing p at the
  // end gives none, so two newlines make three paragraphs. The numeric entities 65 and hex 42 are
  // "A" and "B".
  EXPECT_EQ(t.plain, "A bold red\nnext\nline & <more> AB");
  ASSERT_EQ(t.paragraphs.size(), 3u);
  EXPECT_EQ(t.paragraphs[0].align, TextFormatAlign::CENTER);
  EXPECT_EQ(t.paragraphs[1].align, TextFormatAlign::LEFT);
  EXPECT_EQ(t.paragraphs[2].align, TextFormatAlign::LEFT);  // a br stays in its paragraph's align
  bool sawBold = false, sawRed = false;
  for (const auto& r : t.runs) {
    // A run is a half-open range of offsets into the plain text. The flags are set only if a run
    // covers exactly the word, so one merged with its neighbours would fail.
    std::string piece = t.plain.substr(r.start, r.end - r.start);
    if (piece == "bold") sawBold = r.format.bold.value_or(false);
    if (piece == "red") {
      // "+4" is relative to the base size, 12 + 4 = 16. The face is kept as written, with no check
      // here that such a font exists.
      sawRed = r.format.color == 0xFF0000u && r.format.size == 16.0 && r.format.font == "Nope";
    }
  }
  EXPECT_TRUE(sawBold);
  EXPECT_TRUE(sawRed);
}

TEST(HtmlText, BadMarkupNeverFails) {
  TextFormat base;
  base.size = 12;
  struct Case {
    const char* html;
    const char* plain;
  } cases[] = {
      {"<b>unclosed", "unclosed"},
      {"a < b & c", "a < b & c"},
      {"</i>stray close", "stray close"},
      {"<a href='x>never closed", "<a href='x>never closed"},
      {"<font size='huge'>x</font>", "x"},
      {"<unknown attr=1>kept</unknown>", "kept"},
      {"&#0;&#xD800;&bogus;", "\xEF\xBF\xBD\xEF\xBF\xBD&bogus;"},
      {"bad \xFF\xFE bytes", "bad \xEF\xBF\xBD\xEF\xBF\xBD bytes"},
      {"<!-- comment -->after", "after"},
      {"<b><i>crossed</b></i>", "crossed"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // What can't be read as markup stays as text, such as a tag whose quote never closes. Code
    // point 0, a lone surrogate and each invalid byte become U+FFFD, bytes EF BF BD. The field has
    // to give the same text as the parser.
    StyledText t = HtmlText::parse(c.html, base);
    EXPECT_EQ(t.plain, c.plain) << c.html;
    TextField tf;
    tf.setHtmlText(c.html);
    EXPECT_EQ(tf.text(), c.plain) << c.html;
    // Holds for the empty string too: a field without text still counts one line.
    EXPECT_GE(tf.numLines(), 1);
  }
}

// Texts of many '<' that never close, or of many '&' that end no entity, are text; each '<'
// once cost a look to the end of the text (seconds for 15 KB), now the whole read is linear.
TEST(HtmlText, RunsOfUnclosedMarkupAreText) {
  TextFormat base;
  base.size = 12;
  std::string spaces, quotes, amps;
  for (int i = 0; i < 5000; ++i) spaces += "<a ";
  for (int i = 0; i < 2500; ++i) quotes += "<a x='";
  amps.assign(16000, '&');
  for (const std::string& html : {spaces, quotes, amps}) {
    EXPECT_EQ(HtmlText::parse(html, base).plain, html) << html.substr(0, 12);
  }
  // A '<' that does not close leaves the tags after it whole, also ones its scan passed over.
  struct Case {
    const char* html;
    const char* plain;
    bool bold;  // the last run
  } cases[] = {
      {"<a x='<b>bold</b>", "<a x='bold", true},
      {"<a x='<b y='>bold", "bold", false},  // the '<' and '>' in a quoted value are the value's
      {"<b <i>bold", "bold", true},
      {"&amp&amp;&#65", "&amp&&#65", false},
  };
  for (const auto& c : cases) {
    StyledText t = HtmlText::parse(c.html, base);
    EXPECT_EQ(t.plain, c.plain) << c.html;
    ASSERT_FALSE(t.runs.empty()) << c.html;
    EXPECT_EQ(t.runs.back().format.bold.value_or(false), c.bold) << c.html;
  }
  // Closing tags of names that are not open pass by; open ones still close.
  std::string closes = "<b>";
  for (int i = 0; i < 3000; ++i) closes += "</x>";
  closes += "b</b>n";
  StyledText t = HtmlText::parse(closes, base);
  EXPECT_EQ(t.plain, "bn");
  ASSERT_EQ(t.runs.size(), 2u);
  EXPECT_TRUE(t.runs[0].format.bold.value_or(false));
  EXPECT_FALSE(t.runs[1].format.bold.value_or(false));
}

// Every run holds its own format: a long address over many short runs cost its length for each
// (hundreds of MB from a text of a few hundred KB), so over-long names and addresses are dropped.
TEST(HtmlText, OverLongFaceTargetAndAddressAreNotTaken) {
  TextFormat base;
  base.size = 12;
  base.font = "Base";
  const std::string longAddress = "http://x/" + std::string(4096, 'u');
  const std::string address = "http://x/" + std::string(4087, 'u');  // 4096 bytes
  const std::string longName(257, 'f');
  StyledText t = HtmlText::parse("<a href='" + longAddress + "' target='" + longName + "'>a</a>" +
                                     "<a href='" + address + "' target='_blank'>b</a>" +
                                     "<font face='" + longName + "'>c</font>",
                                 base);
  ASSERT_EQ(t.plain, "abc");
  ASSERT_EQ(t.runs.size(), 3u);
  EXPECT_EQ(t.runs[0].format.url, "");
  EXPECT_EQ(t.runs[0].format.target, "");
  EXPECT_EQ(t.runs[1].format.url, address);
  EXPECT_EQ(t.runs[1].format.target, "_blank");
  EXPECT_EQ(t.runs[2].format.font, "Base");
}

TEST(TextField, MeasuresAndAutoSizes) {
  TextField tf;
  tf.setText("Hello");
  double w = tf.textWidth(), h = tf.textHeight();
  EXPECT_GT(w, 10);
  EXPECT_GT(h, 8);
  EXPECT_DOUBLE_EQ(tf.width(), 100);  // no auto-size: the box stays
  tf.setAutoSize("left");
  // The width is rounded up and gets 2 pixels of margin on each side, so a text 27.3 wide would
  // need a box of 28 + 4 = 32.
  EXPECT_NEAR(tf.width(), std::ceil(w) + 4, 1e-9);
  EXPECT_NEAR(tf.height(), std::ceil(h) + 4, 1e-9);

  TextFormat big;
  big.size = 24;
  tf.setDefaultTextFormat(big);
  tf.setText("Hello");
  EXPECT_GT(tf.textWidth(), w * 1.5);

  // Centre auto-size keeps the middle where it was.
  TextField c;
  // A new field is 100 wide, so at x = 100 its middle is at 150; auto-sizing has to move x as the
  // width changes.
  c.setX(100);
  c.setAutoSize(TextFieldAutoSize::CENTER);
  c.setText("Wide text here");
  EXPECT_NEAR(c.x() + c.width() / 2, 150, 0.5);

  // The width setter changes the box, not the scale.
  c.setAutoSize(TextFieldAutoSize::NONE);
  c.setWidth(300);
  EXPECT_DOUBLE_EQ(c.scaleX(), 1);
  EXPECT_DOUBLE_EQ(c.width(), 300);
}

TEST(TextField, WordWrapAndLines) {
  TextField tf;
  tf.setWidth(60);
  tf.setText("one two three four five six");
  EXPECT_EQ(tf.numLines(), 1);
  tf.setWordWrap(true);
  tf.setMultiline(true);
  EXPECT_GT(tf.numLines(), 2);
  tf.setAutoSize(TextFieldAutoSize::LEFT);
  EXPECT_DOUBLE_EQ(tf.width(), 60);  // wrapped: only the height follows the text
  EXPECT_NEAR(tf.height(), std::ceil(tf.textHeight()) + 4, 1e-9);
  tf.setText("a\r\nb\rc");
  // "\r\n" counts as one break and a lone "\r" as another, both stored as "\n".
  EXPECT_EQ(tf.text(), "a\nb\nc");
  EXPECT_EQ(tf.numLines(), 3);
}

TEST(TextField, NonFiniteSizesAndPointsAreHarmless) {
  TextField tf;
  TextFormat f;
  // Every ordered comparison with NaN is false, so a plain range check such as "size < 1" would
  // let it through into the layout.
  f.size = std::nan("");
  f.leading = std::nan("");
  tf.setDefaultTextFormat(f);
  tf.setHtmlText("<a href='http://x'>x</a>");
  tf.setWidth(std::nan(""));
  tf.setWordWrap(true);
  EXPECT_GT(tf.textHeight(), 0);
  EXPECT_EQ(tf.linkAt(std::nan(""), 5), "");
  // These are finite but far beyond the range of an int, where converting a double is undefined in
  // C++.
  EXPECT_EQ(tf.linkAt(1e300, -1e300), "");
}

TEST(TextField, PaintsText) {
  TextField tf;
  TextFormat f;
  f.size = 20;
  f.color = 0x0000FF;
  tf.setDefaultTextFormat(f);
  tf.setText("MMMM");
  tf.setAutoSize(TextFieldAutoSize::LEFT);
  auto bmp = BitmapData::create(120, 40, true, 0);
  testing_support::paintInto(*bmp, [&](PaintContext& ctx) { tf.paintContent(ctx); });
  // Masking with 0xFF000000 and looking for pixels that differ from zero gives the bounds of
  // everything with some alpha, that is, of the drawn glyphs.
  Rectangle ink = bmp->getColorBoundsRect(0xFF000000, 0x00000000, false);
  EXPECT_FALSE(ink.isEmpty());
  EXPECT_LE(ink.right(), tf.width() + 1);
}

// The link handler is shared by all text fields, so the old one is saved before SetUp replaces it
// and put back in TearDown. Left in place, the lambda would keep a pointer to a fixture that no
// longer exists.
struct Links : ::testing::Test {
  std::string url, target;
  int calls = 0;
  TextField::LinkHandler previous = TextField::linkHandler();
  void SetUp() override {
    TextField::setLinkHandler([this](const std::string& u, const std::string& t) {
      url = u;
      target = t;
      ++calls;
    });
  }
  void TearDown() override { TextField::setLinkHandler(previous); }
};

TEST_F(Links, ClickOnALinkCallsTheHandler) {
  auto stage = std::make_shared<Stage>(400, 100);
  auto tf = std::make_shared<TextField>();
  tf->setWidth(300);
  tf->setHeight(40);
  tf->setHtmlText("<a href=\"https://example.com/?a=1&amp;b=2\" target=\"_blank\">link</a> plain");
  stage->addChild(tf);
  tf->setX(10);

  // The field starts at x = 10, so 14 is 4 pixels into the box and 2 past its margin, on the first
  // letter of the link. Pressing and releasing at one point makes the click.
  stage->pointerDown(14, 10);
  stage->pointerUp(14, 10);
  EXPECT_EQ(calls, 1);
  // Entities are decoded inside attributes too, so the handler gets "&" and not "&amp;".
  EXPECT_EQ(url, "https://example.com/?a=1&b=2");
  EXPECT_EQ(target, "_blank");

  double plainX = 10 + 2 + tf->textWidth() - 3;  // inside "plain"
  stage->pointerDown(plainX, 10);
  stage->pointerUp(plainX, 10);
  stage->pointerDown(250, 10);  // in the box, past the text
  stage->pointerUp(250, 10);
  EXPECT_EQ(calls, 1);

  // A listener that cancels the click keeps the link shut.
  tf->addEventListener(MouseEvent::CLICK, [](Event& e) { e.preventDefault(); });
  stage->pointerDown(14, 10);
  stage->pointerUp(14, 10);
  EXPECT_EQ(calls, 2);
}
