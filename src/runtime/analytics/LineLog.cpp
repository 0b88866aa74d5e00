#include "runtime/analytics/LineLog.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace runtime {
namespace {

LineLog::WriteFn& writer() {
  static LineLog::WriteFn fn;
  return fn;
}

ssize_t writeOnce(int fd, const void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = writer() ? writer()(fd, data, size) : ::write(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool failed(std::string* why, const std::string& what, int error) {
  if (why) *why = what + ": " + std::strerror(error);
  return false;
}

// As failed(), with errno's reason, read before anything could change it.
bool failedErrno(std::string* why, const char* what, const std::filesystem::path& file) {
  const int error = errno;
  return failed(why, what + file.string(), error);
}

// Where the file's last whole line ends (0 when it has none), read backwards from `size`.
bool lastLineEnd(int fd, off_t size, off_t& end) {
  char buffer[4096];
  for (off_t stop = size; stop > 0;) {
    const off_t start = stop > off_t(sizeof buffer) ? stop - off_t(sizeof buffer) : 0;
    const ssize_t n = ::pread(fd, buffer, static_cast<std::size_t>(stop - start), start);
    if (n != stop - start) return false;
    for (off_t i = n; i > 0; --i) {
      if (buffer[i - 1] == '\n') {
        end = start + i;
        return true;
      }
    }
    stop = start;
  }
  end = 0;
  return true;
}

}  // namespace

LineLog::WriteFn LineLog::setWriteForTests(WriteFn write) {
  return std::exchange(writer(), std::move(write));
}

LineLog::LineLog(std::filesystem::path file, std::size_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes) {}

int LineLog::open(off_t& size, std::string* why) const {
  // Says why the log cannot be written to and closes `fd` (when open).
  auto refuse = [&](const char* what, int fd) {
    failedErrno(why, what, file_);
    if (fd >= 0) ::close(fd);
    return -1;
  };
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  const int fd = ::open(file_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return refuse("cannot open ", fd);
  struct stat st {};
  off_t keep = 0;
  if (::fstat(fd, &st) != 0 || !lastLineEnd(fd, st.st_size, keep))
    return refuse("cannot read ", fd);
  // A torn last line is dropped before it could run into the next one.
  if (keep < st.st_size && ::ftruncate(fd, keep) != 0)
    return refuse("cannot cut the torn last line of ", fd);
  size = keep;
  return fd;
}

bool LineLog::append(std::string_view line, std::string* why) {
  std::string whole;
  whole.reserve(line.size() + 1);
  whole.append(line);
  whole += '\n';

  // Opened for each line: a log moved or deleted meanwhile is made again, not written unseen.
  off_t size = 0;
  int fd = open(size, why);
  if (fd < 0) return false;
  struct Closer {
    int& fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  if (maxBytes_ > 0 && size > 0 && static_cast<std::size_t>(size) + whole.size() > maxBytes_) {
    ::close(fd);
    std::error_code ec;
    std::filesystem::rename(file_, rotated(), ec);
    // When the move fails the line still goes on the end of the file it had.
    fd = open(size, why);
    if (fd < 0) return false;
  }
  const ssize_t n = writeOnce(fd, whole.data(), whole.size());
  if (n == static_cast<ssize_t>(whole.size())) return true;
  const int error = n < 0 ? errno : ENOSPC;
  // What went out of the line is taken back; should that fail too, the next open drops it.
  if (n > 0) (void)::ftruncate(fd, size);
  return failed(why, "cannot write " + file_.string(), error);
}

}  // namespace runtime
