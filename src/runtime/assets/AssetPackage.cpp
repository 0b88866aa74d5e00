#include "runtime/assets/AssetPackage.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <string_view>

#include "runtime/assets/AssetPackReader.hpp"
#include "runtime/core/Utf8.hpp"

namespace runtime {

namespace {

constexpr std::size_t NAME_CHARS = 200;

std::string named(std::string_view path) { return quote(path, NAME_CHARS); }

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

bool isGzip(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b;
}

// Hands libarchive the inflated bytes of a gzip stream (its members one after the other) a
// slice at a time, and fails the read once they pass the budget. libarchive's own gzip filter
// would inflate whatever the tar reader asks for inside one call: a few megabytes of package
// can make it read and skip gigabytes of headers before the next entry comes back to us.
class Inflater {
 public:
  Inflater(std::span<const std::uint8_t> in, std::size_t budget) : budget_(budget) {
    z_.next_in = const_cast<Bytef*>(in.data());
    z_.avail_in = static_cast<uInt>(std::min<std::size_t>(in.size(), UINT32_MAX));
    ok_ = inflateInit2(&z_, 16 + MAX_WBITS) == Z_OK;
    if (!ok_) failure_ = "cannot inflate gzip data";
  }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Why the inflated stream stopped early; empty while it is fine.
  const std::string& failure() const { return failure_; }

  static la_ssize_t read(archive* a, void* self, const void** buffer) {
    auto* in = static_cast<Inflater*>(self);
    const la_ssize_t n = in->next();
    if (n < 0) archive_set_error(a, EIO, "%s", in->failure_.c_str());
    *buffer = in->out_.data();
    return n;
  }

 private:
  la_ssize_t next() {
    if (!failure_.empty()) return -1;
    z_.next_out = out_.data();
    z_.avail_out = static_cast<uInt>(out_.size());
    while (z_.avail_out == out_.size() && !ended_) {
      if (z_.avail_in == 0) return fail("the gzip data is cut short");
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        // Another member may follow; anything else after the stream is not read.
        if (isGzip({z_.next_in, z_.avail_in}))
          inflateReset(&z_);
        else
          ended_ = true;
      } else if (rc != Z_OK) {
        return fail(std::string("damaged gzip data: ") + (z_.msg ? z_.msg : "cannot inflate"));
      }
    }
    const std::size_t produced = out_.size() - z_.avail_out;
    inflated_ += produced;
    if (inflated_ > budget_)
      return fail("it inflates to more than " + std::to_string(budget_) + " bytes");
    return static_cast<la_ssize_t>(produced);
  }
  la_ssize_t fail(std::string why) {
    failure_ = std::move(why);
    return -1;
  }

  z_stream z_{};
  bool ok_ = false;
  bool ended_ = false;
  std::size_t inflated_ = 0;
  std::size_t budget_;
  std::string failure_;
  std::array<unsigned char, 64 * 1024> out_{};
};

// A zip's central directory is read whole when the first entry is asked for; each of its
// records starts with this signature, so their count in the bytes bounds the entries it can
// list before any of it is parsed.
std::size_t zipDirectoryRecords(std::span<const std::uint8_t> bytes, std::size_t stopAfter) {
  static constexpr char SIGNATURE[] = {'P', 'K', 1, 2};
  std::size_t count = 0;
  const std::uint8_t* at = bytes.data();
  const std::uint8_t* const end = bytes.data() + bytes.size();
  while (count <= stopAfter) {
    const void* found =
        ::memmem(at, static_cast<std::size_t>(end - at), SIGNATURE, sizeof SIGNATURE);
    if (!found) break;
    ++count;
    at = static_cast<const std::uint8_t*>(found) + sizeof SIGNATURE;
  }
  return count;
}

// The entry's path as the pack names it: "." segments dropped, and the slash that ends a
// folder's name. A leading slash, inner empty segments and ".." stay for pathProblem() to refuse.
std::string canonical(std::string_view raw) {
  std::string out = raw.starts_with('/') ? "/" : "";
  bool first = true;
  for (std::size_t start = 0; start <= raw.size();) {
    std::size_t end = raw.find('/', start);
    if (end == std::string_view::npos) end = raw.size();
    const std::string_view seg = raw.substr(start, end - start);
    const bool edge = start == 0 || end == raw.size();
    start = end + 1;
    if (seg == "." || (seg.empty() && edge)) continue;
    if (!first) out += '/';
    out.append(seg);
    first = false;
  }
  return out;
}

const char* notAFile(archive_entry* entry) {
  if (archive_entry_hardlink(entry)) return "a hard link";
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
      return nullptr;
    case AE_IFLNK:
      return "a symbolic link";
    case AE_IFCHR:
    case AE_IFBLK:
      return "a device";
    case AE_IFIFO:
      return "a pipe";
    case AE_IFSOCK:
      return "a socket";
    default:
      return "no regular file";
  }
}

}  // namespace

std::shared_ptr<AssetMemory> AssetPackage::read(std::span<const std::uint8_t> bytes,
                                                std::string* error, const std::string& name) {
  if (bytes.empty()) return refuse(error, "no package: the data is empty");
  if (zipDirectoryRecords(bytes, MAX_ENTRIES) > MAX_ENTRIES)
    return refuse(error, "refused package: more than " + std::to_string(MAX_ENTRIES) + " entries");
  Reader r;
  if (!r.a) return refuse(error, "cannot read packages");
  archive_read_support_filter_none(r.a);
  archive_read_support_format_tar(r.a);
  archive_read_support_format_zip(r.a);
  std::optional<Inflater> inflater;
  int opened = ARCHIVE_FATAL;
  if (isGzip(bytes)) {
    inflater.emplace(bytes, MAX_INFLATED_BYTES);
    opened = archive_read_open(r.a, &*inflater, nullptr, &Inflater::read, nullptr);
  } else {
    opened = archive_read_open_memory(r.a, bytes.data(), bytes.size());
  }
  // What stopped the read: the inflater's reason when it gave up, else libarchive's.
  auto why = [&](const char* otherwise) -> std::string {
    if (inflater && !inflater->failure().empty()) return inflater->failure();
    const char* text = archive_error_string(r.a);
    return text ? text : otherwise;
  };
  if (opened != ARCHIVE_OK) {
    if (inflater && !inflater->failure().empty())
      return refuse(error, "damaged package: " + inflater->failure());
    return refuse(error, "no package: the data is no tar or zip archive");
  }

  auto files = std::make_shared<AssetMemory>(name);
  std::set<std::string> seen;
  std::size_t entries = 0;
  std::size_t total = 0;
  // Reads the entry's data into `data`, or past it when null, within the limits.
  auto readData = [&](const std::string& file, std::string* data) -> std::string {
    char buffer[16384];
    std::size_t size = 0;
    for (;;) {
      const la_ssize_t n = archive_read_data(r.a, buffer, sizeof buffer);
      if (n == 0) return {};
      if (n < 0) return "damaged package: " + named(file) + ": " + why("unreadable data");
      const auto got = static_cast<std::size_t>(n);
      if (data && size + got > AssetSource::MAX_FILE_BYTES)
        return "refused package: " + named(file) + " is larger than " +
               std::to_string(AssetSource::MAX_FILE_BYTES) + " bytes";
      if (total + got > MAX_TOTAL_BYTES)
        return "refused package: its entries hold more than " + std::to_string(MAX_TOTAL_BYTES) +
               " bytes";
      if (data) data->append(buffer, got);
      size += got;
      total += got;
    }
  };
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(r.a, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
      return refuse(error, "damaged package: " + why("unreadable entry"));
    if (++entries > MAX_ENTRIES)
      return refuse(error,
                    "refused package: more than " + std::to_string(MAX_ENTRIES) + " entries");
    const char* rawPath = archive_entry_pathname(entry);
    const std::string_view raw = rawPath ? rawPath : "";
    const std::string path = canonical(raw);
    if (archive_entry_filetype(entry) == AE_IFDIR || path.empty()) {
      if (std::string problem = readData(path, nullptr); !problem.empty())
        return refuse(error, std::move(problem));
      continue;
    }
    if (std::string problem = AssetSource::pathProblem(path); !problem.empty())
      return refuse(error, "refused package: " + problem);
    if (const char* kind = notAFile(entry))
      return refuse(error, "refused package: the entry " + named(raw) + " is " + kind +
                               "; a package holds only files and folders");
    if (!seen.insert(path).second)
      return refuse(error, "refused package: the entry " + named(raw) + " is a second copy of " +
                               named(path));
    std::string data;
    if (std::string problem = readData(path, &data); !problem.empty())
      return refuse(error, std::move(problem));
    files->add(path, std::move(data));
  }
  if (seen.empty()) return refuse(error, "no package: the archive holds no files");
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
