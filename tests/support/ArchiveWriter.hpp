#pragma once
// Archives made in memory for the package tests: tar (or gzip-compressed tar, or zip) bytes
// holding the given files, and links or paths that a package must refuse.
#include <archive.h>
#include <archive_entry.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct ArchiveEntry {
  std::string path;
  std::string data;
  // When set, the entry is a symbolic link to this target instead of a file (a hard link when
  // `hardLink` is set). A path ending in "/" is a folder.
  std::string linkTarget;
  bool hardLink = false;
  // Bytes of an extended attribute carried in the entry's header (tar only), which no file holds.
  std::size_t headerPadding = 0;
};

enum class ArchiveKind { TAR, TAR_GZ, ZIP };

inline std::vector<std::uint8_t> makeArchive(const std::vector<ArchiveEntry>& entries,
                                             ArchiveKind kind = ArchiveKind::TAR) {
  std::vector<std::uint8_t> out;
  archive* a = archive_write_new();
  if (kind == ArchiveKind::ZIP) {
    archive_write_set_format_zip(a);
  } else {
    archive_write_set_format_pax_restricted(a);
    if (kind == ArchiveKind::TAR_GZ) archive_write_add_filter_gzip(a);
  }
  archive_write_set_bytes_in_last_block(a, 1);
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* user, const void* buffer, size_t length) -> la_ssize_t {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(user);
        const auto* p = static_cast<const std::uint8_t*>(buffer);
        bytes->insert(bytes->end(), p, p + length);
        return static_cast<la_ssize_t>(length);
      },
      nullptr);
  for (const ArchiveEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    if (!e.path.empty() && e.path.back() == '/') {
      archive_entry_set_filetype(entry, AE_IFDIR);
      archive_entry_set_size(entry, 0);
    } else if (e.linkTarget.empty()) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
    } else if (e.hardLink) {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_hardlink(entry, e.linkTarget.c_str());
      archive_entry_set_size(entry, 0);
    } else {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, e.linkTarget.c_str());
      archive_entry_set_size(entry, 0);
    }
    archive_entry_set_perm(entry, 0644);
    if (e.headerPadding > 0) {
      const std::string padding(e.headerPadding, 'p');
      archive_entry_xattr_add_entry(entry, "user.padding", padding.data(), padding.size());
    }
    archive_write_header(a, entry);
    if (archive_entry_filetype(entry) == AE_IFREG && !e.data.empty())
      archive_write_data(a, e.data.data(), e.data.size());
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

}  // namespace testing_support
