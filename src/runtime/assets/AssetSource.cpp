/*
 * Turns a relative path into a file's bytes or into a sentence saying why that is impossible. The
 * public calls of AssetSource check the path's text first with pathProblem() and only then call
 * the virtual open(), so both implementations can assume a checked path. AssetFolder then resolves
 * symbolic links and inspects the real file, while AssetMemory only looks in its map. A problem
 * text travels back by reference and is meaningful only when no bytes are returned.
 */
#include "runtime/assets/AssetSource.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "runtime/core/Utf8.hpp"

namespace runtime {

namespace fs = std::filesystem;

namespace {

// Paths are quoted whole unless they are absurdly long.
constexpr std::size_t PATH_CHARS = 200;

std::string named(std::string_view display) { return quote(display, PATH_CHARS); }

std::string tooLarge(const std::string& display, std::size_t maxBytes) {
  return named(display) + " is larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

// `why` is written only on failure; on success it keeps whatever the caller had in it.
std::optional<std::string> AssetSource::read(const std::string& path, std::string* why,
                                             std::size_t maxBytes) const {
  std::string problem = pathProblem(path);
  std::optional<std::string> bytes;
  if (problem.empty()) bytes = open(path, maxBytes, true, problem);
  if (!bytes && why) *why = problem;
  return bytes;
}

// Runs the same open() as read() but with wantBytes false, so existence, kind and size are checked
// without loading the contents. The last test makes sure a failure never comes back as an empty
// text, which would mean the file is usable.
std::string AssetSource::fileProblem(const std::string& path, std::size_t maxBytes) const {
  std::string problem = pathProblem(path);
  if (problem.empty() && !open(path, maxBytes, false, problem) && problem.empty())
    problem = "cannot use " + named(displayName(path));
  return problem;
}

std::string AssetSource::pathProblem(std::string_view path) {
  if (path.empty()) return "empty path";
  if (path.find('\0') != std::string_view::npos) return "path holds a NUL character";
  const std::string p = named(path);
  if (path.front() == '/') return "absolute path " + p + " is not allowed";
  if (path.find('\\') != std::string_view::npos) return "path " + p + " holds a backslash; use /";
  // A scheme ("http:", "file:") or a drive letter: anything with a colon before the first slash.
  auto colon = path.find(':');
  if (colon != std::string_view::npos && colon < path.find('/'))
    return "path " + p + " names a scheme; only files of the asset folder are allowed";
  std::size_t start = 0;
  // The <= lets the loop see an empty last segment: for "a/" start becomes 2, equal to the size,
  // and the trailing slash is refused.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    auto seg = path.substr(start, end - start);
    if (seg == "..") return "path " + p + " leaves the asset folder";
    if (seg.empty()) return "path " + p + " has an empty segment";
    start = end + 1;
  }
  return {};
}

AssetFolder::AssetFolder(fs::path dir) : dir_(std::move(dir)) {}

std::string AssetFolder::displayName(const std::string& path) const {
  return (dir_ / path).lexically_normal().string();
}

std::optional<std::string> AssetFolder::open(const std::string& path, std::size_t maxBytes,
                                             bool wantBytes, std::string& problem) const {
  const std::string name = displayName(path);
  std::error_code ec;
  // The folder itself may be reached through a link, so its real path is needed to compare with
  // the file's real path below.
  fs::path base = fs::canonical(dir_, ec);
  if (ec) {
    problem = "cannot open the asset folder " + named(dir_.string()) + ": " + ec.message();
    return std::nullopt;
  }
  fs::path full = dir_ / path;
  fs::path real = fs::canonical(full, ec);
  if (ec) {
    // A second error code keeps `ec` intact, since the branches below still need the first
    // failure.
    std::error_code lec;
    if (fs::is_symlink(fs::symlink_status(full, lec)))
      problem = named(name) + " is a symbolic link to a missing file";
    else if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
      problem = "missing file " + named(name);
    else
      problem = "cannot open " + named(name) + ": " + ec.message();
    return std::nullopt;
  }
  // A symbolic link may not lead out of the folder.
  auto rel = real.lexically_relative(base);
  // With the folder at /srv/pack, a link to /srv/other/x gives "../other/x" and is refused. A path
  // that resolves to the folder itself gives "." and is caught as a folder below.
  if (rel.empty() || *rel.begin() == "..") {
    problem = named(name) + " leads out of the asset folder through a symbolic link";
    return std::nullopt;
  }
  fs::file_status st = fs::status(real, ec);
  if (fs::is_directory(st)) {
    problem = named(name) + " is a folder, not a file";
    return std::nullopt;
  }
  if (!fs::is_regular_file(st)) {
    const char* kind = fs::is_fifo(st)                                      ? "a FIFO"
                       : fs::is_socket(st)                                  ? "a socket"
                       : fs::is_block_file(st) || fs::is_character_file(st) ? "a device"
                                                                            : "not a file";
    problem = named(name) + " is " + kind + ", not a regular file";
    return std::nullopt;
  }
  // O_NONBLOCK: should the file be swapped for a FIFO meanwhile, opening it must not hang.
  int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    problem = "cannot read " + named(name) + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat fst {};
  std::string out;
  // Kind and size are taken again from the open descriptor, because the path may name another file
  // by now than the one examined above.
  bool ok = ::fstat(fd, &fst) == 0 && S_ISREG(fst.st_mode);
  if (!ok) {
    problem = named(name) + " is not a regular file";
  } else if (static_cast<std::uint64_t>(fst.st_size) > maxBytes) {
    problem = tooLarge(name, maxBytes);
    ok = false;
  }
  // When only a check is wanted this loop is skipped, and success returns an empty string.
  while (ok && wantBytes) {
    char buf[65536];
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the read before any data came; trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      problem = "cannot read " + named(name) + ": " + std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      problem = tooLarge(name, maxBytes);  // it grew while being read
      ok = false;
    } else {
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!ok) return std::nullopt;
  return out;
}

std::string AssetMemory::displayName(const std::string& path) const {
  return prefix_.empty() ? path : prefix_ + "/" + path;
}

std::optional<std::string> AssetMemory::open(const std::string& path, std::size_t maxBytes,
                                             bool wantBytes, std::string& problem) const {
  // The lookup is by exact text: "./a" passes pathProblem() but does not find a file added as "a".
  auto it = files_.find(path);
  if (it == files_.end()) {
    problem = "missing file " + named(displayName(path));
    return std::nullopt;
  }
  if (it->second.size() > maxBytes) {
    problem = tooLarge(displayName(path), maxBytes);
    return std::nullopt;
  }
  // Without wantBytes the stored bytes are not copied.
  return wantBytes ? it->second : std::string();
}

}  // namespace runtime
