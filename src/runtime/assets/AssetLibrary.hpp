#pragma once
// The asset pack made ready to use: every document read and checked, every art and bitmap file
// loaded, one shared timeline per symbol. Making an instance of a symbol gives a fresh copy
// each time, built as the symbol's class when that class is registered.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/assets/AssetPack.hpp"
#include "runtime/assets/AssetSource.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/display/ArtSource.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Timeline.hpp"

namespace runtime {

class AssetLibrary : public Object {
 public:
  // Bitmaps of the pack are at most this many pixels on a side.
  static constexpr int MAX_BITMAP_SIDE = 4096;

  // Reads the pack (the root document too when `withRoot`) and loads its files. `classes` is
  // consulted each time an instance is made (nullptr: symbols are plain clips); it must outlive
  // the library. Throws AssetError naming the file and line of any fault.
  static std::shared_ptr<AssetLibrary> open(std::shared_ptr<const AssetSource> source,
                                            const ClassRegistry* classes = &ClassRegistry::global(),
                                            bool withRoot = true);
  static std::shared_ptr<AssetLibrary> openFolder(
      const std::filesystem::path& dir, const ClassRegistry* classes = &ClassRegistry::global(),
      bool withRoot = true);

  const AssetPack& pack() const { return pack_; }
  const AssetSource& source() const { return *source_; }
  bool hasSymbol(const std::string& name) const { return pack_.symbol(name) != nullptr; }
  bool hasRoot() const { return pack_.root.has_value(); }

  // A new instance of a library symbol; nullptr for a name that is no symbol.
  MovieClipPtr createInstance(const std::string& name) const;
  // A new instance of the root (named "root"); nullptr without a root document.
  MovieClipPtr createRoot() const;
  // The shared timeline of a library symbol, or nullptr.
  TimelinePtr timeline(const std::string& name) const;
  // The root's timeline (nullptr without a root), for a document class that binds it itself.
  const TimelinePtr& rootTimeline() const { return rootTimeline_; }

  // A sound symbol's file (relative to the asset folder) and its bytes.
  std::optional<std::string> soundFile(const std::string& name) const;
  std::optional<std::string> soundBytes(const std::string& name) const;

  // Puts every sound symbol into the SoundLibrary under its name (files of a folder by path,
  // others by their bytes), so sounds can be made by library name.
  void registerSounds() const;

  // Makes symbols constructible by name in `registry`: every symbol's library name (unless a
  // class already has that name) and the class name of every symbol that has one give a fresh
  // instance of the symbol, so making "the class" gives the class's clip with its timeline. The
  // class's own constructor is kept by the library for building instances. Register the classes
  // before this. The entries hold the library weakly.
  void registerSymbols(ClassRegistry& registry);

  // Loaded content, shared by every instance.
  std::shared_ptr<const ArtSource> art(const AssetChild& child) const;
  std::shared_ptr<BitmapData> bitmap(const std::string& src) const;

  AssetLibrary(std::shared_ptr<const AssetSource> source, AssetPack pack,
               const ClassRegistry* classes);

 private:
  void loadFiles(const AssetSymbol& symbol);
  TimelinePtr buildTimeline(const AssetSymbol& symbol);
  FramePlacement placement(const AssetChild& child, int id) const;
  MovieClipPtr makeClip(const AssetSymbol& symbol, TimelinePtr timeline, bool isRoot) const;

  std::shared_ptr<const AssetSource> source_;
  AssetPack pack_;
  const ClassRegistry* classes_;
  std::map<std::string, std::shared_ptr<const ArtSource>> art_;
  std::map<std::string, std::shared_ptr<BitmapData>> bitmaps_;
  std::map<std::string, TimelinePtr> timelines_;
  TimelinePtr rootTimeline_;  // apart: a library symbol may be called "root" too
  // Constructors of symbol classes, taken over by registerSymbols.
  std::map<std::string, ClassRegistry::Constructor> symbolClasses_;
};

using AssetLibraryPtr = std::shared_ptr<AssetLibrary>;

}  // namespace runtime
