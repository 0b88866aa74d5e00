#include "runtime/assets/SvgArt.hpp"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string_view>
#include <system_error>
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

constexpr double kInf = std::numeric_limits<double>::infinity();

// Reads SVG numbers the way path data writes them: "1.5.5" is two numbers, "-1-2" too, and a
// sign or a dot may start one right after another.
class NumberReader {
 public:
  explicit NumberReader(std::string_view s) : s_(s) {}
  void skipSeparators() {
    while (p_ < s_.size() &&
           (s_[p_] == ' ' || s_[p_] == ',' || s_[p_] == '\t' || s_[p_] == '\n' || s_[p_] == '\r'))
      ++p_;
  }
  bool atEnd() {
    skipSeparators();
    return p_ >= s_.size();
  }
  char peek() {
    skipSeparators();
    return p_ < s_.size() ? s_[p_] : '\0';
  }
  void advance() { ++p_; }
  std::optional<double> number() {
    skipSeparators();
    const std::size_t start = p_;
    if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
    bool digits = false;
    while (p_ < s_.size() && isDigit(s_[p_])) ++p_, digits = true;
    if (p_ < s_.size() && s_[p_] == '.') {
      ++p_;
      while (p_ < s_.size() && isDigit(s_[p_])) ++p_, digits = true;
    }
    if (!digits) {
      p_ = start;
      return std::nullopt;
    }
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      std::size_t e = p_ + 1;
      if (e < s_.size() && (s_[e] == '+' || s_[e] == '-')) ++e;
      if (e < s_.size() && isDigit(s_[e])) {
        p_ = e;
        while (p_ < s_.size() && isDigit(s_[p_])) ++p_;
      }
    }
    // Read without the locale; a number too large for a double is endless, one too small 0.
    const char* first = s_.data() + start + (s_[start] == '+' ? 1 : 0);
    double v = 0;
    const auto [end, ec] = std::from_chars(first, s_.data() + p_, v);
    if (ec == std::errc::result_out_of_range) {
      const std::string_view text(first, std::size_t(s_.data() + p_ - first));
      const std::size_t e = text.find_first_of("eE");
      const bool tiny = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
      return tiny ? 0.0 : text[0] == '-' ? -kInf : kInf;
    }
    return v;
  }
  // An arc's flag: one character, no separator needed after it.
  std::optional<double> flag() {
    skipSeparators();
    if (p_ < s_.size() && (s_[p_] == '0' || s_[p_] == '1')) return double(s_[p_++] - '0');
    return std::nullopt;
  }
  // The unit written right after a number ("" when none).
  std::string_view unit() {
    const std::size_t start = p_;
    while (p_ < s_.size() && (std::isalpha(static_cast<unsigned char>(s_[p_])) || s_[p_] == '%'))
      ++p_;
    return s_.substr(start, p_ - start);
  }

 private:
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  std::string_view s_;
  std::size_t p_ = 0;
};

// User units per unit of an absolute length; nothing for relative units (em, ex, %), whose size
// is not worked out here.
std::optional<double> unitFactor(std::string_view unit) {
  if (unit.empty() || unit == "px") return 1.0;
  if (unit == "in") return 96.0;
  if (unit == "cm") return 96.0 / 2.54;
  if (unit == "mm") return 96.0 / 25.4;
  if (unit == "q" || unit == "Q") return 96.0 / 101.6;
  if (unit == "pt") return 96.0 / 72;
  if (unit == "pc") return 16.0;
  return std::nullopt;
}

// A length attribute as user units; a length in relative units counts as endless, so that a
// dashed element sized that way is refused rather than guessed at.
double lengthOf(const pugi::xml_node& n, const char* name) {
  const pugi::xml_attribute a = n.attribute(name);
  if (!a) return 0;
  NumberReader r(a.value());
  const auto v = r.number();
  if (!v) return 0;  // not a length: the renderer treats it as 0 or draws nothing
  const auto f = unitFactor(r.unit());
  return f ? std::abs(*v) * *f : kInf;
}

double distance(double x0, double y0, double x1, double y1) { return std::hypot(x1 - x0, y1 - y0); }

// An upper bound on an elliptical arc's length: the whole ellipse, with the radii grown as the
// renderer grows them when they cannot reach the end point; an ellipse's perimeter is at most its
// bounding box's. No radius: a straight line.
double arcBound(double rx, double ry, double rotation, double dx, double dy) {
  rx = std::abs(rx);
  ry = std::abs(ry);
  if (rx == 0 || ry == 0) return std::hypot(dx, dy);
  const double phi = rotation * std::numbers::pi / 180;
  const double x1 = std::cos(phi) * dx / 2 + std::sin(phi) * dy / 2;
  const double y1 = -std::sin(phi) * dx / 2 + std::cos(phi) * dy / 2;
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  const double grow = lambda > 1 ? std::sqrt(lambda) : 1;
  return 4 * (rx + ry) * grow;
}

// An upper bound on the length of path data: lines as they are, curves by their control
// polygon (a Bezier lies within it and is no longer), arcs by arcBound. Data past an error is not
// drawn, so reading stops there.
double pathBound(std::string_view d) {
  NumberReader r(d);
  double total = 0, x = 0, y = 0, startX = 0, startY = 0;
  double ctrlX = 0, ctrlY = 0;  // the last control point, for S and T
  char cmd = 0, prev = 0;
  while (!r.atEnd()) {
    const char c = r.peek();
    if (std::isalpha(static_cast<unsigned char>(c))) {
      cmd = c;
      r.advance();
      if (cmd == 'Z' || cmd == 'z') {
        total += distance(x, y, startX, startY);
        x = startX;
        y = startY;
        prev = cmd;
        continue;
      }
    } else if (cmd == 0 || cmd == 'Z' || cmd == 'z') {
      break;
    }
    const bool rel = std::islower(static_cast<unsigned char>(cmd));
    const double ox = rel ? x : 0, oy = rel ? y : 0;
    auto num = [&] { return r.number(); };
    const char up = char(std::toupper(static_cast<unsigned char>(cmd)));
    double nx = x, ny = y;
    double segment = 0;
    double cx = x, cy = y;  // this segment's last control point
    if (up == 'M' || up == 'L' || up == 'T') {
      auto px = num(), py = num();
      if (!px || !py) break;
      nx = ox + *px;
      ny = oy + *py;
      if (up == 'T') {
        const bool quad = prev == 'Q' || prev == 'T';
        cx = quad ? 2 * x - ctrlX : x;
        cy = quad ? 2 * y - ctrlY : y;
        segment = distance(x, y, cx, cy) + distance(cx, cy, nx, ny);
      } else if (up == 'L') {
        segment = distance(x, y, nx, ny);
      }
    } else if (up == 'H' || up == 'V') {
      auto v = num();
      if (!v) break;
      if (up == 'H')
        nx = ox + *v;
      else
        ny = oy + *v;
      segment = distance(x, y, nx, ny);
    } else if (up == 'C' || up == 'S' || up == 'Q') {
      double x1 = x, y1 = y;
      if (up == 'S') {
        const bool cubic = prev == 'C' || prev == 'S';
        x1 = cubic ? 2 * x - ctrlX : x;
        y1 = cubic ? 2 * y - ctrlY : y;
      } else {
        auto a = num(), b = num();
        if (!a || !b) break;
        x1 = ox + *a;
        y1 = oy + *b;
      }
      cx = x1;
      cy = y1;
      segment = distance(x, y, x1, y1);
      if (up != 'Q') {
        auto a = num(), b = num();
        if (!a || !b) break;
        cx = ox + *a;
        cy = oy + *b;
        segment += distance(x1, y1, cx, cy);
      }
      auto px = num(), py = num();
      if (!px || !py) break;
      nx = ox + *px;
      ny = oy + *py;
      segment += distance(cx, cy, nx, ny);
    } else if (up == 'A') {
      auto rx = num(), ry = num(), rot = num(), large = r.flag(), sweep = r.flag();
      auto px = num(), py = num();
      if (!rx || !ry || !rot || !large || !sweep || !px || !py) break;
      nx = ox + *px;
      ny = oy + *py;
      segment = arcBound(*rx, *ry, *rot, nx - x, ny - y);
    } else {
      break;
    }
    total += segment;
    ctrlX = cx;
    ctrlY = cy;
    prev = up;
    x = nx;
    y = ny;
    if (up == 'M') {
      startX = x;
      startY = y;
      cmd = rel ? 'l' : 'L';  // further pairs after a move are lines
    }
    if (!std::isfinite(total)) return kInf;
  }
  return total;
}

double pointsBound(std::string_view points, bool closed) {
  NumberReader r(points);
  double total = 0, x0 = 0, y0 = 0, x = 0, y = 0;
  bool first = true;
  while (true) {
    auto px = r.number(), py = r.number();
    if (!px || !py) break;
    if (first) {
      x0 = *px;
      y0 = *py;
      first = false;
    } else {
      total += distance(x, y, *px, *py);
    }
    x = *px;
    y = *py;
  }
  return closed ? total + distance(x, y, x0, y0) : total;
}

// An upper bound on the length of the outline an element strokes, in its own user units.
double strokeBound(const pugi::xml_node& n, std::string_view name) {
  if (name == "path") return pathBound(n.attribute("d").value());
  if (name == "rect") return 2 * (lengthOf(n, "width") + lengthOf(n, "height"));
  if (name == "circle") return 2 * std::numbers::pi * lengthOf(n, "r");
  if (name == "ellipse") return 4 * (lengthOf(n, "rx") + lengthOf(n, "ry"));
  if (name == "line")
    return std::hypot(lengthOf(n, "x2") + lengthOf(n, "x1"), lengthOf(n, "y2") + lengthOf(n, "y1"));
  if (name == "polyline") return pointsBound(n.attribute("points").value(), false);
  if (name == "polygon") return pointsBound(n.attribute("points").value(), true);
  return 0;
}

// How much a transform list can stretch lengths: the largest stretch of its linear part. A list
// the renderer cannot read is ignored by it, so counts as none.
double transformScale(std::string_view t) {
  double a = 1, b = 0, c = 0, d = 1;  // the product so far (translations do not stretch)
  std::size_t p = 0;
  while (true) {
    const std::size_t open = t.find('(', p);
    if (open == std::string_view::npos) break;
    const std::size_t close = t.find(')', open);
    if (close == std::string_view::npos) return 1;
    std::string_view name = t.substr(p, open - p);
    while (!name.empty() && (name.front() == ' ' || name.front() == ',' || name.front() == '\t' ||
                             name.front() == '\n' || name.front() == '\r'))
      name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    NumberReader r(t.substr(open + 1, close - open - 1));
    std::vector<double> v;
    while (auto x = r.number()) v.push_back(*x);
    double m0 = 1, m1 = 0, m2 = 0, m3 = 1;
    const double deg = std::numbers::pi / 180;
    if (name == "matrix" && v.size() == 6) {
      m0 = v[0], m1 = v[1], m2 = v[2], m3 = v[3];
    } else if (name == "scale" && !v.empty()) {
      m0 = v[0];
      m3 = v.size() > 1 ? v[1] : v[0];
    } else if (name == "rotate" && !v.empty()) {
      m0 = std::cos(v[0] * deg), m1 = std::sin(v[0] * deg), m2 = -m1, m3 = m0;
    } else if (name == "skewX" && !v.empty()) {
      m2 = std::tan(v[0] * deg);
    } else if (name == "skewY" && !v.empty()) {
      m1 = std::tan(v[0] * deg);
    } else if (name != "translate") {
      return 1;
    }
    const double na = a * m0 + c * m1, nb = b * m0 + d * m1;
    const double nc = a * m2 + c * m3, nd = b * m2 + d * m3;
    a = na, b = nb, c = nc, d = nd;
    p = close + 1;
  }
  // The largest singular value of [a c; b d].
  const double sum = a * a + b * b + c * c + d * d, det = a * d - b * c;
  const double s = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
  return std::isfinite(s) ? s : kInf;
}

// `x` times a factor that may be endless; nothing stays nothing (no NaN from 0 times endless).
double grown(double x, double factor) { return x == 0 ? 0 : x * factor; }

// What an element's own stroke-dasharray says (its style property over its attribute).
struct DashSetting {
  enum Kind { Inherited, Solid, Dashed } kind = Inherited;
  double period = 0;  // Dashed: the sum of the array; 0 when its lengths are relative (unknown)
};

std::optional<std::string_view> styleProperty(std::string_view style, std::string_view name) {
  for (std::size_t at = style.find(name); at != std::string_view::npos;
       at = style.find(name, at + 1)) {
    if (at > 0 && style[at - 1] != ';' && style[at - 1] != ' ' && style[at - 1] != '\t' &&
        style[at - 1] != '\n')
      continue;
    std::size_t p = at + name.size();
    while (p < style.size() && (style[p] == ' ' || style[p] == '\t')) ++p;
    if (p >= style.size() || style[p] != ':') continue;
    const std::size_t end = style.find(';', p);
    return style.substr(p + 1, end == std::string_view::npos ? style.npos : end - p - 1);
  }
  return std::nullopt;
}

DashSetting parseDashes(std::string_view v) {
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front()))) v.remove_prefix(1);
  while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  if (const std::size_t bang = v.find('!'); bang != std::string_view::npos) {
    v = v.substr(0, bang);
    while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
  }
  if (v == "none") return {DashSetting::Solid};
  if (v.empty() || v == "inherit") return {};
  NumberReader r(v);
  double sum = 0;
  bool relative = false;
  while (!r.atEnd()) {
    const auto x = r.number();
    if (!x) return {DashSetting::Dashed, 0};  // not plain lengths: not worked out
    const auto f = unitFactor(r.unit());
    if (*x < 0) return {};  // invalid: the renderer ignores it, the inherited value holds
    if (!f)
      relative = true;
    else
      sum += *x * *f;
  }
  if (relative) return {DashSetting::Dashed, 0};
  if (!(sum > 0)) return {DashSetting::Solid};  // all zero: a solid stroke
  return {DashSetting::Dashed, sum};
}

DashSetting dashSettingOf(const pugi::xml_node& n) {
  if (auto s = styleProperty(n.attribute("style").value(), "stroke-dasharray"))
    if (DashSetting d = parseDashes(*s); d.kind != DashSetting::Inherited) return d;
  if (auto a = n.attribute("stroke-dasharray")) return parseDashes(a.value());
  return {};
}

// Dashes for `length` user units of outline under `d`; a period not worked out is endless.
double dashesOf(double length, const DashSetting& d) {
  if (d.kind != DashSetting::Dashed || !(length > 0)) return 0;
  return d.period > 0 ? length / d.period : kInf;
}

// How many elements drawing the document may come to: each element once, plus, for every
// reference to an element by id, that element again with all it holds and refers to. A few
// nested uses or patterns that each repeat the one before ten times ask for billions, which the
// renderer would work through for seconds to minutes; none of that is drawn past the limit.
// Linear in the document: each element's count is made once. A reference back into its own
// chain (a loop) is refused outright: the renderer follows such a loop many levels deep before it
// gives up, so a group of nine uses of itself kept it busy for most of a minute. Every element
// of an id given twice counts. A marker counts once for every vertex it may be drawn at.
// Alongside, the dashes of dashed strokes are bounded the same way (see Tally).
class InstanceCount {
 public:
  InstanceCount(const pugi::xml_node& top, std::uint64_t limit) : limit_(limit) {
    // Each element with what it inherits from its ancestors' dash arrays.
    std::vector<std::pair<pugi::xml_node, DashSetting>> stack{{top, {}}};
    while (!stack.empty()) {
      const auto [n, inherited] = stack.back();
      stack.pop_back();
      if (auto id = n.attribute("id"); id && *id.value()) {
        ids_[id.value()].push_back(n);
        inheritedDash_[n.internal_object()] = inherited;
      }
      const DashSetting own = dashSettingOf(n);
      const DashSetting passed = own.kind == DashSetting::Inherited ? inherited : own;
      fontSize(n.attribute("font-size").value());
      if (auto f = styleProperty(n.attribute("style").value(), "font-size")) fontSize(*f);
      strokeWidth(n.attribute("stroke-width").value());
      if (auto w = styleProperty(n.attribute("style").value(), "stroke-width")) strokeWidth(*w);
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
        if (c.type() == pugi::node_element) stack.emplace_back(c, passed);
        if (sheet && (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)) {
          referencesIn(c.value(), sheetRefs_);
          sheetDashes(c.value());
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
    std::vector<Ref> refs;
    while (!stack.empty()) {
      Step s = stack.back();
      stack.pop_back();
      const auto key = s.node.internal_object();
      if (s.expanded) {
        std::string_view name = s.node.name();
        name = name.substr(name.find(':') + 1);
        const double outline = strokeBound(s.node, name) + textBound(s.node, name);
        // A sheet's dash array may reach any element; the smallest of its periods stands for all.
        const bool outlined =
            name == "path" || name == "line" || name == "polyline" || name == "polygon";
        Tally total{1, dashesOf(outline, sheetDash_), outline, outlined ? vertexBound(s.node) : 0};
        for (pugi::xml_node c = s.node.first_child(); c; c = c.next_sibling())
          if (c.type() == pugi::node_element) total = add(total, done(c));
        refsOf(s.node, refs);
        Tally markers;
        for (const Ref& r : refs) {
          Tally t = done(r.node);
          // What a <use> draws inherits from the <use>; what a paint, clip, mask or marker draws
          // inherits where it stands in the document.
          if (!r.inherits) {
            auto at = inheritedDash_.find(r.node.internal_object());
            const DashSetting d = at == inheritedDash_.end() ? DashSetting{} : at->second;
            t = {t.count, t.dashes + dashesOf(t.open, d), 0, 0};
          }
          if (std::string_view target = r.node.name();
              target.substr(target.find(':') + 1) == "marker")
            markers = add(markers, t);
          else
            total = add(total, t);
        }
        // A marker is drawn again at every vertex of what refers to it, and of all it holds and
        // uses (the marker properties are inherited).
        if (markers.count)
          total = add(total, times(markers, std::max<std::uint64_t>(2, total.vertices)));
        if (const DashSetting own = dashSettingOf(s.node); own.kind != DashSetting::Inherited) {
          total.dashes += dashesOf(total.open, own);
          total.open = 0;
        }
        // Counted in the parent's units, never shrunk: the dashes the renderer steps through do
        // not get fewer for art drawn small.
        double scale = std::max(1.0, transformScale(s.node.attribute("transform").value()));
        if (auto t = styleProperty(s.node.attribute("style").value(), "transform"))
          scale *= std::max(1.0, transformScale(*t));
        if (name == "pattern")
          scale *= std::max(1.0, transformScale(s.node.attribute("patternTransform").value()));
        if (s.node != top) scale *= viewportScale(s.node, name);
        total.dashes = grown(total.dashes, scale);
        total.open = grown(total.open, scale);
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
      for (const Ref& r : refs) stack.push_back({r.node, false});
    }
    return done(top).count;
  }
  // After of(top): an upper bound on the dashes drawing `top` steps through, in its user units
  // (lengths grown by every transform on the way, repeats counted again).
  double dashes(const pugi::xml_node& top) const { return done(top).dashes; }
  // The widest stroke any element or sheet gives, in user units, at least 1.
  double widestStroke() const { return widest_; }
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
  // An element's count, the dashes of what it draws with its own or its descendants' dash
  // arrays, and the outline left to dash by what it inherits (`open`).
  struct Tally {
    std::uint64_t count = 0;
    double dashes = 0, open = 0;
    std::uint64_t vertices = 0;  // of the outlines it draws (at most limit_ + 1 counted)
  };
  struct Ref {
    pugi::xml_node node;
    bool inherits;  // the target inherits from the referring element (a <use>'s href)
  };

  // The elements `n` refers to by its attributes.
  void refsOf(const pugi::xml_node& n, std::vector<Ref>& out) {
    out.clear();
    std::string_view name = n.name();
    const bool use = name.substr(name.find(':') + 1) == "use";
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      names_.clear();
      referencesIn(a.value(), names_);
      const std::string_view attr = a.name();
      const bool href = attr == "href" || attr.ends_with(":href");
      for (std::string_view r : names_)
        if (auto it = ids_.find(std::string(r)); it != ids_.end())
          for (const pugi::xml_node& t : it->second) out.push_back({t, use && href});
    }
  }

  Tally add(const Tally& a, const Tally& b) const {
    // Counts are both at most limit_ + 1: no overflow.
    return {std::min(a.count + b.count, limit_ + 1), a.dashes + b.dashes, a.open + b.open,
            std::min(a.vertices + b.vertices, limit_ + 1)};
  }
  Tally times(const Tally& t, std::uint64_t n) const {
    const std::uint64_t count = n == 0 ? 0 : t.count > limit_ / n ? limit_ + 1 : t.count * n;
    const std::uint64_t vertices = n == 0                    ? 0
                                   : t.vertices > limit_ / n ? limit_ + 1
                                                             : t.vertices * n;
    return {std::min(count, limit_ + 1), t.dashes * double(n), t.open * double(n), vertices};
  }
  // At least the vertices the outline of `n` has: every number and command of its path data or
  // points may start one.
  std::uint64_t vertexBound(const pugi::xml_node& n) const {
    std::string_view data = n.attribute("d").value();
    if (data.empty()) data = n.attribute("points").value();
    std::uint64_t vertices = 2;  // a line's two ends
    NumberReader r(data);
    while (!r.atEnd() && vertices <= limit_) {
      if (!r.number()) r.advance();
      ++vertices;
    }
    return vertices;
  }
  // How much a new viewport or content units an element sets up may stretch what it holds (the
  // root's viewBox is the raster's business): a viewBox onto its size, a marker's stroke width,
  // units of the bounding box of what refers to it. A size that is not worked out here is taken
  // as the largest side art may have.
  double viewportScale(const pugi::xml_node& n, std::string_view name) const {
    auto absolute = [&](const char* attr, double otherwise) {
      const pugi::xml_attribute a = n.attribute(attr);
      if (!a) return otherwise;
      const double v = lengthOf(n, attr);
      return std::isfinite(v) ? v : double(SvgArt::MAX_SIDE);
    };
    auto is = [&](const char* attr, std::string_view value) {
      return std::string_view(n.attribute(attr).value()) == value;
    };
    constexpr double unknown = SvgArt::MAX_SIDE;
    double scale = 1;
    if (name == "marker" && !is("markerUnits", "userSpaceOnUse")) scale = widest_;
    if ((name == "pattern" && is("patternContentUnits", "objectBoundingBox")) ||
        (name == "clipPath" && is("clipPathUnits", "objectBoundingBox")) ||
        (name == "mask" && is("maskContentUnits", "objectBoundingBox")))
      scale = unknown;
    if (name == "svg" || name == "symbol" || name == "marker" || name == "pattern") {
      if (const pugi::xml_attribute box = n.attribute("viewBox")) {
        NumberReader r(box.value());
        double v[4] = {0, 0, 0, 0};
        for (double& x : v) x = r.number().value_or(0);
        const double smallest = std::min(std::abs(v[2]), std::abs(v[3]));
        double size = unknown;
        if (name == "marker")
          size = std::max(absolute("markerWidth", 3), absolute("markerHeight", 3));
        else if (name != "pattern" || is("patternUnits", "userSpaceOnUse"))
          size = std::max(absolute("width", unknown), absolute("height", unknown));
        if (smallest > 0) scale *= size / smallest;
      }
    }
    return std::max(1.0, scale);
  }
  // A count made, or nothing for an element still being counted (a loop).
  Tally done(const pugi::xml_node& n) const {
    auto it = counts_.find(n.internal_object());
    return it == counts_.end() ? Tally{} : it->second;
  }

  // Glyph outlines: at most fifty font sizes of outline a character (a dense ideograph's come to
  // a few tens), at the largest font size the
  // document gives anywhere (a relative one is not worked out: endless).
  double textBound(const pugi::xml_node& n, std::string_view name) const {
    if (name != "text" && name != "tspan" && name != "textPath") return 0;
    std::size_t chars = 0;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
      if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
        chars += std::string_view(c.value()).size();
    return chars == 0 ? 0 : double(chars) * 50 * largestFont_;
  }
  void fontSize(std::string_view v) {
    if (v.empty()) return;
    NumberReader r(v);
    const auto size = r.number();
    const auto f = size ? unitFactor(r.unit()) : std::nullopt;
    largestFont_ = std::max(largestFont_, f ? std::abs(*size) * *f : kInf);
  }
  void strokeWidth(std::string_view v) {
    if (v.empty() || v == "inherit") return;
    NumberReader r(v);
    const auto width = r.number();
    if (!width) return;  // not a length: the renderer keeps the inherited width
    const auto f = unitFactor(r.unit());
    widest_ = std::max(widest_, f ? std::abs(*width) * *f : kInf);
  }
  // The smallest dash period any rule of a style sheet sets, and its widest stroke.
  void sheetDashes(std::string_view sheet) {
    constexpr std::string_view width = "stroke-width";
    for (std::size_t at = sheet.find(width); at != std::string_view::npos;
         at = sheet.find(width, at + width.size())) {
      std::size_t p = sheet.find_first_not_of(" \t\r\n", at + width.size());
      if (p == std::string_view::npos || sheet[p] != ':') continue;
      const std::size_t end = sheet.find_first_of(";}", p);
      strokeWidth(sheet.substr(p + 1, end == std::string_view::npos ? sheet.npos : end - p - 1));
    }
    constexpr std::string_view prop = "stroke-dasharray";
    for (std::size_t at = sheet.find(prop); at != std::string_view::npos;
         at = sheet.find(prop, at + prop.size())) {
      std::size_t p = sheet.find_first_not_of(" \t\r\n", at + prop.size());
      if (p == std::string_view::npos || sheet[p] != ':') continue;
      const std::size_t end = sheet.find_first_of(";}", p);
      const DashSetting d = parseDashes(
          sheet.substr(p + 1, end == std::string_view::npos ? sheet.npos : end - p - 1));
      if (d.kind != DashSetting::Dashed) continue;
      if (sheetDash_.kind != DashSetting::Dashed || d.period < sheetDash_.period) sheetDash_ = d;
    }
  }

  std::uint64_t limit_;
  std::unordered_map<std::string, std::vector<pugi::xml_node>> ids_;
  std::vector<std::string_view> sheetRefs_, names_;  // views into the document's text
  std::unordered_map<const void*, Tally> counts_;
  std::unordered_map<const void*, DashSetting> inheritedDash_;  // of elements with an id
  DashSetting sheetDash_;
  double largestFont_ = 16;  // the renderer's default font size
  double widest_ = 1;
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

// Returns an upper bound on the dashes drawing steps through, in the root's user units, each
// counted as wide as the widest stroke.
double checkInstances(const std::string& svg) {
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
  // A dash costs the renderer about as much as it is wide: a wide one crosses many scan lines
  // (40000 dashes 4000 wide took 3 s, 40000 dashes 1 wide a few milliseconds).
  return grown(count.dashes(top), count.widestStroke());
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
  const double dashes = checkInstances(svg);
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
  gboolean hasW = FALSE, hasH = FALSE, hasBox = FALSE;
  RsvgLength lw{}, lh{};
  RsvgRectangle box{};
  rsvg_handle_get_intrinsic_dimensions(handle_->h, &hasW, &lw, &hasH, &lh, &hasBox, &box);
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle_->h, &w, &h) && hasBox) {
    w = box.width;
    h = box.height;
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
  // The dashes at the largest raster paint() makes: the viewBox stretched to the art's size,
  // then to at most kMaxRaster on the longer side.
  const double boxW = hasBox && box.width > 0 ? box.width : w;
  const double boxH = hasBox && box.height > 0 ? box.height : h;
  const double toRaster = double(largestRasterKey()) / 64 * std::max(width_ / boxW, height_ / boxH);
  if (!(dashes * std::max(1.0, toRaster) <= double(MAX_DASHES)))
    throw std::runtime_error("bad SVG: its dashed strokes come to more than " +
                             std::to_string(MAX_DASHES) +
                             " dashes (each counted once per pixel of stroke width)");
}

long SvgArt::largestRasterKey() const {
  return std::max(1L, std::lround(std::floor(kMaxRaster * 64 / std::max(width_, height_))));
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
  // Rasters are made at the drawing scale itself, so they land 1:1 on the device (a raster of a
  // nearby scale would be resampled, softly): at a scale of at least 1/64 and at most 4096 pixels
  // on a side, beyond which the largest one is shown stretched. Scales closer than a 65536th
  // share one.
  const double largest = double(largestRasterKey()) / 64;
  const double rs = std::clamp(s, 1.0 / 64, largest);
  const long key = std::lround(rs * 65536);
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
    it = rasters_.emplace(key, Raster{rs, std::move(raster)}).first;
  }
  const double made = it->second.scale;
  ctx.save();
  ctx.scale(1 / made, 1 / made);
  ctx.drawImage(*it->second.pixels, true);
  ctx.restore();
}

}  // namespace runtime
