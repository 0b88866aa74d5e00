/*
 * Lays out, measures and draws styled text with Pango, and opens links on a click. Setters that
 * affect the text or its shape end in changed(), which drops the cached layout, lets auto-size
 * refit the box and asks for a repaint. layout() builds one Pango layout per paragraph on first
 * need; measuring, painting and linkAt() then read that same result. Paragraph and run positions
 * are byte offsets into content_.plain, and Pango also counts in bytes, so they need only shifting
 * by the paragraph's start.
 */
#include "runtime/display/TextField.hpp"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace runtime {
namespace {
constexpr const char* kFallbackFont = "DejaVu Sans";

// One context per thread, made on first use and released when the thread ends. Callers borrow the
// pointer and must not unref it.
PangoContext* pangoContext() {
  struct Holder {
    PangoContext* ctx = nullptr;
    Holder() {
      ctx = pango_font_map_create_context(pango_cairo_font_map_get_default());
      // Unhinted metrics: the layout must not depend on the scale it is drawn at.
      cairo_font_options_t* opts = cairo_font_options_create();
      cairo_font_options_set_hint_metrics(opts, CAIRO_HINT_METRICS_OFF);
      cairo_font_options_set_hint_style(opts, CAIRO_HINT_STYLE_NONE);
      cairo_font_options_set_antialias(opts, CAIRO_ANTIALIAS_GRAY);
      pango_cairo_context_set_font_options(ctx, opts);
      cairo_font_options_destroy(opts);
      // At 72 dots per inch one point equals one unit. fontFor sets absolute sizes, which do not
      // depend on this.
      pango_cairo_context_set_resolution(ctx, 72);
    }
    ~Holder() { g_object_unref(ctx); }
  };
  thread_local Holder h;
  return h.ctx;
}

// The cast to unsigned char matters: passing a negative char, as in UTF-8 bytes above 0x7F, to
// tolower is undefined.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The installed family for a requested face: the generic names map to DejaVu, unknown faces to
// DejaVu Sans. A comma list takes its first installed name.
std::string resolveFamily(const std::string& requested) {
  // Listed once per process in lower case, so lookups ignore case and a font installed later is
  // not seen.
  static const std::set<std::string> installed = [] {
    std::set<std::string> out;
    PangoFontFamily** families = nullptr;
    int n = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &families, &n);
    for (int i = 0; i < n; ++i) out.insert(lower(pango_font_family_get_name(families[i])));
    g_free(families);
    return out;
  }();
  std::size_t start = 0;
  // The test is <= so that an empty request or a trailing comma still gives one last, empty name,
  // which matches nothing and ends in the fallback.
  while (start <= requested.size()) {
    std::size_t comma = requested.find(',', start);
    std::string name =
        requested.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // For a name of only blanks or quotes both searches return npos: the first erase clears it,
    // and npos + 1 wraps to 0, so the second is harmless.
    name.erase(0, name.find_first_not_of(" \t'\""));
    name.erase(name.find_last_not_of(" \t'\"") + 1);
    std::string l = lower(name);
    if (l == "_sans") return kFallbackFont;
    if (l == "_serif" && installed.count("dejavu serif")) return "DejaVu Serif";
    if (l == "_typewriter" && installed.count("dejavu sans mono")) return "DejaVu Sans Mono";
    // Names starting with an underscore are generic, so one that was not matched above is skipped
    // and the next in the list is tried. The name goes back in the caller's spelling, not in lower
    // case.
    if (!l.empty() && l[0] != '_' && installed.count(l)) return name;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return kFallbackFont;
}

// Gives the basic members a value, so that merging a partial format over it leaves none of them
// unset.
TextFormat baseFormat() {
  TextFormat f;
  f.font = kFallbackFont;
  f.size = 12;
  f.color = 0;
  f.bold = false;
  f.italic = false;
  f.underline = false;
  f.align = TextFormatAlign::LEFT;
  f.leading = 0;
  f.letterSpacing = 0;
  return f;
}

// The caller owns the returned description and must free it.
PangoFontDescription* fontFor(const TextFormat& f) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, resolveFamily(f.font.value_or(kFallbackFont)).c_str());
  double size = f.size.value_or(12);
  // Written as a negation so that NaN also falls back to 12, as do zero, negative sizes and 0.5.
  if (!(size >= 1)) size = 12;
  pango_font_description_set_absolute_size(d, std::min(size, 1000.0) * PANGO_SCALE);
  pango_font_description_set_weight(
      d, f.bold.value_or(false) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(
      d, f.italic.value_or(false) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return d;
}

// The share of the spare width that goes to the left of the text. JUSTIFY counts as left here,
// since lines are only stretched when wrapping.
double alignFactor(TextFormatAlign a) {
  switch (a) {
    case TextFormatAlign::CENTER:
      return 0.5;
    case TextFormatAlign::RIGHT:
      return 1;
    default:
      return 0;
  }
}
}  // namespace

// The cached result of one layout pass. It owns one reference to each paragraph's PangoLayout;
// Para itself is a plain record that does not release it, and copying is deleted because two
// owners would unref twice.
struct TextField::Layout {
  struct Para {
    PangoLayout* layout = nullptr;
    std::size_t start = 0;
    double y = 0, width = 0, height = 0;
    TextFormatAlign align = TextFormatAlign::LEFT;
  };
  std::vector<Para> paras;
  double textWidth = 0, textHeight = 0;
  int lines = 0;
  // Above 0 when word wrap is on, otherwise -1.
  double wrapWidth = -1;

  Layout() = default;
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  ~Layout() {
    for (auto& p : paras) g_object_unref(p.layout);
  }
  // x of a paragraph's layout inside the text area of the given width.
  double xOf(const Para& p, double areaWidth) const {
    if (wrapWidth > 0) return 0;  // Pango aligns inside the wrap width itself
    // With an area of 96 and a paragraph 40 wide, centre gives 28 and right gives 56. Text wider
    // than the area starts at 0 whatever its alignment.
    return std::max(0.0, (areaWidth - p.width)) * alignFactor(p.align);
  }
};

namespace {
// One handler shared by all text fields, built on first use so that it does not depend on the
// start-up order of other static objects.
TextField::LinkHandler& handlerRef() {
  static TextField::LinkHandler h;
  return h;
}
}  // namespace

void TextField::setLinkHandler(LinkHandler handler) { handlerRef() = std::move(handler); }
const TextField::LinkHandler& TextField::linkHandler() { return handlerRef(); }

TextField::TextField() = default;
TextField::~TextField() = default;

// The link members are cleared so that text set in the default format never becomes a link by
// itself.
TextFormat TextField::fullDefault() const {
  TextFormat f = baseFormat();
  f.merge(defaultFormat_);
  f.url.reset();
  f.target.reset();
  return f;
}

std::string TextField::text() const { return content_.plain; }

void TextField::setText(const std::string& text) {
  StyledText c = HtmlText::fromPlain(text, fullDefault());
  // Escapes the stored plain text, not the argument, so that htmlText() agrees with what
  // fromPlain() kept.
  html_ = HtmlText::escape(c.plain);
  setContent(std::move(c));
}

void TextField::setHtmlText(const std::string& html) {
  html_ = html;
  setContent(HtmlText::parse(html, fullDefault()));
}

void TextField::appendText(const std::string& text) { setText(content_.plain + text); }

void TextField::setDefaultTextFormat(const TextFormat& fmt) {
  defaultFormat_.merge(fmt);
  defaultFormat_.url.reset();
  defaultFormat_.target.reset();
}

void TextField::setTextFormat(const TextFormat& fmt) {
  for (auto& r : content_.runs) r.format.merge(fmt);
  // Alignment is laid out from the paragraphs, not the runs, so it has to be copied there as well.
  if (fmt.align) {
    for (auto& p : content_.paragraphs) p.align = *fmt.align;
  }
  changed();
}

std::uint32_t TextField::textColor() const { return fullDefault().color.value_or(0); }

// Changes both the default for later text and the current runs. The mask drops the top byte, so
// 0xFF112233 is stored as 0x112233.
void TextField::setTextColor(std::uint32_t rgb) {
  TextFormat f;
  f.color = rgb & 0xFFFFFF;
  defaultFormat_.merge(f);
  setTextFormat(f);
}

void TextField::setAutoSize(TextFieldAutoSize mode) {
  if (mode == autoSize_) return;
  autoSize_ = mode;
  changed();
}

void TextField::setAutoSize(const std::string& mode) {
  std::string l = lower(mode);
  setAutoSize(l == "left"     ? TextFieldAutoSize::LEFT
              : l == "center" ? TextFieldAutoSize::CENTER
              : l == "right"  ? TextFieldAutoSize::RIGHT
                              : TextFieldAutoSize::NONE);
}

void TextField::setMultiline(bool on) {
  if (on == multiline_) return;
  multiline_ = on;
  changed();
}

void TextField::setWordWrap(bool on) {
  if (on == wordWrap_) return;
  wordWrap_ = on;
  changed();
}

void TextField::setBackground(bool on) {
  if (on == background_) return;
  background_ = on;
  // Background and border do not affect the text's shape, so these setters repaint and keep the
  // cached layout.
  invalidate(true);
}

void TextField::setBackgroundColor(std::uint32_t rgb) {
  backgroundColor_ = rgb & 0xFFFFFF;
  invalidate(true);
}

void TextField::setBorder(bool on) {
  if (on == border_) return;
  border_ = on;
  invalidate(true);
}

void TextField::setBorderColor(std::uint32_t rgb) {
  borderColor_ = rgb & 0xFFFFFF;
  invalidate(true);
}

void TextField::setWidth(double w) {
  // NaN, infinite and negative sizes are ignored; 0 is accepted.
  if (!std::isfinite(w) || w < 0) return;
  boxWidth_ = w;
  // With auto-size on, changed() may replace the value just set: the width survives only with word
  // wrap, and the height is always taken from the text.
  changed();
}

void TextField::setHeight(double h) {
  if (!std::isfinite(h) || h < 0) return;
  boxHeight_ = h;
  changed();
}

double TextField::textWidth() const { return layout().textWidth; }
double TextField::textHeight() const { return layout().textHeight; }
// Text without paragraphs has no laid-out lines, yet still reports one.
int TextField::numLines() const { return std::max(1, layout().lines); }

int TextField::length() const {
  int n = 0;
  for (char c : content_.plain) {
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are
    // skipped, so "aé", three bytes long, gives 2.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  }
  return n;
}

void TextField::setContent(StyledText content) {
  content_ = std::move(content);
  changed();
}

// The order matters: applyAutoSize() measures through layout(), so the old layout must be gone
// first or the box would be fitted to the previous text.
void TextField::changed() {
  layout_.reset();
  applyAutoSize();
  invalidate(true);
}

// Fits the box to the text and moves x so that the chosen edge or the centre stays in place. The
// new layout stays valid afterwards: unwrapped text does not depend on the box width, and wrapped
// text keeps its width.
void TextField::applyAutoSize() {
  if (autoSize_ == TextFieldAutoSize::NONE) return;
  const Layout& l = layout();
  double newW = wordWrap_ ? boxWidth_ : std::ceil(l.textWidth) + 2 * GUTTER;
  double newH = std::ceil(l.textHeight) + 2 * GUTTER;
  double grow = newW - boxWidth_;
  // The growth is in unscaled units and x is not, hence scaleX. A text width of 57.3 gives a box
  // of 58 + 4 = 62; coming from 100, grow is -38, so at scale 1 centre moves x by 19 and right by
  // 38.
  if (autoSize_ == TextFieldAutoSize::CENTER) setX(x() - grow / 2 * scaleX());
  if (autoSize_ == TextFieldAutoSize::RIGHT) setX(x() - grow * scaleX());
  boxWidth_ = newW;
  boxHeight_ = newH;
}

// Fills the mutable cache from a const method. The returned reference holds only until the next
// changed().
const TextField::Layout& TextField::layout() const {
  if (layout_) return *layout_;
  auto l = std::make_shared<Layout>();
  PangoContext* ctx = pangoContext();
  double area = std::max(0.0, boxWidth_ - 2 * GUTTER);
  // Pango takes int units: keep every length well inside their range.
  l->wrapWidth = wordWrap_ ? std::clamp(area, 1.0, 1e6) : -1;
  const TextFormat def = fullDefault();
  double y = 0;
  for (const TextParagraph& p : content_.paragraphs) {
    Layout::Para para;
    para.layout = pango_layout_new(ctx);
    para.start = p.start;
    para.align = p.align;
    std::string text = content_.plain.substr(p.start, p.end - p.start);
    pango_layout_set_text(para.layout, text.c_str(), static_cast<int>(text.size()));
    // The font of the paragraph's first run also sizes an empty line.
    TextFormat first = def;
    double leading = 0;
    PangoAttrList* attrs = pango_attr_list_new();
    for (const TextRun& r : content_.runs) {
      // Runs outside the paragraph are skipped. An empty paragraph overlaps no run that starts at
      // its position, so that run is caught here to supply the font for its height.
      if (r.end <= p.start || r.start >= p.end) {
        if (r.start == p.start && p.start == p.end) first = r.format;
        continue;
      }
      if (r.start <= p.start) first = r.format;
      // Clips the run to the paragraph and makes it relative: a run 5 to 20 in a paragraph 10 to
      // 30 becomes 0 to 10.
      auto s = static_cast<guint>(std::max(r.start, p.start) - p.start);
      auto e = static_cast<guint>(std::min(r.end, p.end) - p.start);
      PangoFontDescription* fd = fontFor(r.format);
      PangoAttribute* a = pango_attr_font_desc_new(fd);
      pango_font_description_free(fd);
      a->start_index = s;
      a->end_index = e;
      // The list takes ownership of the attribute, so it is not freed here, while the font
      // description was copied and is freed above.
      pango_attr_list_insert(attrs, a);
      std::uint32_t col = r.format.color.value_or(0);
      // Pango wants 16-bit channels; times 257 maps 0xFF exactly to 0xFFFF and 0x80 to 0x8080.
      a = pango_attr_foreground_new(static_cast<guint16>(((col >> 16) & 0xFF) * 257),
                                    static_cast<guint16>(((col >> 8) & 0xFF) * 257),
                                    static_cast<guint16>((col & 0xFF) * 257));
      a->start_index = s;
      a->end_index = e;
      pango_attr_list_insert(attrs, a);
      if (r.format.underline.value_or(false)) {
        a = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        a->start_index = s;
        a->end_index = e;
        pango_attr_list_insert(attrs, a);
      }
      double ls = r.format.letterSpacing.value_or(0);
      if (ls != 0 && std::isfinite(ls)) {
        a = pango_attr_letter_spacing_new(
            static_cast<int>(std::clamp(ls, -100.0, 100.0) * PANGO_SCALE));
        a->start_index = s;
        a->end_index = e;
        pango_attr_list_insert(attrs, a);
      }
      leading = std::max(leading, std::clamp(r.format.leading.value_or(0), -1000.0, 1000.0));
    }
    PangoFontDescription* fd = fontFor(first);
    pango_layout_set_font_description(para.layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_attributes(para.layout, attrs);
    pango_attr_list_unref(attrs);
    if (leading != 0)
      pango_layout_set_spacing(para.layout, static_cast<int>(leading * PANGO_SCALE));
    if (l->wrapWidth > 0) {
      pango_layout_set_width(para.layout, static_cast<int>(l->wrapWidth * PANGO_SCALE));
      pango_layout_set_wrap(para.layout, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_alignment(para.layout,
                                 p.align == TextFormatAlign::CENTER  ? PANGO_ALIGN_CENTER
                                 : p.align == TextFormatAlign::RIGHT ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT);
      pango_layout_set_justify(para.layout, p.align == TextFormatAlign::JUSTIFY);
    }
    PangoRectangle logical;
    pango_layout_get_extents(para.layout, nullptr, &logical);
    para.width = static_cast<double>(logical.width) / PANGO_SCALE;
    para.height = static_cast<double>(logical.height) / PANGO_SCALE;
    para.y = y;
    y += para.height + leading;
    l->textWidth = std::max(l->textWidth, para.width);
    l->lines += pango_layout_get_line_count(para.layout);
    // From here the Layout's destructor releases the PangoLayout.
    l->paras.push_back(para);
  }
  // Leading separates paragraphs but is not counted after the last: two of height 14 with leading
  // 2 start at 0 and 16, and the total is 30.
  l->textHeight = l->paras.empty() ? 0 : l->paras.back().y + l->paras.back().height;
  layout_ = std::move(l);
  return *layout_;
}

Rectangle TextField::contentBounds(bool) const { return {0, 0, boxWidth_, boxHeight_}; }

// The whole box takes the pointer, edges included, even where there is no text or background.
bool TextField::hitTestContent(double lx, double ly) const {
  return lx >= 0 && ly >= 0 && lx <= boxWidth_ && ly <= boxHeight_;
}

void TextField::paintContent(PaintContext& ctx) const {
  const Layout& l = layout();
  ctx.save();
  if (background_) ctx.fill({rectOp(0, 0, boxWidth_, boxHeight_)}, Rgba::fromRgb(backgroundColor_));
  // Cuts off text that overflows the box. The border is stroked after restore(), outside this
  // clip.
  ctx.clipRect({0, 0, boxWidth_, boxHeight_});
  double area = std::max(0.0, boxWidth_ - 2 * GUTTER);
  for (const auto& p : l.paras) ctx.drawText(p.layout, GUTTER + l.xOf(p, area), GUTTER + p.y);
  ctx.restore();
  if (border_) {
    StrokeStyle line;
    line.color = Rgba::fromRgb(borderColor_);
    // The half-unit inset keeps the line inside the box: a width of 100 runs from 0.5 to 99.5. The
    // max avoids negative sizes for boxes under 1.
    ctx.stroke({rectOp(0.5, 0.5, std::max(0.0, boxWidth_ - 1), std::max(0.0, boxHeight_ - 1))},
               line);
  }
}

std::string TextField::linkAt(double lx, double ly) const {
  if (!std::isfinite(lx) || !std::isfinite(ly)) return {};
  const Layout& l = layout();
  double area = std::max(0.0, boxWidth_ - 2 * GUTTER);
  for (const auto& p : l.paras) {
    double top = GUTTER + p.y;
    // The bottom edge is exclusive, so touching paragraphs never both match. A point in the
    // leading between two matches neither and gives no link.
    if (ly < top || ly >= top + p.height) continue;
    int index = 0, trailing = 0;
    // Clamped before the conversion to int, because 1e6 times PANGO_SCALE still fits while a
    // larger value might not.
    double px = std::clamp(lx - GUTTER - l.xOf(p, area), -1e6, 1e6);
    double py = std::clamp(ly - top, -1e6, 1e6);
    if (!pango_layout_xy_to_index(p.layout, static_cast<int>(px * PANGO_SCALE),
                                  static_cast<int>(py * PANGO_SCALE), &index, &trailing)) {
      return {};
    }
    // Pango's index is relative to the paragraph; runs count from the start of the whole text, so
    // index 3 in a paragraph starting at 10 is 13.
    std::size_t at = p.start + static_cast<std::size_t>(index);
    for (const TextRun& r : content_.runs) {
      if (at >= r.start && at < r.end) return r.format.url.value_or("");
    }
    return {};
  }
  return {};
}

bool TextField::dispatchEvent(Event& e) {
  // Keeps the field alive through the dispatch, since a listener may drop the last other reference
  // and members are read afterwards.
  auto keep = self<TextField>();
  bool result = DisplayObject::dispatchEvent(e);
  // Listeners run first, and the link is followed only when the base call returned true and the
  // click was aimed at this field itself.
  if (e.type() == MouseEvent::CLICK && e.target() == this && result) {
    if (auto* me = dynamic_cast<MouseEvent*>(&e)) {
      Point local = globalToLocal({me->stageX, me->stageY});
      std::string url = linkAt(local.x, local.y);
      const LinkHandler& h = linkHandler();
      if (!url.empty() && h) {
        std::string target;
        // linkAt() returns only the address, so the target is looked up from the first run that
        // has it.
        for (const TextRun& r : content_.runs) {
          if (r.format.url && *r.format.url == url) {
            target = r.format.target.value_or("");
            break;
          }
        }
        h(url, target);
      }
    }
  }
  return result;
}

}  // namespace runtime
