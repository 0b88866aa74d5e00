#pragma once
// An asset pack in one file, as it comes from the network: a tar (plain or gzip-compressed) or zip
// archive of the pack's files (library.xml, optionally root.xml, art, bitmaps, sounds) with
// paths relative to the pack's folder. Data only: nothing in it runs.
//
// The archive is outside input, read by libarchive, and refused whole when any entry is
// unsafe or unclear: a path that could leave the pack (absolute, "..", a scheme, backslashes),
// a symbolic or hard link, a device, pipe or socket, or two entries for one file (names are
// compared with "./" and "." segments dropped, so "library.xml" and "./library.xml" are one).
// Folder entries are taken as given. Every entry counts against MAX_ENTRIES, folders too; the
// bytes of each file and of all of them are bounded, and a gzip-compressed package is inflated
// here within MAX_INFLATED_BYTES, so neither memory nor the time of one read grows with what a
// small package claims to hold.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetSource.hpp"
#include "runtime/assets/ClassRegistry.hpp"

namespace runtime {

class AssetPackage {
 public:
  static constexpr std::size_t MAX_ENTRIES = 10000;
  static constexpr std::size_t MAX_TOTAL_BYTES = 64u << 20;
  // The files' bytes plus room for the archive's own headers (pax records, long names).
  static constexpr std::size_t MAX_INFLATED_BYTES = MAX_TOTAL_BYTES + (32u << 20);

  // The package's files; nullptr, and `error` when given, for bytes that are no archive, a
  // damaged archive, a refused entry or a limit passed. `name` prefixes the files in messages.
  static std::shared_ptr<AssetMemory> read(std::span<const std::uint8_t> bytes,
                                           std::string* error = nullptr,
                                           const std::string& name = "package");
  // The package read and opened as a library, with its root when it holds root.xml; nullptr,
  // and `error`, when it cannot be read or its pack has a fault (the AssetError's text).
  static std::shared_ptr<AssetLibrary> open(std::span<const std::uint8_t> bytes,
                                            const ClassRegistry* classes = &ClassRegistry::global(),
                                            std::string* error = nullptr,
                                            const std::string& name = "package");
};

}  // namespace runtime
