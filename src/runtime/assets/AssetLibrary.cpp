/*
 * Turns a parsed asset pack into display objects that can be created on demand. Opening a pack
 * first fills the art and bitmap caches, then builds the timelines, since each placement takes its
 * art or pixels from those caches as it is built. A placement holds a closure that makes its
 * child; for a placed symbol that closure comes back through createInstance(), which is how
 * symbols nest. Clips made from one symbol are separate objects sharing one timeline. Registering
 * symbols afterwards routes construction by name through the same path, with the original class
 * constructors kept here.
 */
#include "runtime/assets/AssetLibrary.hpp"

#include <cmath>
#include <numbers>
#include <span>
#include <stdexcept>
#include <vector>

#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/AssetPackReader.hpp"
#include "runtime/assets/SvgArt.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/core/Utf8.hpp"
#include "runtime/display/Art.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/display/TextFormat.hpp"
#include "runtime/sound/SoundFormat.hpp"
#include "runtime/sound/SoundLibrary.hpp"

namespace runtime {

namespace {

// The requested size is part of the key because SvgArt is built with it: one file at two widths is
// two entries. "a.svg" with width 40 and no height gives "file:a.svg|40.000000|-". The prefix
// keeps inline markup apart from a path. loadFiles() stores under this key and art() looks up by
// it, so both must go on using it.
std::string artKey(const AssetChild& c) {
  std::string key = c.src.empty() ? "inline:" + c.inlineSvg : "file:" + c.src;
  key += "|" + (c.artWidth ? std::to_string(*c.artWidth) : std::string("-"));
  key += "|" + (c.artHeight ? std::to_string(*c.artHeight) : std::string("-"));
  return key;
}

// Draws the items in list order onto one Graphics. The line style is set or cleared for each item,
// so a stroke never carries over to the next one, and it is cleared again at the end.
void drawShape(Graphics& g, const std::vector<AssetShapeItem>& items) {
  for (const auto& it : items) {
    if (it.stroke)
      g.lineStyle(it.strokeWidth, *it.stroke, it.strokeAlpha);
    else
      g.lineStyleNone();
    // A line encloses no area, so a fill given for one is ignored.
    bool filled = it.fill.has_value() && it.kind != AssetShapeItem::Kind::Line;
    if (filled) g.beginFill(*it.fill, it.fillAlpha);
    switch (it.kind) {
      case AssetShapeItem::Kind::Rect:
        // The pack gives a corner radius and the call is passed twice that, so 5 goes in as 10. A
        // radius of zero or less draws square corners.
        if (it.radius > 0)
          g.drawRoundRect(it.x, it.y, it.width, it.height, it.radius * 2);
        else
          g.drawRect(it.x, it.y, it.width, it.height);
        break;
      case AssetShapeItem::Kind::Circle:
        g.drawCircle(it.x, it.y, it.radius);
        break;
      case AssetShapeItem::Kind::Ellipse:
        g.drawEllipse(it.x, it.y, it.width, it.height);
        break;
      case AssetShapeItem::Kind::Line:
        g.moveTo(it.x, it.y);
        g.lineTo(it.x2, it.y2);
        break;
    }
    if (filled) g.endFill();
  }
  g.lineStyleNone();
}

// Builds a new field on each call, so instances of a symbol do not share one. The format and
// layout settings go in first and the text last, so the text meets a field that is already set up.
std::shared_ptr<TextField> makeText(const AssetText& t) {
  auto f = std::make_shared<TextField>();
  TextFormat fmt;
  fmt.font = t.font;
  fmt.size = t.size;
  fmt.color = t.color;
  fmt.bold = t.bold;
  fmt.italic = t.italic;
  fmt.align = textFormatAlignFromName(t.align);
  f->setDefaultTextFormat(fmt);
  f->setMultiline(t.multiline);
  f->setWordWrap(t.wordWrap);
  f->setSelectable(t.selectable);
  f->setWidth(t.width);
  f->setHeight(t.height);
  if (t.html)
    f->setHtmlText(t.text);
  else
    f->setText(t.text);
  return f;
}

}  // namespace

// Only stores its arguments. The caches and timelines stay empty until open() fills them, so a
// library made directly here would give clips with null timelines.
AssetLibrary::AssetLibrary(std::shared_ptr<const AssetSource> source, AssetPack pack,
                           const ClassRegistry* classes)
    : source_(std::move(source)), pack_(std::move(pack)), classes_(classes) {}

// Any fault leaves by exception, so a caller never receives a library that is only partly loaded.
std::shared_ptr<AssetLibrary> AssetLibrary::open(std::shared_ptr<const AssetSource> source,
                                                 const ClassRegistry* classes, bool withRoot) {
  // An empty root name makes the reader skip the root document. This read has to come before
  // `source` is moved into the library; after that the local pointer is empty and reads go through
  // lib->source_.
  AssetPack pack = AssetPackReader::read(*source, AssetPackReader::LIBRARY,
                                         withRoot ? AssetPackReader::ROOT : "");
  auto lib = std::make_shared<AssetLibrary>(std::move(source), std::move(pack), classes);
  for (const auto& [name, s] : lib->pack_.symbols) lib->loadFiles(s);
  // A sound that would not play is a fault of the pack, reported now rather than heard as silence.
  for (const auto& [name, snd] : lib->pack_.sounds) {
    std::string why;
    // The bytes serve only the format check and are then dropped; soundBytes() and
    // registerSounds() go back to the source.
    auto bytes = lib->source_->read(snd.src, &why);
    if (!bytes) throw AssetError(snd.pos.file, snd.pos.line, why);
    auto data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    if (!SoundFormat::probe(std::span<const std::uint8_t>(data, bytes->size())))
      throw AssetError(
          snd.pos.file, snd.pos.line,
          quote(lib->source_->displayName(snd.src), 200) + " is not a WAV, OGG or MP3 sound");
  }
  // The root fills the same caches as the symbols, so a file used by both is decoded once.
  if (lib->pack_.root) lib->loadFiles(lib->pack_.root->symbol);
  // Timelines capture the library weakly, so they are built once it is shared.
  for (const auto& [name, s] : lib->pack_.symbols) lib->timelines_[name] = lib->buildTimeline(s);
  if (lib->pack_.root) lib->rootTimeline_ = lib->buildTimeline(lib->pack_.root->symbol);
  return lib;
}

// registerSounds() recognises this kind of source and registers file paths instead of bytes.
std::shared_ptr<AssetLibrary> AssetLibrary::openFolder(const std::filesystem::path& dir,
                                                       const ClassRegistry* classes,
                                                       bool withRoot) {
  return open(std::make_shared<AssetFolder>(dir), classes, withRoot);
}

// Caches the files named by one symbol's own children. It does not follow placed symbols, because
// open() calls it for each symbol of the pack. Text, shapes and placed symbols need nothing loaded
// here.
void AssetLibrary::loadFiles(const AssetSymbol& symbol) {
  for (const auto& f : symbol.frames) {
    for (const auto& c : f.children) {
      if (c.kind == AssetChild::Kind::Art) {
        std::string key = artKey(c);
        // Checked before the source is read, so art used by ten children is read and parsed once.
        if (art_.count(key)) continue;
        std::string svg = c.inlineSvg;
        if (!c.src.empty()) {
          std::string why;
          auto bytes = source_->read(c.src, &why);
          if (!bytes) throw AssetError(c.pos.file, c.pos.line, why);
          svg = std::move(*bytes);
        }
        // The parser's message cannot say where the pack refers to this art, so it is rethrown
        // with the child's file and line.
        try {
          art_[key] = std::make_shared<SvgArt>(svg, c.artWidth, c.artHeight);
        } catch (const std::exception& e) {
          std::string what =
              c.src.empty() ? "inline <svg>" : quote(source_->displayName(c.src), 200);
          throw AssetError(c.pos.file, c.pos.line, what + ": " + e.what());
        }
      } else if (c.kind == AssetChild::Kind::Bitmap) {
        if (bitmaps_.count(c.src)) continue;
        std::string why;
        auto bytes = source_->read(c.src, &why);
        if (!bytes) throw AssetError(c.pos.file, c.pos.line, why);
        std::vector<std::uint8_t> data(bytes->begin(), bytes->end());
        const std::string name = quote(source_->displayName(c.src), 200);
        std::string error;
        // The size is checked before decoding: a few bytes of header can ask for a gigabyte.
        if (auto size = BitmapData::pngSize(data, &error);
            size && (size->first > MAX_BITMAP_SIDE || size->second > MAX_BITMAP_SIDE))
          throw AssetError(c.pos.file, c.pos.line,
                           name + " is " + std::to_string(size->first) + " x " +
                               std::to_string(size->second) + " pixels, more than " +
                               std::to_string(MAX_BITMAP_SIDE) + " on a side");
        // When the size check has already set `error`, decoding is skipped, `bmp` stays null and
        // that first message is the one reported.
        std::shared_ptr<BitmapData> bmp;
        if (error.empty()) bmp = BitmapData::decodePNGFromBytes(data, &error);
        // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on the way out
        if (!bmp) throw AssetError(c.pos.file, c.pos.line, name + ": " + error);
        // Keyed by path alone: smoothing belongs to the placement, so smoothed and unsmoothed uses
        // share the same pixels.
        bitmaps_[c.src] = std::move(bmp);
      }
    }
  }
}

// Describes one child on a frame and how to create it. The closures capture copies or shared
// pointers, never a reference to `c`. Art and bitmaps are looked up now, so loadFiles() must
// already have run for this symbol.
FramePlacement AssetLibrary::placement(const AssetChild& c, int id) const {
  FramePlacement p;
  p.instanceName = c.name;
  p.id = id;
  const auto& t = c.transform;
  // The pack gives rotation in degrees and the matrix takes radians: 90 becomes about 1.5708.
  p.matrix = Matrix::createBox(t.scaleX, t.scaleY, t.rotation * std::numbers::pi / 180.0, t.x, t.y);
  p.alpha = t.alpha;
  p.visible = t.visible;
  // The library owns the timelines, and they own these closures. A strong pointer here would close
  // that circle and the library would never be freed.
  std::weak_ptr<const AssetLibrary> weak = self<const AssetLibrary>();
  std::string name = c.name;
  switch (c.kind) {
    case AssetChild::Kind::Place: {
      // The separator placed between the two parts keeps name "a" with symbol "bc" apart from name
      // "ab" with symbol "c".
      std::string symbol = c.symbol;
      // A copy of another symbol under the same name is another object (a level background
      // holds a different "sign" on each frame).
      p.identity = c.name + '\x1f' + symbol;
      p.create = [weak, symbol, name]() -> DisplayObjectPtr {
        auto lib = weak.lock();
        MovieClipPtr clip = lib ? lib->createInstance(symbol) : nullptr;
        if (!clip) clip = std::make_shared<MovieClip>();  // the library is gone: an empty clip
        clip->setName(name);
        return clip;
      };
      break;
    }
    case AssetChild::Kind::Art: {
      auto source = art(c);
      p.create = [source, name]() -> DisplayObjectPtr {
        auto a = std::make_shared<Art>(source);
        a->setName(name);
        return a;
      };
      break;
    }
    case AssetChild::Kind::Bitmap: {
      // Each Bitmap made from this placement is handed the same BitmapData; nothing is decoded at
      // creation.
      auto data = bitmap(c.src);
      bool smooth = c.smoothing;
      p.create = [data, smooth, name]() -> DisplayObjectPtr {
        auto b = std::make_shared<Bitmap>(data, "auto", smooth);
        b->setName(name);
        return b;
      };
      break;
    }
    case AssetChild::Kind::Text: {
      AssetText text = c.text;
      p.create = [text, name]() -> DisplayObjectPtr {
        auto f = makeText(text);
        f->setName(name);
        return f;
      };
      break;
    }
    case AssetChild::Kind::Shape: {
      // The items are copied and drawn afresh into each new Shape, so instances do not share a
      // Graphics.
      auto items = c.shape;
      p.create = [items, name]() -> DisplayObjectPtr {
        auto s = std::make_shared<Shape>();
        drawShape(s->graphics(), items);
        s->setName(name);
        return s;
      };
      break;
    }
  }
  return p;
}

// Expands keyframes into one Frame per frame number. The index is not checked here, so each
// keyframe needs a number of at least 1 and must end within frameCount. Frames no keyframe covers
// stay empty.
TimelinePtr AssetLibrary::buildTimeline(const AssetSymbol& symbol) {
  auto tl = std::make_shared<Timeline>();
  tl->frames.resize(static_cast<std::size_t>(symbol.frameCount));
  // Counts through the whole symbol without restarting: if the first keyframe has two children
  // they get 1 and 2, and the next keyframe starts at 3.
  int id = 0;
  for (const auto& f : symbol.frames) {
    std::vector<FramePlacement> list;
    for (const auto& c : f.children) list.push_back(placement(c, ++id));
    // Every frame of the span shares the one list.
    FramePlacements placements(std::move(list));
    // Frame numbers start at 1 and indexes at 0: number 5 with span 3 fills indexes 4, 5 and 6.
    for (int i = 0; i < f.span; ++i) {
      Frame& fr = tl->frames[static_cast<std::size_t>(f.number - 1 + i)];
      fr.placements = placements;
      // Labels and actions go on the first frame of the span only. Copied along, a label would
      // name several frames and an action would be repeated on each held frame.
      if (i == 0) {
        if (!f.label.empty()) fr.labels.push_back(f.label);
        for (const auto& a : f.actions) {
          FrameAction fa;
          switch (a.kind) {
            case AssetAction::Kind::Stop:
              fa.kind = FrameAction::STOP;
              break;
            case AssetAction::Kind::Play:
              fa.kind = FrameAction::PLAY;
              break;
            case AssetAction::Kind::GotoAndStop:
              fa.kind = FrameAction::GOTO_AND_STOP;
              break;
            case AssetAction::Kind::GotoAndPlay:
              fa.kind = FrameAction::GOTO_AND_PLAY;
              break;
          }
          fa.frame = a.frame;
          fa.label = a.label;
          fr.actions.push_back(fa);
        }
      }
    }
  }
  return tl;
}

TimelinePtr AssetLibrary::timeline(const std::string& name) const {
  auto it = timelines_.find(name);
  return it == timelines_.end() ? nullptr : it->second;
}

// Builds the clip through the symbol's class when a constructor is found, otherwise as a plain
// MovieClip, so the result is not null unless a constructor throws.
MovieClipPtr AssetLibrary::makeClip(const AssetSymbol& symbol, TimelinePtr timeline,
                                    bool isRoot) const {
  MovieClipPtr clip;
  ClassRegistry::Constructor make;
  if (!symbol.className.empty()) {
    // The kept constructors come first. After registerSymbols() the registry's entry for this
    // class name calls createInstance(), which would lead straight back here.
    auto own = symbolClasses_.find(symbol.className);
    if (own != symbolClasses_.end())
      make = own->second;
    else if (classes_)
      make = classes_->getClass(symbol.className);  // never a symbol's own entry
  }
  if (make) {
    ObjectPtr obj = make(Value());
    // A null result and an object of another type both end up as a null clip, which is traced and
    // replaced below.
    clip = std::dynamic_pointer_cast<MovieClip>(obj);
    if (!clip)
      trace("[AssetLibrary] class " + symbol.className + " of symbol " + excerpt(symbol.name) +
            " is not a clip class; made a plain clip");
  }
  if (!clip) clip = std::make_shared<MovieClip>();
  std::weak_ptr<const AssetLibrary> weak = self<const AssetLibrary>();
  std::string name = symbol.name;
  // Gives the clip a way to make another of its kind. The flag is needed because the name alone
  // cannot tell the root from a library symbol also called "root". It returns null once the
  // library is gone.
  clip->setSymbol(name, [weak, name, isRoot]() -> MovieClipPtr {
    auto lib = weak.lock();
    if (!lib) return nullptr;
    return isRoot ? lib->createRoot() : lib->createInstance(name);
  });
  clip->setTimeline(std::move(timeline));
  return clip;
}

MovieClipPtr AssetLibrary::createInstance(const std::string& name) const {
  const AssetSymbol* s = pack_.symbol(name);
  return s ? makeClip(*s, timeline(name), false) : nullptr;
}

MovieClipPtr AssetLibrary::createRoot() const {
  if (!pack_.root) return nullptr;
  auto clip = makeClip(pack_.root->symbol, rootTimeline_, true);
  // Placed children get their names from their placement; the root has none, so it is named here.
  clip->setName("root");
  return clip;
}

std::optional<std::string> AssetLibrary::soundFile(const std::string& name) const {
  const AssetSound* s = pack_.sound(name);
  if (!s) return std::nullopt;
  return s->src;
}

// Reads from the source on each call, with nothing cached. An unknown name gives an empty result.
std::optional<std::string> AssetLibrary::soundBytes(const std::string& name) const {
  const AssetSound* s = pack_.sound(name);
  if (!s) return std::nullopt;
  return source_->read(s->src);
}

// A folder's sounds are registered by path without being read here. For other sources the bytes
// are read and copied, and a sound whose read fails is passed over.
void AssetLibrary::registerSounds() const {
  auto folder = std::dynamic_pointer_cast<const AssetFolder>(source_);
  for (const auto& [name, s] : pack_.sounds) {
    if (folder) {
      SoundLibrary::registerFile(name, folder->dir() / s.src);
    } else if (auto bytes = source_->read(s.src)) {
      SoundLibrary::registerBytes(name, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    }
  }
}

void AssetLibrary::registerSymbols(ClassRegistry& registry) {
  std::weak_ptr<const AssetLibrary> weak = self<const AssetLibrary>();
  // Makes a registry constructor for one symbol. It ignores its argument and returns null when the
  // library no longer exists, so the registry may outlive the library.
  auto instanceOf = [weak](const std::string& n) {
    return [weak, n](const Value&) -> ObjectPtr {
      auto lib = weak.lock();
      return lib ? ObjectPtr(lib->createInstance(n)) : nullptr;
    };
  };
  // A separate pass ahead of the one that adds entries: all class constructors are collected while
  // the registry still holds what was registered before this call.
  for (const auto& [name, s] : pack_.symbols) {
    if (s.className.empty()) continue;
    // The class's own constructor builds the instances from now on.
    if (auto own = registry.getClass(s.className)) symbolClasses_[s.className] = std::move(own);
  }
  for (const auto& [name, s] : pack_.symbols) {
    if (!s.className.empty()) registry.addSymbol(s.className, instanceOf(name));
    // A library name that is already taken keeps its entry, while the class name above is
    // registered regardless.
    if (!registry.has(name)) registry.addSymbol(name, instanceOf(name));
  }
}

// Null when loadFiles() has not cached art for this exact source and size.
std::shared_ptr<const ArtSource> AssetLibrary::art(const AssetChild& child) const {
  auto it = art_.find(artKey(child));
  return it == art_.end() ? nullptr : it->second;
}

std::shared_ptr<BitmapData> AssetLibrary::bitmap(const std::string& src) const {
  auto it = bitmaps_.find(src);
  return it == bitmaps_.end() ? nullptr : it->second;
}

}  // namespace runtime
