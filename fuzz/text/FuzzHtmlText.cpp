// Reads arbitrary text as the HTML subset of text fields (texts come from the configuration and
// from the network). The parse must give consistent runs and paragraphs over valid UTF-8; then a
// text field takes the same text, is laid out (the first byte picks multiline, word wrap, auto
// size and the box) and drawn, and its link lookup is asked, so Pango's lazy work runs too.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/HtmlText.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/CairoPaintContext.hpp"

// The font libraries keep caches for the process, which the leak check would report at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// A valid UTF-8 text, as sanitizeUtf8 promises (no NUL either).
bool validUtf8(const std::string& s) {
  return runtime::HtmlText::sanitizeUtf8(s) == s && s.find('\0') == std::string::npos;
}

void checkStyled(const runtime::StyledText& t) {
  if (!validUtf8(t.plain)) __builtin_trap();
  std::size_t at = 0;
  for (const auto& r : t.runs) {
    if (r.start != at || r.end <= r.start || r.end > t.plain.size()) __builtin_trap();
    at = r.end;
  }
  if (at != t.plain.size()) __builtin_trap();
  std::size_t p = 0;
  for (const auto& g : t.paragraphs) {
    if (g.start != p || g.end < g.start || g.end > t.plain.size()) __builtin_trap();
    if (g.end < t.plain.size() && t.plain[g.end] != '\n') __builtin_trap();
    p = g.end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 16384) return 0;
  const std::uint8_t flags = data[0];
  const std::string html(reinterpret_cast<const char*>(data) + 1, size - 1);

  runtime::TextFormat base;
  base.font = "sans";
  base.size = 12;
  base.color = 0;
  base.bold = base.italic = base.underline = false;
  base.align = runtime::TextFormatAlign::LEFT;
  base.leading = 0;
  base.letterSpacing = 0;
  base.url = "";
  base.target = "";
  checkStyled(runtime::HtmlText::parse(html, base));
  checkStyled(runtime::HtmlText::fromPlain(html, base));

  runtime::TextField field;
  field.setMultiline(flags & 1);
  field.setWordWrap(flags & 2);
  field.setAutoSize((flags & 4) ? runtime::TextFieldAutoSize::LEFT
                                : runtime::TextFieldAutoSize::NONE);
  field.setWidth(flags & 8 ? 40 : 300);
  field.setHtmlText(html);
  (void)field.textWidth();
  (void)field.textHeight();
  (void)field.numLines();
  (void)field.length();
  (void)field.linkAt(5, 5);
  (void)field.contentBounds(false);

  runtime::BitmapData target(64, 64, true, 0);
  cairo_t* cr = cairo_create(target.surface());
  {
    runtime::CairoPaintContext ctx(cr);
    field.paintContent(ctx);
  }
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) __builtin_trap();
  cairo_destroy(cr);
  return 0;
}
