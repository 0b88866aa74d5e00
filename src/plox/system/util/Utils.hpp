#pragma once
// Name and text helpers of the framework: the data tree's text-to-value rule and addresses made
// absolute against the program's own folder.
//
// Classes by name: `attach` builds an object of a class found by its qualified name in the
// program's class registry (runtime::ClassRegistry::global(), filled explicitly by each layer's
// registration function), then under "project." + the name, then among the symbols of an asset
// library loaded at run time. A library loaded at run time is data only: it offers clips made
// from its symbols and sounds, never a class of code (a class named by one of its symbols is
// not built).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"

namespace runtime {
class AssetLibrary;
}

namespace plox {

class Utils {
 public:
  // A number when the text converts to one (MathUtil::isNumber), true/false for exactly "true" and
  // "false", otherwise the text itself.
  static runtime::Value getValueFromString(std::string_view text);

  // Nothing for a missing or empty path; the path unchanged when it holds "http" anywhere;
  // otherwise the program's own folder followed by the path. A local path (no URL scheme) that
  // climbs out with "..", or is absolute where no folder goes before it, gives nothing.
  static std::optional<std::string> addSWFURL(const std::optional<std::string>& path);
  // The folder of the program's main file, ending in "/" (empty when none was set: relative
  // paths then stay relative to the working directory).
  static std::string getSWFFolder();
  // Set by the program at start: the folder its content was loaded from. A trailing "/" is added.
  static void setSWFFolder(std::string folder);

  // ---- classes by name ----

  // A class: its qualified name and how to build one (empty when none was found).
  struct Class {
    std::string name;
    runtime::ClassRegistry::Constructor make;
    // Whether objects built from it are known by their type afterwards (getConstructor). Not for
    // a library's symbols and sounds, which build the runtime's own plain types.
    bool byType = true;
    explicit operator bool() const { return static_cast<bool>(make); }
  };
  using ContainerPtr = runtime::DisplayObjectContainerPtr;
  // The asset library loaded at run time from an address, or nullptr (by default the loader's,
  // Load::library).
  using LibraryLookup =
      std::function<std::shared_ptr<const runtime::AssetLibrary>(const std::string& url)>;

  // A new object of the class found for the name (the name, then "project." + name, then the
  // library of `libraryURL`, else of Plox::externalAssets), built with the argument when it
  // counts as true and put on top of the parent; nullptr when no class is found.
  static runtime::ObjectPtr attach(std::string_view name,
                                   const runtime::Value& arg = runtime::Value(),
                                   const ContainerPtr& parent = nullptr,
                                   const std::optional<std::string>& libraryURL = std::nullopt);
  static runtime::ObjectPtr attach(const Class& cls, const runtime::Value& arg = runtime::Value(),
                                   const ContainerPtr& parent = nullptr);
  template <class T>
  static std::shared_ptr<T> attachAs(std::string_view name,
                                     const runtime::Value& arg = runtime::Value(),
                                     const ContainerPtr& parent = nullptr,
                                     const std::optional<std::string>& libraryURL = std::nullopt) {
    return std::dynamic_pointer_cast<T>(attach(name, arg, parent, libraryURL));
  }
  // A new object of the object's class, built without arguments (no state copied), on top of
  // the parent when one is given; nullptr when its class is not known.
  static runtime::ObjectPtr duplicate(const runtime::ObjectPtr& object,
                                      const ContainerPtr& parent = nullptr);
  // The class of an object: a clip's library symbol, else the class attach built it from, else
  // (for a clip) a fresh clip on the same timeline.
  static Class getConstructor(const runtime::ObjectPtr& object);
  // The class registered under exactly that name; empty when none (never an error).
  static Class asClass(std::string_view qualifiedName);
  // A symbol (clip) or sound of the library loaded from the address; empty when there is none.
  static Class getDefinition(const std::string& url, std::string_view name);
  // The same in a given library (nullptr: none).
  static Class definitionIn(const std::shared_ptr<const runtime::AssetLibrary>& library,
                            std::string_view name);
  // Returns the lookup it replaces.
  static LibraryLookup setLibraryLookup(LibraryLookup lookup);

  // The address the container (or its nearest ancestor that has one) was loaded from, as
  // recorded with setFilePath by whoever loaded it; the empty text when none.
  static std::string getFilePath(const runtime::DisplayObjectContainer* container);
  static void setFilePath(const ContainerPtr& container, std::string url);

  // ---- values ----

  // Opens a web page (http and https only) in the system browser.
  static bool getURL(const std::string& url, const std::string& window = "_blank");
  // True only for the text "true".
  static bool toBoolean(const runtime::Value& value);
  // The value unless it is nothing (undefined or null), then the fallback. (`or` itself is a
  // reserved word.)
  static runtime::Value orValue(const runtime::Value& value, const runtime::Value& fallback);
  static runtime::Value checkVariable(const runtime::Value& value, const runtime::Value& fallback);
  // The opposite of the value's truth.
  static bool switchBoolean(const runtime::Value& value);
  // The indented dump of the value to the debug trace.
  static void tracer(const runtime::Value& value);
  // Moves a record's member to a new name.
  static void renameVariable(std::string_view oldName, std::string_view newName,
                             const runtime::Value& record);
  // False for numbers, texts and booleans; true for anything else, nothing included.
  static bool isObject(const runtime::Value& value);
};

}  // namespace plox
