#include "runtime/assets/SvgArt.hpp"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace runtime {

namespace {

// The ids a value refers to: "#id" as a whole (href) and every "url(#id)" in it (paint, clips,
// masks, filters, markers, also inside style).
void referencesIn(std::string_view value, std::vector<std::string_view>& out) {
  if (value.size() > 1 && value[0] == '#') out.push_back(value.substr(1));
  for (std::size_t at = value.find("url("); at != std::string_view::npos;
       at = value.find("url(", at + 4)) {
    std::size_t p = at + 4;
    while (p < value.size() && (value[p] == ' ' || value[p] == '\'' || value[p] == '"')) ++p;
    if (p >= value.size() || value[p] != '#') continue;
    const std::size_t start = ++p;
    while (p < value.size() && value[p] != ')' && value[p] != ' ' && value[p] != '\'' &&
           value[p] != '"')
      ++p;
    out.push_back(value.substr(start, p - start));
  }
}

// How many elements drawing the document may come to: each element once, plus, for every
// reference to an element by id, that element again with all it holds and refers to. A few
// nested uses or patterns that each repeat the one before ten times ask for billions, which the
// renderer would work through for seconds to minutes; none of that is drawn past the limit.
// Linear in the document: each element's count is made once. A reference back into its own
// chain (a loop) is refused outright: the renderer follows such a loop many levels deep before it
// gives up, so a group of nine uses of itself kept it busy for most of a minute. Every element
// of an id given twice counts.
class InstanceCount {
 public:
  InstanceCount(const pugi::xml_node& top, std::uint64_t limit) : limit_(limit) {
    std::vector<pugi::xml_node> stack{top};
    while (!stack.empty()) {
      pugi::xml_node n = stack.back();
      stack.pop_back();
      if (auto id = n.attribute("id"); id && *id.value()) ids_[id.value()].push_back(n);
      std::string_view name = n.name();
      name = name.substr(name.find(':') + 1);  // the name without its prefix
      const bool sheet = name == "style";
      if (name == "filter") filters_ = true;
      if (name == "image") images_ = true;
      if (auto f = n.attribute("filter"); f && std::string_view(f.value()) != "none")
        filters_ = true;
      if (std::string_view(n.attribute("style").value()).find("filter") != std::string_view::npos)
        filters_ = true;
      for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) stack.push_back(c);
        if (sheet && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)) {
          referencesIn(c.value(), sheetRefs_);
          if (std::string_view(c.value()).find("filter") != std::string_view::npos) filters_ = true;
        }
      }
    }
  }

  std::uint64_t of(const pugi::xml_node& top) {
    // Post-order without recursion: an element's count is known once its children's and its
    // referred elements' are.
    struct Step {
      pugi::xml_node node;
      bool expanded;
    };
    std::vector<Step> stack{{top, false}};
    std::vector<pugi::xml_node> refs;
    while (!stack.empty()) {
      Step s = stack.back();
      stack.pop_back();
      const auto key = s.node.internal_object();
      if (s.expanded) {
        std::uint64_t total = 1;
        for (pugi::xml_node c = s.node.first_child(); c; c = c.next_sibling())
          if (c.type() == pugi::node_element) total = add(total, done(c));
        refsOf(s.node, refs);
        for (const pugi::xml_node& r : refs) total = add(total, done(r));
        counts_[key] = total;
        active_.erase(key);
        continue;
      }
      if (active_.count(key)) loops_ = true;
      if (counts_.count(key) || active_.count(key)) continue;
      active_.insert(key);
      stack.push_back({s.node, true});
      for (pugi::xml_node c = s.node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) stack.push_back({c, false});
      refsOf(s.node, refs);
      for (const pugi::xml_node& r : refs) stack.push_back({r, false});
    }
    return done(top);
  }
  // Whether counting met a reference back into its own chain.
  bool loops() const { return loops_; }
  // Whether the document has filter effects (a filter element, a filter property).
  bool filters() const { return filters_; }
  // Whether it embeds pictures (image elements).
  bool images() const { return images_; }

  // Which elements the rules of a style sheet reach is not worked out here, so a sheet may refer
  // only to gradients, which draw no elements: the first other element it refers to, if any.
  std::optional<pugi::xml_node> sheetRefersToDrawing() const {
    for (std::string_view r : sheetRefs_) {
      auto it = ids_.find(std::string(r));
      if (it == ids_.end()) continue;
      for (const pugi::xml_node& n : it->second) {
        const std::string_view name = n.name();
        if (name != "linearGradient" && name != "radialGradient") return n;
      }
    }
    return std::nullopt;
  }

 private:
  // The elements `n` refers to by its attributes.
  void refsOf(const pugi::xml_node& n, std::vector<pugi::xml_node>& out) {
    names_.clear();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      referencesIn(a.value(), names_);
    out.clear();
    for (std::string_view r : names_)
      if (auto it = ids_.find(std::string(r)); it != ids_.end())
        out.insert(out.end(), it->second.begin(), it->second.end());
  }

  std::uint64_t add(std::uint64_t a, std::uint64_t b) const {
    return std::min(a + b, limit_ + 1);  // both are at most limit_ + 1: no overflow
  }
  // A count made, or nothing for an element still being counted (a loop).
  std::uint64_t done(const pugi::xml_node& n) const {
    auto it = counts_.find(n.internal_object());
    return it == counts_.end() ? 0 : it->second;
  }

  std::uint64_t limit_;
  std::unordered_map<std::string, std::vector<pugi::xml_node>> ids_;
  std::vector<std::string_view> sheetRefs_, names_;  // views into the document's text
  std::unordered_map<const void*, std::uint64_t> counts_;
  std::unordered_set<const void*> active_;
  bool loops_ = false;
  bool filters_ = false;
  bool images_ = false;
};

// Entities could hold elements or references the count above does not see (the renderer's XML
// reader expands them; ours does not), so art may declare only plain-text entities.
bool declaresMarkupEntity(std::string_view svg) {
  for (std::size_t at = svg.find("<!ENTITY"); at != std::string_view::npos;
       at = svg.find("<!ENTITY", at + 8)) {
    std::size_t end = svg.find('>', at);
    std::string_view decl =
        svg.substr(at + 8, end == std::string_view::npos ? svg.npos : end - at - 8);
    if (decl.find_first_of("<&#%") != std::string_view::npos || end == std::string_view::npos)
      return true;
  }
  return false;
}

void checkInstances(const std::string& svg) {
  if (declaresMarkupEntity(svg))
    throw std::runtime_error("bad SVG: an entity holds markup, a reference or another entity");
  pugi::xml_document doc;
  // What cannot be counted is not drawn.
  if (auto read = doc.load_buffer(svg.data(), svg.size(), pugi::parse_default, pugi::encoding_auto);
      !read)
    throw std::runtime_error(std::string("bad SVG: ") + read.description() + " at byte " +
                             std::to_string(read.offset));
  const pugi::xml_node top = doc.document_element();
  if (!top) throw std::runtime_error("bad SVG: no element");
  InstanceCount count(top, SvgArt::MAX_INSTANCES);
  // The renderer's filters cost seconds to minutes on a large raster, whatever the file's size
  // (a morphology, a convolution, turbulence of many octaves), and the pack's art has none.
  if (count.filters()) throw std::runtime_error("bad SVG: filter effects are not drawn");
  // A picture in the art is decoded by the renderer with none of these checks, by any of the
  // image library's loaders: an SVG in a data address brought its own bomb along (seconds, half
  // a GB), a PNG in one stating 16000 x 16000 took 2 GB. A pack places pictures as bitmaps.
  if (count.images())
    throw std::runtime_error("bad SVG: embedded pictures (<image>) are not drawn; place a bitmap");
  if (auto drawing = count.sheetRefersToDrawing())
    throw std::runtime_error(std::string("bad SVG: a style sheet refers to a <") + drawing->name() +
                             ">; only gradients may be referred to there");
  const std::uint64_t drawn = count.of(top);
  if (count.loops())
    throw std::runtime_error("bad SVG: a reference leads back to an element that holds it");
  if (drawn > SvgArt::MAX_INSTANCES)
    throw std::runtime_error("SVG draws more than " + std::to_string(SvgArt::MAX_INSTANCES) +
                             " elements (its references repeat too much)");
}

}  // namespace

struct SvgArt::Handle {
  RsvgHandle* h = nullptr;
  ~Handle() {
    if (h) g_object_unref(h);
  }
};

SvgArt::SvgArt(const std::string& svg, std::optional<double> width, std::optional<double> height)
    : handle_(std::make_unique<Handle>()) {
  checkInstances(svg);
  GError* err = nullptr;
  // From memory and without a base file, so the document cannot pull in other files.
  handle_->h =
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &err);
  if (!handle_->h) {
    std::string msg = err ? err->message : "unreadable SVG";
    if (err) g_error_free(err);
    throw std::runtime_error("bad SVG: " + msg);
  }
  rsvg_handle_set_dpi(handle_->h, 96);
  gdouble w = 0, h = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle_->h, &w, &h)) {
    gboolean hasW = FALSE, hasH = FALSE, hasBox = FALSE;
    RsvgLength lw{}, lh{};
    RsvgRectangle box{};
    rsvg_handle_get_intrinsic_dimensions(handle_->h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
    if (hasBox) {
      w = box.width;
      h = box.height;
    }
  }
  if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h)))
    throw std::runtime_error("SVG has no size: give it width and height or a viewBox");
  intrinsicW_ = w;
  intrinsicH_ = h;
  width_ = w;
  height_ = h;
  if (w > MAX_SIDE || h > MAX_SIDE)
    throw std::runtime_error("SVG is larger than " + std::to_string(int(MAX_SIDE)) +
                             " pixels on a side");
  if (width && height) {
    width_ = *width;
    height_ = *height;
  } else if (width) {
    width_ = *width;
    height_ = h * (*width / w);
  } else if (height) {
    height_ = *height;
    width_ = w * (*height / h);
  }
  if (width_ > MAX_SIDE || height_ > MAX_SIDE)
    throw std::runtime_error("art is larger than " + std::to_string(int(MAX_SIDE)) +
                             " pixels on a side");
}

SvgArt::~SvgArt() = default;

Rectangle SvgArt::bounds() const { return {0, 0, width_, height_}; }

void SvgArt::renderVector(cairo_t* cr) const {
  RsvgRectangle viewport{0, 0, width_, height_};
  GError* err = nullptr;
  // A document that fails to render simply shows nothing; it was parsed fine at load.
  if (!rsvg_handle_render_document(handle_->h, cr, &viewport, &err) && err) g_error_free(err);
}

void SvgArt::paint(PaintContext& ctx) const {
  if (width_ <= 0 || height_ <= 0) return;
  Matrix m = ctx.transform();
  double s = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  if (!(s > 0) || !std::isfinite(s)) return;
  // Rasters are made at the drawing scale in 1/64 steps, at most 4096 pixels on a side; beyond
  // that the largest one is shown stretched.
  const long largest =
      std::max(1L, std::lround(std::floor(kMaxRaster * 64 / std::max(width_, height_))));
  long key = std::clamp(std::lround(s * 64), 1L, largest);
  double rs = double(key) / 64.0;
  auto it = rasters_.find(key);
  if (it == rasters_.end()) {
    auto raster =
        BitmapData::create(int(std::ceil(width_ * rs)), int(std::ceil(height_ * rs)), true, 0);
    if (!raster) return;
    cairo_t* rc = cairo_create(raster->surface());
    cairo_scale(rc, rs, rs);
    renderVector(rc);
    cairo_destroy(rc);
    raster->markDirty();
    if (rasters_.size() >= MAX_RASTERS) rasters_.erase(rasters_.begin());
    it = rasters_.emplace(key, std::move(raster)).first;
  }
  ctx.save();
  ctx.scale(1 / rs, 1 / rs);
  ctx.drawImage(*it->second, true);
  ctx.restore();
}

}  // namespace runtime
