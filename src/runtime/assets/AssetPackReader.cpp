/*
 * Turns a library document, the documents it includes and an optional root document into one
 * AssetPack, or throws an AssetError that names a file and line. Each document is loaded, checked
 * for encoding, syntax and depth, then walked element by element, with unknown elements and
 * attributes refused. Names, limits and the list of documents being read are shared state of a
 * single Reader, so it serves one run. References between symbols are checked only once all
 * documents are in, first that they exist, then that they form no cycle, then what an instance
 * would cost. That order matters, because each later check relies on the earlier ones having
 * passed.
 */
#include "runtime/assets/AssetPackReader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string_view>

#include "runtime/assets/AssetError.hpp"
#include "runtime/core/Utf8.hpp"

namespace runtime {

namespace {

// One parsed document with what is needed to name lines in errors.
struct Doc {
  std::string path;     // relative to the asset folder
  std::string display;  // as named in messages
  std::string text;
  // Byte offset at which each line begins, in rising order and starting with 0, so that lineOf can
  // search it by halves.
  std::vector<std::size_t> lineStarts;
  pugi::xml_document xml;

  int lineOf(std::ptrdiff_t offset) const {
    if (offset < 0) return 0;
    auto it =
        std::upper_bound(lineStarts.begin(), lineStarts.end(), static_cast<std::size_t>(offset));
    return static_cast<int>(it - lineStarts.begin());
  }
  int lineOf(const pugi::xml_node& n) const { return lineOf(n.offset_debug()); }
};

// The result is a view into the caller's text, so it must not outlive it. Only the four XML white
// space characters are cut; a no-break space stays.
std::string_view trim(std::string_view s) {
  while (!s.empty() &&
         (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() &&
         (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool isBlank(std::string_view s) { return trim(s).empty(); }

// Text from a document as it is shown in a message: a short printable excerpt in quotes.
std::string q(std::string_view s) { return quote(s); }
// An element's name as shown in a message, e.g. "<frame>".
std::string el(const pugi::xml_node& n) { return "<" + excerpt(n.name()) + ">"; }

class Reader {
 public:
  // Keeps a reference to the source, which must therefore outlive the Reader.
  explicit Reader(const AssetSource& source) : source_(source) {}

  // Good for one call, since the pack is moved out at the end. Resolving comes last so that a
  // symbol may be placed before the point where it is defined, or from another document.
  AssetPack run(const std::string& library, const std::string& root) {
    readLibrary(library, nullptr, nullptr);
    if (!root.empty()) readRoot(root);
    resolve();
    return std::move(pack_);
  }

 private:
  [[noreturn]] void fail(const Doc& d, const pugi::xml_node& n, const std::string& msg) const {
    throw AssetError(d.display, d.lineOf(n), msg);
  }
  [[noreturn]] void fail(const AssetPos& p, const std::string& msg) const {
    throw AssetError(p.file, p.line, msg);
  }

  AssetPos posOf(const Doc& d, const pugi::xml_node& n) const { return {d.display, d.lineOf(n)}; }

  std::unique_ptr<Doc> load(const std::string& path, const Doc* from, const pugi::xml_node* at) {
    auto d = std::make_unique<Doc>();
    d->path = path;
    d->display = source_.displayName(path);
    std::string why;
    auto bytes = source_.read(path, &why);
    if (!bytes) {
      if (from) fail(*from, *at, why);
      throw AssetError(d->display, 0, why);
    }
    d->text = std::move(*bytes);
    // The line table has to be complete before the encoding and syntax checks below, which already
    // report line numbers from it.
    d->lineStarts.push_back(0);
    for (std::size_t i = 0; i < d->text.size(); ++i)
      if (d->text[i] == '\n') d->lineStarts.push_back(i + 1);
    // The parser would take other encodings byte by byte and find no element, or garble text.
    std::size_t bad = 0;
    std::string encoding = utf8Problem(d->text, &bad);
    if (!encoding.empty())
      throw AssetError(d->display, d->lineOf(static_cast<std::ptrdiff_t>(bad)), encoding);
    // Whitespace between inline HTML elements is kept; structural code skips blank text.
    unsigned opts = pugi::parse_default | pugi::parse_ws_pcdata;
    // load_buffer parses a copy of its own, so d->text stays as read and the parser's byte offsets
    // still fit lineStarts.
    auto res = d->xml.load_buffer(d->text.data(), d->text.size(), opts, pugi::encoding_utf8);
    if (!res) {
      throw AssetError(d->display, d->lineOf(res.offset),
                       std::string("XML error: ") + res.description());
    }
    checkDepth(*d);
    // Recorded before the caller walks the content, so a document stands ahead of the ones it
    // includes.
    pack_.documents.push_back(path);
    return d;
  }

  // Elements nested past the limit are refused before anything walks them.
  void checkDepth(const Doc& d) const {
    // Uses its own stack rather than recursion, so a deeply nested document cannot exhaust the
    // call stack during the very check for depth. The top element counts as level 1.
    std::vector<std::pair<pugi::xml_node, int>> stack{{d.xml.document_element(), 1}};
    while (!stack.empty()) {
      auto [n, depth] = stack.back();
      stack.pop_back();
      // A document without any element gives a null node here; documentElement reports that case
      // afterwards.
      if (!n) continue;
      if (depth > AssetPackReader::MAX_ELEMENT_DEPTH)
        fail(d, n,
             "elements nest deeper than " + std::to_string(AssetPackReader::MAX_ELEMENT_DEPTH) +
                 " levels");
      for (auto c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) stack.emplace_back(c, depth + 1);
    }
  }

  // The single element child of the document, which must be named `name`.
  pugi::xml_node documentElement(const Doc& d, const char* name) {
    // Stays null until the first element is met, which is how a second one is recognised. Comments
    // and processing instructions around it are passed over.
    pugi::xml_node top;
    for (auto c : d.xml.children()) {
      if (c.type() == pugi::node_element) {
        if (top) fail(d, c, "more than one top element");
        top = c;
      } else if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) {
        if (!isBlank(c.value())) fail(d, c, "text outside the top element");
      }
    }
    if (!top) throw AssetError(d.display, 1, std::string("no <") + name + "> element");
    if (std::string_view(top.name()) != name)
      fail(d, top, "top element must be <" + std::string(name) + ">, not " + el(top));
    return top;
  }

  // Has to list every attribute the caller reads, as one that is missing from the list is refused
  // even if later code would handle it. An empty list allows none.
  void checkAttributes(const Doc& d, const pugi::xml_node& n,
                       std::initializer_list<std::string_view> allowed) {
    // The views point at names held by the parsed document, which outlives this set.
    std::set<std::string_view> seen;
    for (auto a : n.attributes()) {
      std::string_view an = a.name();
      if (std::find(allowed.begin(), allowed.end(), an) == allowed.end())
        fail(d, n, "unknown attribute " + q(an) + " on " + el(n));
      // The parser keeps both; which one counts must not be left to chance.
      if (!seen.insert(an).second) fail(d, n, "duplicate attribute " + q(an) + " on " + el(n));
    }
  }

  // Element children of `n`; blank text is skipped, other text is an error unless allowed.
  std::vector<pugi::xml_node> elements(const Doc& d, const pugi::xml_node& n) {
    std::vector<pugi::xml_node> out;
    for (auto c : n.children()) {
      switch (c.type()) {
        case pugi::node_element:
          out.push_back(c);
          break;
        case pugi::node_pcdata:
        case pugi::node_cdata:
          if (!isBlank(c.value())) fail(d, c, "unexpected text in " + el(n));
          break;
        default:
          break;  // comments, processing instructions
      }
    }
    return out;
  }

  // Returns the value as written, not trimmed: only the test for emptiness ignores white space. A
  // name with a leading space therefore keeps it and must be referred to with that same space.
  std::string required(const Doc& d, const pugi::xml_node& n, const char* attr) {
    auto a = n.attribute(attr);
    if (!a) fail(d, n, el(n) + " needs the attribute \"" + attr + "\"");
    std::string v = a.value();
    if (trim(v).empty())
      fail(d, n, "attribute \"" + std::string(attr) + "\" of " + el(n) + " is empty");
    return v;
  }

  // An absent attribute gives `def` unchecked, while a present but blank one is an error.
  double number(const Doc& d, const pugi::xml_node& n, const char* attr, double def) {
    auto a = n.attribute(attr);
    if (!a) return def;
    std::string_view s = trim(a.value());
    double v = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at the
    // first character it cannot use, so "12px" leaves r.ptr short of the end and is refused. It
    // also accepts "inf" and "nan", hence the isfinite test.
    auto r = std::from_chars(b, e, v);
    if (s.empty() || r.ec != std::errc() || r.ptr != e || !std::isfinite(v))
      fail(d, n,
           "attribute \"" + std::string(attr) + "\" of " + el(n) +
               " is not a number: " + q(a.value()));
    return v;
  }

  // The default passes through the range test too, so it must lie within lo and hi unless the
  // attribute is known to be present.
  double numberIn(const Doc& d, const pugi::xml_node& n, const char* attr, double def, double lo,
                  double hi) {
    double v = number(d, n, attr, def);
    if (v < lo || v > hi) {
      std::ostringstream m;
      m << "attribute \"" << attr << "\" of " << el(n) << " must be between " << lo << " and "
        << hi;
      fail(d, n, m.str());
    }
    return v;
  }

  // Unlike numberIn, the default is returned without a range test. "2.5" is refused because
  // parsing stops at the point, and a number too large for an int fails in from_chars before the
  // range is looked at.
  int integer(const Doc& d, const pugi::xml_node& n, const char* attr, int def, int lo, int hi) {
    auto a = n.attribute(attr);
    if (!a) return def;
    std::string_view s = trim(a.value());
    int v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size())
      fail(d, n,
           "attribute \"" + std::string(attr) + "\" of " + el(n) +
               " is not a whole number: " + q(a.value()));
    if (v < lo || v > hi)
      fail(d, n,
           "attribute \"" + std::string(attr) + "\" of " + el(n) + " must be between " +
               std::to_string(lo) + " and " + std::to_string(hi));
    return v;
  }

  // Only the lower-case words count; "1" or "True" is an error rather than a silent false.
  bool boolean(const Doc& d, const pugi::xml_node& n, const char* attr, bool def) {
    auto a = n.attribute(attr);
    if (!a) return def;
    std::string_view s = trim(a.value());
    if (s == "true") return true;
    if (s == "false") return false;
    fail(d, n,
         "attribute \"" + std::string(attr) + "\" of " + el(n) + " must be true or false, not " +
             q(a.value()));
  }

  // Returns nullopt only when the attribute is absent; a malformed colour throws. Both "#ff8000"
  // and "0xff8000" give 0xff8000.
  std::optional<std::uint32_t> color(const Doc& d, const pugi::xml_node& n, const char* attr) {
    auto a = n.attribute(attr);
    if (!a) return std::nullopt;
    std::string_view s = trim(a.value());
    std::string_view hex;
    if (s.size() == 7 && s[0] == '#')
      hex = s.substr(1);
    else if (s.size() == 8 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X'))
      hex = s.substr(2);
    std::uint32_t v = 0;
    auto r = std::from_chars(hex.data(), hex.data() + hex.size(), v, 16);
    // If neither form matched, hex is still empty and fails the length test. The length is tested
    // because from_chars would accept fewer digits, and the end pointer because it would stop
    // quietly at a character that is no hex digit.
    if (hex.size() != 6 || r.ec != std::errc() || r.ptr != hex.data() + hex.size())
      fail(d, n,
           "attribute \"" + std::string(attr) + "\" of " + el(n) +
               " is not a colour (#rrggbb): " + q(a.value()));
    return v;
  }

  // A path attribute: confined to the folder and naming an existing file.
  std::string path(const Doc& d, const pugi::xml_node& n, const char* attr) {
    std::string p = required(d, n, attr);
    // The form of the path is checked before the source is asked about the file, so a path that
    // breaks the rules is never looked up.
    std::string problem = AssetSource::pathProblem(p);
    if (!problem.empty()) fail(d, n, problem);
    std::string why = source_.fileProblem(p);
    if (!why.empty()) fail(d, n, why);
    return p;
  }

  // library ------------------------------------------------------------------------------

  void readLibrary(const std::string& file, const Doc* from, const pugi::xml_node* at) {
    // reading_ holds the chain of documents now open, outermost first. The first call comes with
    // null pointers but an empty chain, so `from` and `at` are set whenever a match is found here.
    if (std::find(reading_.begin(), reading_.end(), file) != reading_.end()) {
      fail(*from, *at, "include cycle: " + q(file) + " includes itself");
    }
    // If a includes b and c, and both include d, then d is read through b and skipped through c.
    // Reading it again would report its own names as duplicates.
    if (read_.count(file)) return;  // included twice: once is enough
    auto d = load(file, from, at);
    reading_.push_back(file);
    auto top = documentElement(*d, "library");
    checkAttributes(*d, top, {});
    for (auto e : elements(*d, top)) {
      std::string_view en = e.name();
      if (en == "include") {
        checkAttributes(*d, e, {"src"});
        // The chain already counts the current document, so at most MAX_INCLUDE_DEPTH documents
        // are ever open together, the first one included. This bounds the recursion of
        // readLibrary.
        if (reading_.size() >= AssetPackReader::MAX_INCLUDE_DEPTH)
          fail(*d, e,
               "includes nest deeper than " + std::to_string(AssetPackReader::MAX_INCLUDE_DEPTH) +
                   " documents");
        // The included document is read in full at this point, before the elements that follow the
        // include.
        readLibrary(path(*d, e, "src"), d.get(), &e);
      } else if (en == "symbol") {
        readSymbol(*d, e);
      } else if (en == "sound") {
        checkAttributes(*d, e, {"name", "src"});
        AssetSound s;
        s.name = required(*d, e, "name");
        s.src = path(*d, e, "src");
        s.pos = posOf(*d, e);
        // Symbols and sounds share one set of names, so a sound cannot carry the name of a symbol.
        // Once the name is claimed, the emplace below always finds its key free.
        claimName(s.name, s.pos);
        pack_.sounds.emplace(s.name, std::move(s));
      } else {
        fail(*d, e, "unknown element " + el(e) + " in <library>");
      }
    }
    // Moves the document from open to finished. Doing this only after all its elements are read is
    // what lets a cycle be told from a harmless second include.
    reading_.pop_back();
    read_.insert(file);
    docs_.push_back(std::move(d));
  }

  void claimName(const std::string& name, const AssetPos& pos) {
    // emplace leaves an existing entry alone, so on a clash `it` still holds the first position
    // while the error itself is reported at the second.
    auto [it, fresh] = names_.emplace(name, pos);
    if (!fresh)
      fail(pos, "duplicate name " + q(name) + " (first defined at " + it->second.file + ":" +
                    std::to_string(it->second.line) + ")");
  }

  // The class is optional; pugixml gives an empty string for a missing attribute, which leaves
  // className empty.
  void readSymbol(const Doc& d, const pugi::xml_node& e) {
    checkAttributes(d, e, {"name", "class"});
    AssetSymbol s;
    s.name = required(d, e, "name");
    s.className = std::string(trim(e.attribute("class").value()));
    s.pos = posOf(d, e);
    // Claimed before the frames are read, so a repeated symbol is reported as such and not through
    // some error in its body.
    claimName(s.name, s.pos);
    readFrames(d, e, s);
    // Together with the minimum span of 1, this means a stored symbol has a frameCount of at least
    // 1.
    if (s.frames.empty()) fail(d, e, "symbol " + q(s.name) + " has no <frame>");
    pack_.symbols.emplace(s.name, std::move(s));
  }

  // Serves both symbols and the root. Frames are numbered by adding up spans: spans of 1, 4 and 2
  // give the numbers 1, 2 and 6 and a frameCount of 7.
  void readFrames(const Doc& d, const pugi::xml_node& e, AssetSymbol& s) {
    int next = 1;
    // Runs on through the whole symbol instead of restarting per frame, so two unnamed children on
    // different frames never get the same generated name.
    int autoName = 0;
    // A name keeps one kind of child in a symbol; a <place> may show another symbol under the
    // same name, which is then another object.
    struct Identity {
      AssetChild::Kind kind;
      AssetPos pos;
    };
    // First kind and position seen for each child name. If "hero" is a <place> on one frame and a
    // <text> on a later one, the later one is refused.
    std::map<std::string, Identity> identity;
    for (auto f : elements(d, e)) {
      if (std::string_view(f.name()) != "frame")
        fail(d, f, "unknown element " + el(f) + " in " + el(e) + "; expected <frame>");
      checkAttributes(d, f, {"label", "frames"});
      AssetFrame fr;
      fr.number = next;
      fr.span = integer(d, f, "frames", 1, 1, AssetPackReader::MAX_FRAMES);
      // Written as a subtraction so that next + span is never formed before it is known to fit.
      // next - 1 is the number of frames taken so far and cannot exceed MAX_FRAMES.
      if (fr.span > AssetPackReader::MAX_FRAMES - (next - 1))
        fail(d, f,
             "symbol " + q(s.name) + " has more than " +
                 std::to_string(AssetPackReader::MAX_FRAMES) + " frames");
      fr.label = f.attribute("label").value();
      fr.pos = posOf(d, f);
      if (f.attribute("label") && trim(fr.label).empty()) fail(d, f, "empty frame label");
      // The current frame is not in s.frames yet, so only earlier labels are searched. Frame
      // numbers start at 1, which leaves 0 free to mean not found.
      if (!fr.label.empty() && s.labelFrame(fr.label) != 0)
        fail(d, f, "duplicate label " + q(fr.label) + " in symbol " + q(s.name));
      std::set<std::string> names;
      for (auto c : elements(d, f)) {
        if (std::string_view(c.name()) == "action") {
          fr.actions.push_back(readAction(d, c));
          continue;
        }
        AssetChild child = readChild(d, c);
        // The generated name goes through the same duplicate test as a written one, so an author's
        // own "instance1" on the same frame can clash with it.
        if (child.name.empty()) {
          child.name = "instance" + std::to_string(++autoName);
          child.autoNamed = true;
        }
        if (!names.insert(child.name).second)
          fail(d, c,
               "duplicate instance name " + q(child.name) + " on frame " +
                   std::to_string(fr.number));
        fr.children.push_back(std::move(child));
      }
      // Every frame of a span shows its children: the pack's frames times children are bounded.
      frameChildren_ += static_cast<std::uint64_t>(fr.span) * fr.children.size();
      // The total runs over the whole pack, root included. A frame with 3 children and a span of
      // 100 adds 300. The product is taken in 64 bits, and testing after each frame stops the sum
      // long before it could wrap.
      if (frameChildren_ > AssetPackReader::MAX_FRAME_CHILDREN)
        fail(d, f,
             "the pack shows more than " + std::to_string(AssetPackReader::MAX_FRAME_CHILDREN) +
                 " children over all its frames (frames x children); this <frame> holds " +
                 std::to_string(fr.children.size()) + " for " + std::to_string(fr.span) +
                 " frames");
      next += fr.span;
      s.frames.push_back(std::move(fr));
      // Goes through s.frames.back() because fr has just been moved from.
      for (const auto& ch : s.frames.back().children) {
        auto [it, fresh] = identity.emplace(ch.name, Identity{ch.kind, ch.pos});
        if (fresh) continue;
        if (it->second.kind != ch.kind)
          fail(ch.pos, "instance " + q(ch.name) + " stands for another kind of child at " +
                           it->second.pos.file + ":" + std::to_string(it->second.pos.line) +
                           "; one name keeps one identity in a symbol");
      }
    }
    s.frameCount = next - 1;
  }

  // Only parses the action. Whether its target exists is left to resolveSymbol, because the label
  // or frame may come later in the symbol.
  AssetAction readAction(const Doc& d, const pugi::xml_node& c) {
    checkAttributes(d, c, {"do", "frame"});
    if (!elements(d, c).empty()) fail(d, c, "<action> has no children");
    AssetAction a;
    a.pos = posOf(d, c);
    std::string what = required(d, c, "do");
    bool needsFrame = false;
    if (what == "stop")
      a.kind = AssetAction::Kind::Stop;
    else if (what == "play")
      a.kind = AssetAction::Kind::Play;
    else if (what == "gotoAndStop")
      a.kind = AssetAction::Kind::GotoAndStop, needsFrame = true;
    else if (what == "gotoAndPlay")
      a.kind = AssetAction::Kind::GotoAndPlay, needsFrame = true;
    else
      fail(d, c, "unknown action " + q(what) + " (stop, play, gotoAndStop, gotoAndPlay)");
    if (needsFrame) {
      std::string target = required(d, c, "frame");
      std::string_view t = trim(target);
      // A target made of digits alone is a frame number and anything else is a label: "12" sets
      // frame to 12, "intro" sets label. Signs are not digits, so "-1" is taken as a label. A
      // label is stored untrimmed, to match the frame's label exactly.
      bool digits = !t.empty() &&
                    std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
      if (digits)
        a.frame = integer(d, c, "frame", 1, 1, AssetPackReader::MAX_FRAMES);
      else
        a.label = target;
    } else if (c.attribute("frame")) {
      // An ignored target would hide a slip such as writing stop for gotoAndStop, so it is an
      // error.
      fail(d, c, "action \"" + what + "\" takes no frame");
    }
    return a;
  }

  void readTransform(const Doc& d, const pugi::xml_node& c, AssetTransform& t) {
    t.x = number(d, c, "x", 0);
    t.y = number(d, c, "y", 0);
    // Refused because the single value and the separate ones could contradict each other.
    if (c.attribute("scale") && (c.attribute("scaleX") || c.attribute("scaleY")))
      fail(d, c, "give either \"scale\" or \"scaleX\"/\"scaleY\", not both");
    // The common scale serves as the default for both axes. scale="2" gives 2 and 2; scaleX="3"
    // alone gives 3 and 1.
    double s = number(d, c, "scale", 1);
    t.scaleX = number(d, c, "scaleX", s);
    t.scaleY = number(d, c, "scaleY", s);
    t.rotation = number(d, c, "rotation", 0);
    t.alpha = numberIn(d, c, "alpha", 1, 0, 1);
    t.visible = boolean(d, c, "visible", true);
  }

  // An empty result means that no name was given, and readFrames then generates one. A name that
  // is present but blank is an error, so the two cases stay apart.
  std::string instanceName(const Doc& d, const pugi::xml_node& c) {
    auto a = c.attribute("name");
    if (!a) return {};
    std::string n = a.value();
    if (trim(n).empty()) fail(d, c, "empty instance name");
    return n;
  }

// The attributes that readTransform and instanceName read, written as a macro so that it can be
// spliced into the lists passed to checkAttributes. An attribute added to either method has to be
// added here as well, or it will be refused.
#define VT_TRANSFORM "name", "x", "y", "scale", "scaleX", "scaleY", "rotation", "alpha", "visible"

  // Each branch checks its attributes and fills the fields of its own kind; the name and transform
  // common to all kinds are read once at the end.
  AssetChild readChild(const Doc& d, const pugi::xml_node& c) {
    AssetChild ch;
    ch.pos = posOf(d, c);
    std::string_view en = c.name();
    if (en == "place") {
      checkAttributes(d, c, {VT_TRANSFORM, "symbol"});
      if (!elements(d, c).empty()) fail(d, c, "<place> has no children");
      ch.kind = AssetChild::Kind::Place;
      // Not looked up here, since the symbol may be defined further on; resolveSymbol does it.
      ch.symbol = required(d, c, "symbol");
    } else if (en == "art") {
      checkAttributes(d, c, {VT_TRANSFORM, "src", "width", "height"});
      ch.kind = AssetChild::Kind::Art;
      auto kids = elements(d, c);
      // Exactly one source is accepted: a file with no element inside, or a single <svg> with no
      // src.
      if (c.attribute("src")) {
        if (!kids.empty()) fail(d, c, "<art> has either \"src\" or an inline <svg>, not both");
        ch.src = path(d, c, "src");
      } else {
        if (kids.size() != 1 || std::string_view(kids[0].name()) != "svg")
          fail(d, c, "<art> needs \"src\" or one inline <svg> element");
        ch.inlineSvg = inlineSvg(kids[0]);
      }
      // Set only when given, so the optional tells a missing size from a width of 0. The default
      // passed to numberIn is never used.
      if (c.attribute("width")) ch.artWidth = numberIn(d, c, "width", 0, 0, 1e6);
      if (c.attribute("height")) ch.artHeight = numberIn(d, c, "height", 0, 0, 1e6);
    } else if (en == "bitmap") {
      checkAttributes(d, c, {VT_TRANSFORM, "src", "smoothing"});
      if (!elements(d, c).empty()) fail(d, c, "<bitmap> has no children");
      ch.kind = AssetChild::Kind::Bitmap;
      ch.src = path(d, c, "src");
      ch.smoothing = boolean(d, c, "smoothing", true);
    } else if (en == "text") {
      checkAttributes(d, c,
                      {VT_TRANSFORM, "width", "height", "font", "size", "color", "align", "bold",
                       "italic", "multiline", "wordWrap", "html", "selectable", "src"});
      ch.kind = AssetChild::Kind::Text;
      readText(d, c, ch.text);
    } else if (en == "shape") {
      checkAttributes(d, c, {VT_TRANSFORM});
      ch.kind = AssetChild::Kind::Shape;
      // An empty <shape> is accepted and gives an empty list of items.
      for (auto p : elements(d, c)) ch.shape.push_back(readShapeItem(d, p));
    } else {
      fail(d, c, "unknown element " + el(c) + " in <frame>");
    }
    ch.name = instanceName(d, c);
    readTransform(d, c, ch.transform);
    return ch;
  }

  static std::string inlineSvg(const pugi::xml_node& svg) {
    // Works on a copy so that the name space can be added without altering the parsed document.
    pugi::xml_document copy;
    auto n = copy.append_copy(svg);
    // librsvg wants the SVG name space; authors may leave it out inline.
    if (!n.attribute("xmlns")) n.prepend_attribute("xmlns") = "http://www.w3.org/2000/svg";
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, which would otherwise become part of the
    // SVG's text. The declaration is left out because the result is a single element.
    copy.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }

  void readText(const Doc& d, const pugi::xml_node& c, AssetText& t) {
    // The field's own initial value is the default, so the defaults for size and font live in
    // AssetText alone.
    t.width = numberIn(d, c, "width", t.width, 0, 1e6);
    t.height = numberIn(d, c, "height", t.height, 0, 1e6);
    // Goes through required so that a blank font name is an error, while a missing one keeps the
    // default.
    if (c.attribute("font")) t.font = required(d, c, "font");
    t.size = numberIn(d, c, "size", t.size, 1, 1000);
    if (auto col = color(d, c, "color")) t.color = *col;
    if (c.attribute("align")) {
      t.align = c.attribute("align").value();
      if (t.align != "left" && t.align != "center" && t.align != "right")
        fail(d, c,
             "attribute \"align\" of <text> must be left, center or right, not " + q(t.align));
    }
    t.bold = boolean(d, c, "bold", false);
    t.italic = boolean(d, c, "italic", false);
    t.multiline = boolean(d, c, "multiline", false);
    t.wordWrap = boolean(d, c, "wordWrap", false);
    t.html = boolean(d, c, "html", false);
    t.selectable = boolean(d, c, "selectable", false);
    // Comments and blank text do not count as content, so a <text> with src may still be laid out
    // over several lines.
    bool hasContent = false;
    for (auto k : c.children()) {
      if (k.type() == pugi::node_element ||
          ((k.type() == pugi::node_pcdata || k.type() == pugi::node_cdata) && !isBlank(k.value())))
        hasContent = true;
    }
    if (c.attribute("src")) {
      if (hasContent) fail(d, c, "<text> has either \"src\" or content, not both");
      std::string p = path(d, c, "src");
      std::string why;
      // The limit is handed to the source, so an oversized file is reported as a failed read.
      // Inline text is measured against the same limit further down.
      auto bytes = source_.read(p, &why, AssetPackReader::MAX_TEXT_BYTES);
      if (!bytes) fail(d, c, why + " (the limit for a text)");
      std::size_t bad = 0;
      std::string encoding = utf8Problem(*bytes, &bad);
      if (!encoding.empty()) fail(d, c, quote(source_.displayName(p), 200) + ": " + encoding);
      // Text from a file is kept exactly as read, line breaks at its ends included, unlike inline
      // text, which is trimmed. The html flag applies to both.
      t.text = std::move(*bytes);
      return;
    }
    std::string out;
    for (auto k : c.children()) {
      if (k.type() == pugi::node_pcdata || k.type() == pugi::node_cdata) {
        out += k.value();
      } else if (k.type() == pugi::node_element) {
        // Markup is refused in plain text rather than dropped or shown as tags.
        if (!t.html)
          fail(d, k, "element " + el(k) + " in a plain <text>; set html=\"true\" for markup");
        std::ostringstream s;
        k.print(s, "", pugi::format_raw);
        out += s.str();
      }
    }
    // Indentation around the content is layout of the document, not text.
    t.text = std::string(trim(out));
    // Measured in bytes after trimming, so indentation in the document does not use up the limit.
    if (t.text.size() > AssetPackReader::MAX_TEXT_BYTES)
      fail(d, c,
           "the text is " + std::to_string(t.text.size()) + " bytes long, more than the limit of " +
               std::to_string(AssetPackReader::MAX_TEXT_BYTES));
  }

  // Each shape has its own list of attributes, so one that belongs to another shape is refused,
  // such as a radius on an ellipse. The paint attributes are read once after the branches.
  AssetShapeItem readShapeItem(const Doc& d, const pugi::xml_node& p) {
    AssetShapeItem s;
    std::string_view pn = p.name();
    if (!elements(d, p).empty()) fail(d, p, el(p) + " has no children");
#define VT_PAINT "fill", "fillAlpha", "stroke", "strokeWidth", "strokeAlpha"
    if (pn == "rect") {
      checkAttributes(d, p, {VT_PAINT, "x", "y", "width", "height", "radius"});
      s.kind = AssetShapeItem::Kind::Rect;
      s.x = number(d, p, "x", 0);
      s.y = number(d, p, "y", 0);
      s.width = numberIn(d, p, "width", 0, 0, 1e6);
      s.height = numberIn(d, p, "height", 0, 0, 1e6);
      s.radius = numberIn(d, p, "radius", 0, 0, 1e6);
    } else if (pn == "circle") {
      checkAttributes(d, p, {VT_PAINT, "x", "y", "radius"});
      s.kind = AssetShapeItem::Kind::Circle;
      s.x = number(d, p, "x", 0);
      s.y = number(d, p, "y", 0);
      s.radius = numberIn(d, p, "radius", 0, 0, 1e6);
    } else if (pn == "ellipse") {
      checkAttributes(d, p, {VT_PAINT, "x", "y", "width", "height"});
      s.kind = AssetShapeItem::Kind::Ellipse;
      s.x = number(d, p, "x", 0);
      s.y = number(d, p, "y", 0);
      s.width = numberIn(d, p, "width", 0, 0, 1e6);
      s.height = numberIn(d, p, "height", 0, 0, 1e6);
    } else if (pn == "line") {
      // Uses its own list instead of VT_PAINT because a line takes no fill. The paint code below
      // then finds fill absent and leaves it unset.
      checkAttributes(d, p, {"stroke", "strokeWidth", "strokeAlpha", "x1", "y1", "x2", "y2"});
      s.kind = AssetShapeItem::Kind::Line;
      // The start point goes into x and y; only the end point has fields of its own.
      s.x = number(d, p, "x1", 0);
      s.y = number(d, p, "y1", 0);
      s.x2 = number(d, p, "x2", 0);
      s.y2 = number(d, p, "y2", 0);
      if (!p.attribute("stroke")) fail(d, p, "<line> needs the attribute \"stroke\"");
    } else {
      fail(d, p, "unknown element " + el(p) + " in <shape> (rect, circle, ellipse, line)");
    }
#undef VT_PAINT
    // An absent fill or stroke stays nullopt, which keeps it distinct from black, whose value is
    // 0.
    s.fill = color(d, p, "fill");
    s.fillAlpha = numberIn(d, p, "fillAlpha", 1, 0, 1);
    s.stroke = color(d, p, "stroke");
    s.strokeWidth = numberIn(d, p, "strokeWidth", 1, 0, 1e4);
    s.strokeAlpha = numberIn(d, p, "strokeAlpha", 1, 0, 1);
    return s;
  }

  // root ---------------------------------------------------------------------------------

  void readRoot(const std::string& file) {
    auto d = load(file, nullptr, nullptr);
    auto top = documentElement(*d, "root");
    checkAttributes(*d, top, {"width", "height", "frameRate", "background", "class"});
    AssetRoot r;
    // Called only for its check that the four attributes are present; the values are discarded.
    // The defaults of 0 below lie outside their range of 1 upwards, but are never reached after
    // this.
    for (const char* a : {"width", "height", "frameRate", "background"}) required(*d, top, a);
    r.width = numberIn(*d, top, "width", 0, 1, AssetPackReader::MAX_STAGE_SIDE);
    r.height = numberIn(*d, top, "height", 0, 1, AssetPackReader::MAX_STAGE_SIDE);
    r.frameRate = numberIn(*d, top, "frameRate", 60, 1, 1000);
    // color returns nullopt only for a missing attribute, which was ruled out above, so there is a
    // value to take.
    r.background = *color(*d, top, "background");
    // The name is not claimed and the symbol is not put into pack_.symbols, so a library symbol
    // may also be called "root" and no <place> can reach this one.
    r.symbol.name = "root";
    // The document class, built for the root when it is registered.
    r.symbol.className = std::string(trim(top.attribute("class").value()));
    r.symbol.pos = posOf(*d, top);
    readFrames(*d, top, r.symbol);
    // The second test also rules out a single <frame> with a span above 1.
    if (r.symbol.frames.size() != 1 || r.symbol.frameCount != 1)
      fail(*d, top, "<root> has exactly one <frame>");
    pack_.root = std::move(r);
    docs_.push_back(std::move(d));
  }

  // references ---------------------------------------------------------------------------

  void resolveSymbol(const AssetSymbol& s) {
    for (const auto& f : s.frames) {
      for (const auto& c : f.children) {
        if (c.kind != AssetChild::Kind::Place) continue;
        // Only sharpens the message: names are shared between the two maps, so a sound's name
        // would otherwise be reported as an unknown symbol.
        if (pack_.sound(c.symbol))
          fail(c.pos, q(c.symbol) + " is a sound, not a symbol that can be placed");
        if (!pack_.symbol(c.symbol)) fail(c.pos, "unknown symbol " + q(c.symbol));
      }
      for (const auto& a : f.actions) {
        // Labels are looked up in the symbol that holds the action, so a target in another symbol
        // cannot be named.
        if (!a.label.empty() && s.labelFrame(a.label) == 0)
          fail(a.pos, "unknown label " + q(a.label) + " in symbol " + q(s.name));
        // Stop and play arrive here with no label and frame 0, which is never past the end, so
        // they pass.
        if (a.label.empty() && a.frame > s.frameCount)
          fail(a.pos, "frame " + std::to_string(a.frame) + " is past the end of symbol " +
                          q(s.name) + " (" + std::to_string(s.frameCount) + " frames)");
      }
    }
  }

  // A symbol that places itself, directly or through others, could never be built. Walked with
  // an explicit stack: a long chain of symbols must not exhaust the call stack.
  void checkCycles() {
    // Fresh must stay first: marks[] creates missing entries with the value 0, and that has to
    // mean not visited. Open means on the current path, Done means walked with no cycle found.
    enum Mark { Fresh, Open, Done };
    std::map<std::string, Mark> marks;
    // Remembers which child comes next, so that the walk can resume in the middle of a symbol
    // after one it places has been finished.
    struct Step {
      const AssetSymbol* symbol;
      std::size_t frame = 0, child = 0;
    };
    // The root is not a starting point, because nothing can place it and so it cannot be part of a
    // cycle.
    for (const auto& [name, start] : pack_.symbols) {
      if (marks[name] != Fresh) continue;
      std::vector<Step> stack{{&start}};
      marks[name] = Open;
      while (!stack.empty()) {
        Step& top = stack.back();
        const AssetSymbol& s = *top.symbol;
        if (top.frame >= s.frames.size()) {
          marks[s.name] = Done;
          stack.pop_back();
          continue;
        }
        const auto& children = s.frames[top.frame].children;
        if (top.child >= children.size()) {
          ++top.frame;
          top.child = 0;
          continue;
        }
        // The position moves on before the walk descends; otherwise the same child would be taken
        // again on return.
        const AssetChild& c = children[top.child++];
        if (c.kind != AssetChild::Kind::Place) continue;
        Mark m = marks[c.symbol];
        if (m == Open) {
          // The path from the repeated symbol onwards, closed by its name. If the stack is A, B, C
          // and C places B, the message shows B > C > B and leaves out A.
          std::vector<std::string> loop;
          for (const auto& st : stack)
            if (!loop.empty() || st.symbol->name == c.symbol) loop.push_back(st.symbol->name);
          loop.push_back(c.symbol);
          fail(c.pos, "symbol " + q(c.symbol) + " contains itself (" + chainText(loop) + ")");
        }
        // A symbol that is Done is not walked again, so one placed from many others costs a single
        // walk.
        if (m == Fresh) {
          marks[c.symbol] = Open;
          // Must be the last use of `top` in this round, as growing the vector may move its
          // elements.
          stack.push_back({pack_.symbol(c.symbol)});
        }
      }
    }
  }

  // A chain of symbols as shown in a message; a long one is named by its ends.
  static std::string chainText(std::vector<std::string> names) {
    // Keeps the first three and the last two: a to g becomes a > b > c > ... > f > g.
    if (names.size() > 6)
      names.erase(names.begin() + 3, names.end() - 2), names.insert(names.begin() + 3, "...");
    std::string chain;
    for (const auto& n : names)
      chain += (chain.empty() ? "" : " > ") + (n == "..." ? n : excerpt(n));
    return chain;
  }

  // What building one instance costs: the objects it can hold at once and how deep its symbols
  // nest. Both are bounded, since a few lines of a pack could otherwise ask for millions of
  // objects or a call chain deeper than the stack. Symbols are costed children first, with an
  // explicit stack (cycles were ruled out before).
  void checkInstances() {
    struct Cost {
      std::uint64_t objects = 0;
      int depth = 0;
      const AssetChild* deepest = nullptr;  // the placement that gives the depth
    };
    // Keyed by address, not name, so the root and a library symbol called "root" stay apart. The
    // addresses hold because the pack no longer changes at this stage.
    std::map<const AssetSymbol*, Cost> costs;
    // One above the limit is enough to show that it was passed, and stopping there keeps the sums
    // from overflowing.
    const std::uint64_t cap = AssetPackReader::MAX_INSTANCE_OBJECTS + 1;
    // Needs the cost of each placed symbol to be in `costs` already; at() throws otherwise. A
    // symbol with nothing placed in it has depth 1 and counts itself as one object plus one for
    // each distinct child.
    auto cost = [&](const AssetSymbol& s) {
      Cost c{1, 1, nullptr};
      std::set<std::string> named;
      for (const auto& f : s.frames) {
        for (const auto& ch : f.children) {
          std::uint64_t objects = 1;
          if (ch.kind == AssetChild::Kind::Place) {
            const Cost& inner = costs.at(pack_.symbol(ch.symbol));
            objects = inner.objects;
            // Depth is the longest chain, not a sum: placing symbols of depth 2 and 4 gives 5, and
            // the placement of the second is kept for the message.
            if (inner.depth + 1 > c.depth) c.depth = inner.depth + 1, c.deepest = &ch;
          }
          // A name (with its symbol, for a placed one) is one object on every frame that holds it.
          if (ch.autoNamed || named.insert(ch.name + '\x1f' + ch.symbol).second)
            c.objects = std::min(cap, c.objects + objects);
        }
      }
      return c;
    };
    auto check = [&](const AssetSymbol& s, const Cost& c) {
      // Inner symbols were checked before this one, so the first to fail is just one level over.
      // Its `deepest` is set, because a depth above 1 only comes from a placement.
      if (c.depth > AssetPackReader::MAX_NESTING) {
        std::vector<std::string> chain{s.name};
        // Follows the deepest placement from symbol to symbol until one places nothing.
        for (const AssetChild* at = c.deepest; at; at = costs.at(pack_.symbol(at->symbol)).deepest)
          chain.push_back(at->symbol);
        fail(c.deepest->pos, "symbols nest deeper than " +
                                 std::to_string(AssetPackReader::MAX_NESTING) + " levels (" +
                                 chainText(chain) + ")");
      }
      if (c.objects > AssetPackReader::MAX_INSTANCE_OBJECTS)
        fail(s.pos, "an instance of " + q(s.name) + " would build more than " +
                        std::to_string(AssetPackReader::MAX_INSTANCE_OBJECTS) +
                        " objects (the symbols it places, and what they place)");
    };
    // Each symbol is met twice: first to push the symbols it places, then, once they are costed,
    // to be costed itself.
    auto visit = [&](const AssetSymbol& start) {
      std::vector<std::pair<const AssetSymbol*, bool>> stack{{&start, false}};
      while (!stack.empty()) {
        auto& [s, expanded] = stack.back();
        // A symbol can be on the stack several times when more than one pending symbol places it;
        // the copies left over are dropped here.
        if (costs.count(s)) {
          stack.pop_back();
          continue;
        }
        if (!expanded) {
          expanded = true;
          // A copy of the pointer is needed because emplace_back may move the stack's elements and
          // leave `s` and `expanded` dangling.
          const AssetSymbol* at = s;
          for (const auto& f : at->frames)
            for (const auto& ch : f.children)
              if (ch.kind == AssetChild::Kind::Place) {
                const AssetSymbol* inner = pack_.symbol(ch.symbol);
                if (!costs.count(inner)) stack.emplace_back(inner, false);
              }
          continue;
        }
        const AssetSymbol* done = s;
        stack.pop_back();
        Cost c = cost(*done);
        // Stored before the check, since the message for a nesting error reads costs again.
        costs.emplace(done, c);
        check(*done, c);
      }
    };
    for (const auto& [name, s] : pack_.symbols) visit(s);
    // The root is in no map of symbols, so it has to be visited on its own.
    if (pack_.root) visit(pack_.root->symbol);
  }

  // The order is fixed. The two later checks use the result of pack_.symbol without testing for
  // null, so unknown symbols must be refused first, and checkInstances would push symbols without
  // end if a cycle were left.
  void resolve() {
    for (const auto& [name, s] : pack_.symbols) resolveSymbol(s);
    if (pack_.root) resolveSymbol(pack_.root->symbol);
    checkCycles();
    checkInstances();
  }

  const AssetSource& source_;
  AssetPack pack_;
  // Where each symbol or sound name was first defined, over all documents.
  std::map<std::string, AssetPos> names_;
  // Documents being read at the moment, outermost first; its size is the include depth.
  std::vector<std::string> reading_;
  // Documents read to the end. Paths are compared as written, here and in reading_.
  std::set<std::string> read_;
  std::vector<std::unique_ptr<Doc>> docs_;
  std::uint64_t frameChildren_ = 0;
};

#undef VT_TRANSFORM

}  // namespace

// An empty `root` means that there is no root document, and pack.root then stays unset. The
// library is required.
AssetPack AssetPackReader::read(const AssetSource& source, const std::string& library,
                                const std::string& root) {
  Reader r(source);
  // load does not check paths itself. Those inside documents go through Reader::path, so the two
  // given by the caller are checked here before anything is read.
  std::string problem = AssetSource::pathProblem(library);
  if (!problem.empty()) throw AssetError(library, 0, problem);
  if (!root.empty()) {
    problem = AssetSource::pathProblem(root);
    if (!problem.empty()) throw AssetError(root, 0, problem);
  }
  return r.run(library, root);
}

}  // namespace runtime
