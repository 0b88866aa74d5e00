/*
 * Finds classes by name and builds objects from them, turns local paths into addresses under the
 * program's folder, and offers small conversions on values. A name becomes a Class, which is a
 * name plus a build function; attach runs that function and puts a display object on the parent.
 * Four function-local statics hold the shared state: the folder, the library lookup, the classes
 * remembered by object type, and the addresses containers were loaded from. getConstructor reads
 * what attach remembered, and getFilePath what setFilePath recorded, so those calls have to come
 * first. The folder has to be set before addSWFURL can put it in front of a path.
 */
#include "plox/system/util/Utils.hpp"

#include <cctype>
#include <map>
#include <typeindex>
#include <utility>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/util/MathUtil.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/sound/Sound.hpp"

namespace plox {

namespace {
// Returned by reference so that setSWFFolder can write through it; being a local static, it exists
// from the first call on.
std::string& swfFolder() {
  static std::string folder;
  return folder;
}

// Whether a local path would leave the folder it is appended to: ".." segments that climb above
// its start, or an absolute path when there is no folder to put it under.
bool leavesFolder(std::string_view path, bool hasFolder) {
  // With a folder in front, a leading "/" only yields an empty segment, which is not counted.
  if (!hasFolder && !path.empty() && path.front() == '/') return true;
  // Depth counts the named segments entered so far. "a/../b" goes 1, 0, 1 and stays inside;
  // "a/../../b" goes 1, 0, -1 and is reported at the second "..".
  int depth = 0;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/?#", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment == "..") {
      if (--depth < 0) return true;
    } else if (!segment.empty() && segment != ".") {
      ++depth;
    }
    // Dots behind "?" or "#" are not folder steps, so "a?x=../.." passes with depth 1.
    if (end == path.size() || path[end] != '/') break;  // the query or fragment follows
    start = end + 1;
  }
  return false;
}

// Whether the text starts with a URL scheme ("https:", "ftp:"): an address, not a local path.
bool hasScheme(std::string_view path) {
  const std::size_t colon = path.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(path[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

// A reference to the current lookup, so setLibraryLookup can exchange it in place.
Utils::LibraryLookup& libraryLookup() {
  static Utils::LibraryLookup lookup = &Load::library;
  return lookup;
}

// The classes attach built objects from, by the objects' dynamic types (for getConstructor).
std::map<std::type_index, Utils::Class>& builtClasses() {
  static std::map<std::type_index, Utils::Class> classes;
  return classes;
}

// Weak pointers, so recording an address does not keep its container alive; setFilePath clears out
// the expired entries.
std::vector<std::pair<std::weak_ptr<runtime::DisplayObjectContainer>, std::string>>& filePaths() {
  static std::vector<std::pair<std::weak_ptr<runtime::DisplayObjectContainer>, std::string>> paths;
  return paths;
}

// A plain clip of a library symbol: the symbol's frames and children, whatever class the
// library document names for it.
runtime::MovieClipPtr plainSymbolClip(const std::weak_ptr<const runtime::AssetLibrary>& weak,
                                      const std::string& name) {
  // The library is held weakly here and in the clip's own remake function. Once it is gone,
  // building another clip of the symbol gives nullptr.
  auto lib = weak.lock();
  runtime::TimelinePtr timeline = lib ? lib->timeline(name) : nullptr;
  if (!timeline) return nullptr;
  auto clip = std::make_shared<runtime::MovieClip>();
  clip->setSymbol(name, [weak, name] { return plainSymbolClip(weak, name); });
  clip->setTimeline(std::move(timeline));
  return clip;
}
}  // namespace

runtime::Value Utils::getValueFromString(std::string_view text) {
  if (MathUtil::isNumber(text)) return runtime::Value(MathUtil::toNumber(text));
  if (text == "true") return runtime::Value(true);
  if (text == "false") return runtime::Value(false);
  return runtime::Value(text);
}

std::optional<std::string> Utils::addSWFURL(const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::nullopt;
  const bool asItStands = path->find("http") != std::string::npos;
  // An address is taken as it stands; a local path that merely holds "http" must not climb out
  // either (it is not put under the folder, so it may not be absolute).
  if (asItStands && hasScheme(*path)) return *path;
  // The second argument is true only when a folder will really be put in front, since only then
  // may the path start with "/". With the folder "app/", "img/a.png" becomes "app/img/a.png",
  // while "../a.png" is refused.
  if (leavesFolder(*path, !asItStands && !getSWFFolder().empty())) {
    runtime::trace("[Utils] refused a path that leaves the program's folder: " + *path);
    return std::nullopt;
  }
  if (asItStands) return *path;
  return getSWFFolder() + *path;
}

std::string Utils::getSWFFolder() { return swfFolder(); }

void Utils::setSWFFolder(std::string folder) {
  // An empty folder stays empty: adding "/" would turn relative paths into absolute ones.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  swfFolder() = std::move(folder);
}

runtime::ObjectPtr Utils::attach(std::string_view name, const runtime::Value& arg,
                                 const ContainerPtr& parent,
                                 const std::optional<std::string>& libraryURL) {
  // The registry is asked first, so a registered class wins over a library symbol of the same
  // name.
  Class cls = asClass(name);
  if (!cls) cls = asClass("project." + std::string(name));
  if (!cls) {
    // The caller's libraryURL is used exactly as given; only the default from Plox::externalAssets
    // goes through addSWFURL. If that yields nothing, no library is asked and the result is
    // nullptr.
    const std::optional<std::string> url =
        libraryURL && !libraryURL->empty() ? libraryURL : addSWFURL(Plox::externalAssets);
    if (url) cls = getDefinition(*url, name);
  }
  return attach(cls, arg, parent);
}

runtime::ObjectPtr Utils::attach(const Class& cls, const runtime::Value& arg,
                                 const ContainerPtr& parent) {
  if (!cls) return nullptr;
  runtime::ObjectPtr object = cls.make(arg.toBoolean() ? arg : runtime::Value());
  if (!object) return nullptr;
  auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(object);
  // A symbol's clip names its class itself; other objects are remembered by their type.
  if (cls.byType && (!clip || clip->symbolName().empty())) {
    const runtime::Object& built = *object;
    // The first class recorded for a type stays. If two names build the same C++ type,
    // getConstructor answers with the one attached first.
    builtClasses().try_emplace(std::type_index(typeid(built)), cls);
  }
  // An object that is not a display object, such as a sound, is returned without being added.
  if (parent)
    if (auto display = std::dynamic_pointer_cast<runtime::DisplayObject>(object))
      parent->addChild(display);
  return object;
}

runtime::ObjectPtr Utils::duplicate(const runtime::ObjectPtr& object, const ContainerPtr& parent) {
  const Class cls = getConstructor(object);
  if (!cls) return nullptr;
  // Calls make directly instead of attach, so nothing is recorded in the type table. A null result
  // is neither added nor hidden from the caller.
  runtime::ObjectPtr copy = cls.make(runtime::Value());
  if (parent)
    if (auto display = std::dynamic_pointer_cast<runtime::DisplayObject>(copy))
      parent->addChild(display);
  return copy;
}

Utils::Class Utils::getConstructor(const runtime::ObjectPtr& object) {
  if (!object) return {};
  auto clip = std::dynamic_pointer_cast<runtime::MovieClip>(object);
  if (clip && !clip->symbolName().empty()) {
    // The clip knows how to make another of its symbol (as the symbol's class, if it has one).
    std::weak_ptr<runtime::MovieClip> weak = clip;
    // byType is false so that attaching from this class does not tie the clip's C++ type to one
    // symbol. The weak pointer means the class builds only while the original clip lives.
    return {clip->symbolName(),
            [weak](const runtime::Value&) -> runtime::ObjectPtr {
              auto c = weak.lock();
              return c ? c->clone() : nullptr;
            },
            false};
  }
  // Through the reference, typeid gives the object's dynamic type, the same key attach stored.
  const runtime::Object& held = *object;
  auto it = builtClasses().find(std::type_index(typeid(held)));
  if (it != builtClasses().end()) return it->second;
  if (clip) {
    std::weak_ptr<runtime::MovieClip> weak = clip;
    // The name is empty, but the class still tests as true because its make is set.
    return {"",
            [weak](const runtime::Value&) -> runtime::ObjectPtr {
              auto c = weak.lock();
              return c ? c->clone() : nullptr;
            },
            false};
  }
  return {};
}

Utils::Class Utils::asClass(std::string_view qualifiedName) {
  const std::string name(qualifiedName);
  const runtime::ClassRegistry& registry = runtime::ClassRegistry::global();
  if (name.empty() || !registry.has(name)) return {};
  // The lambda owns a copy of the name, since the caller's view may be gone when it runs. The
  // registry is asked again at each build.
  return {name, [name](const runtime::Value& arg) {
            return runtime::ClassRegistry::global().create(name, arg);
          }};
}

Utils::Class Utils::getDefinition(const std::string& url, std::string_view name) {
  // A copy, so the running function survives if it replaces the lookup itself. An empty lookup
  // counts as no library, because calling an empty std::function would throw.
  const LibraryLookup lookup = libraryLookup();
  return definitionIn(lookup ? lookup(url) : nullptr, name);
}

Utils::Class Utils::definitionIn(const std::shared_ptr<const runtime::AssetLibrary>& lib,
                                 std::string_view name) {
  if (!lib || name.empty()) return {};
  const std::string symbol(name);
  // Classes made here do not keep the library loaded; after its release their make returns
  // nullptr.
  std::weak_ptr<const runtime::AssetLibrary> weak = lib;
  if (lib->hasSymbol(symbol))
    return {symbol,
            [weak, symbol](const runtime::Value&) -> runtime::ObjectPtr {
              return plainSymbolClip(weak, symbol);
            },
            false};
  // Symbols were tried first, so a sound sharing a symbol's name is not reached. The bytes are
  // fetched again at each build rather than held by the class.
  if (lib->soundBytes(symbol))
    return {
        symbol,
        [weak, symbol](const runtime::Value&) -> runtime::ObjectPtr {
          auto l = weak.lock();
          std::optional<std::string> bytes = l ? l->soundBytes(symbol) : std::nullopt;
          if (!bytes) return nullptr;
          return runtime::Sound::fromBytes(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
        },
        false};
  return {};
}

Utils::LibraryLookup Utils::setLibraryLookup(LibraryLookup lookup) {
  // The previous lookup goes back to the caller, who can later restore it.
  return std::exchange(libraryLookup(), std::move(lookup));
}

std::string Utils::getFilePath(const runtime::DisplayObjectContainer* container) {
  auto& paths = filePaths();
  // Walks from the container up to the root, so the nearest record wins. An expired entry locks to
  // null and cannot match, even if a new container has the old one's address.
  for (const runtime::DisplayObjectContainer* c = container; c; c = c->parent())
    for (const auto& [weak, url] : paths)
      if (weak.lock().get() == c) return url;
  return {};
}

void Utils::setFilePath(const ContainerPtr& container, std::string url) {
  auto& paths = filePaths();
  // Drops the container's earlier record along with the dead ones, leaving one per container. A
  // null container only triggers this cleanup.
  std::erase_if(paths,
                [&](const auto& e) { return e.first.expired() || e.first.lock() == container; });
  if (container) paths.emplace_back(container, std::move(url));
}

bool Utils::getURL(const std::string& url, const std::string& window) {
  return runtime::Browser::navigateToURL(url, window);
}

bool Utils::toBoolean(const runtime::Value& value) {
  // Unlike Value's own toBoolean, this gives false for the boolean true.
  return value.isString() && value.asString() == "true";
}

runtime::Value Utils::orValue(const runtime::Value& value, const runtime::Value& fallback) {
  // Only undefined and null are replaced; 0, false and an empty text are kept.
  return value.isNullish() ? fallback : value;
}

runtime::Value Utils::checkVariable(const runtime::Value& value, const runtime::Value& fallback) {
  return orValue(value, fallback);
}

bool Utils::switchBoolean(const runtime::Value& value) { return !value.toBoolean(); }

void Utils::tracer(const runtime::Value& value) { runtime::trace(StringUtil::toString(value)); }

void Utils::renameVariable(std::string_view oldName, std::string_view newName,
                           const runtime::Value& record) {
  // A missing member is left alone, so no empty member appears under the new name.
  if (!record.isNode() || !record.has(oldName) || oldName == newName) return;
  // A copy: the member goes before it is set again under the new name.
  const runtime::Value v = record[oldName];  // NOLINT(performance-unnecessary-copy-initialization)
  record.remove(oldName);
  record.set(newName, v);
}

bool Utils::isObject(const runtime::Value& value) {
  return !(value.isNumber() || value.isString() || value.isBool());
}

}  // namespace plox
