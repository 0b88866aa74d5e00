/*
 * Unpacks an archive held in memory into an AssetMemory, then opens that as an asset library.
 * read() walks the entries once, checking each path, the file count and the byte limits while it
 * unpacks, and gives up the whole result at the first fault. open() runs read() first and hands
 * the files to AssetLibrary; a standard exception thrown there ends as an error text and nullptr,
 * so callers test the pointer.
 */
#include "runtime/assets/AssetPackage.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <exception>
#include <string_view>

#include "runtime/assets/AssetPackReader.hpp"

namespace runtime {

namespace {

// The destructor runs on each return from read(), so the early refusals need no cleanup of their
// own.
struct Reader {
  archive* a = archive_read_new();
  ~Reader() {
    if (a) archive_read_free(a);
  }
};

// Lets a refusal be written as one return statement; `error` may be null.
std::shared_ptr<AssetMemory> refuse(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return nullptr;
}

}  // namespace

std::shared_ptr<AssetMemory> AssetPackage::read(std::span<const std::uint8_t> bytes,
                                                std::string* error, const std::string& name) {
  if (bytes.empty()) return refuse(error, "no package: the data is empty");
  Reader r;
  if (!r.a) return refuse(error, "cannot read packages");
  // libarchive tries only the filters and formats enabled here.
  archive_read_support_filter_none(r.a);
  archive_read_support_filter_gzip(r.a);
  archive_read_support_format_tar(r.a);
  archive_read_support_format_zip(r.a);
  if (archive_read_open_memory(r.a, bytes.data(), bytes.size()) != ARCHIVE_OK)
    return refuse(error, "no package: the data is no tar or zip archive");

  auto files = std::make_shared<AssetMemory>(name);
  std::size_t count = 0;
  std::size_t total = 0;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(r.a, &entry);
    if (status == ARCHIVE_EOF) break;
    // ARCHIVE_WARN still leaves a usable entry, so only worse results end the read.
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
      return refuse(error, "damaged package: " + std::string(archive_error_string(r.a)
                                                                 ? archive_error_string(r.a)
                                                                 : "unreadable entry"));
    const char* rawPath = archive_entry_pathname(entry);
    // A stored "./library.xml" must become "library.xml", because AssetMemory finds files by their
    // exact path.
    std::string_view path = rawPath ? rawPath : "";
    while (path.starts_with("./")) path.remove_prefix(2);
    const auto type = archive_entry_filetype(entry);
    if (type == AE_IFDIR || path.empty()) continue;
    // Links and devices are no files of a pack; their paths stay missing.
    if (type != AE_IFREG || archive_entry_hardlink(entry)) continue;
    const std::string file(path);
    if (std::string problem = AssetSource::pathProblem(file); !problem.empty())
      return refuse(error, "refused package: " + problem);
    // Folders and links were skipped above and do not count; exactly MAX_FILES files still pass.
    if (++count > MAX_FILES)
      return refuse(error, "refused package: more than " + std::to_string(MAX_FILES) + " files");

    std::string data;
    char buffer[16384];
    for (;;) {
      const la_ssize_t n = archive_read_data(r.a, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0)
        return refuse(
            error, "damaged package: " + file + ": " +
                       (archive_error_string(r.a) ? archive_error_string(r.a) : "unreadable data"));
      const auto got = static_cast<std::size_t>(n);
      // Both limits are tested on the bytes really unpacked, before they are appended, so the size
      // stated in the entry's header plays no part.
      if (data.size() + got > AssetSource::MAX_FILE_BYTES)
        return refuse(error, "refused package: " + file + " is larger than " +
                                 std::to_string(AssetSource::MAX_FILE_BYTES) + " bytes");
      if (total + got > MAX_TOTAL_BYTES)
        return refuse(error, "refused package: its files hold more than " +
                                 std::to_string(MAX_TOTAL_BYTES) + " bytes");
      data.append(buffer, got);
      total += got;
    }
    // A later entry with the same path replaces the earlier one, though both have used up count
    // and total.
    files->add(file, std::move(data));
  }
  if (count == 0) return refuse(error, "no package: the archive holds no files");
  return files;
}

std::shared_ptr<AssetLibrary> AssetPackage::open(std::span<const std::uint8_t> bytes,
                                                 const ClassRegistry* classes, std::string* error,
                                                 const std::string& name) {
  std::shared_ptr<AssetMemory> files = read(bytes, error, name);
  if (!files) return nullptr;
  try {
    // root.xml is optional, so the library is told whether to read it.
    const bool withRoot = files->exists(AssetPackReader::ROOT);
    return AssetLibrary::open(files, classes, withRoot);
  } catch (const std::exception& e) {
    // An AssetError names the file and line; building art or bitmaps can also fail beyond the
    // pack's own checks (allocation, decoders).
    if (error) *error = e.what();
  }
  return nullptr;
}

}  // namespace runtime
