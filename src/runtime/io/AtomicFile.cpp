/*
 * Replaces and reads whole files so that a reader sees either the old content or the new, not a
 * half-written mix. A write goes to a temporary file beside the target, is synced and closed, and
 * only then renamed over it; the order matters, since a rename before the sync could leave an
 * incomplete file after a power cut. Failures before the rename remove the temporary and leave the
 * target alone. Temporaries left by a process that died are cleared separately, using the process
 * id in their names.
 */
#include "runtime/io/AtomicFile.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace runtime {
namespace {

void setError(std::string* error, const std::string& what, int err) {
  if (error) *error = what + ": " + std::strerror(err);
}

// Gives "a" for "a/b.txt", "/" for "/b.txt" and "." for a bare "b.txt", so the result can be
// opened as it is.
std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A write may take fewer bytes than asked: if 4 of 10 are taken, the loop goes on with the
// remaining 6. On false, errno still holds the cause for the caller.
bool writeAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

// An errno value that reads report in place of content; 0 turns this off. It stays in force until
// set again.
int& readFault() {
  static int fault = 0;
  return fault;
}

bool syncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync folders
  ::close(fd);
  return ok;
}

}  // namespace

bool AtomicFile::write(const std::string& path, std::string_view bytes, std::string* error) {
  // The process id separates processes and the counter separates calls within one, so concurrent
  // writers of the same path don't share a temporary.
  static std::atomic<unsigned> counter{0};
  std::string temp =
      path + TEMP_MARK + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    setError(error, "cannot create " + temp, errno);
    return false;
  }
  if (!writeAll(fd, bytes)) {
    // Saved first because close and unlink may overwrite errno.
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    setError(error, "cannot write " + temp, err);
    return false;
  }
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    setError(error, "cannot sync " + temp, err);
    return false;
  }
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    setError(error, "cannot close " + temp, err);
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    setError(error, "cannot replace " + path, err);
    return false;
  }
  // The new content is in place; a failed folder sync only weakens durability after a power cut.
  if (!syncFolder(folderOf(path))) setError(error, "cannot sync folder of " + path, errno);
  // True means the content was replaced, even if the folder sync put a message in error.
  return true;
}

std::optional<std::string> AtomicFile::read(const std::string& path, std::string* error,
                                            bool* missing) {
  if (missing) *missing = false;
  // O_NONBLOCK: a FIFO in place of the file must not hang the reader.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // No file, or no folder where one should be: nothing stored yet.
    if ((errno == ENOENT || errno == ENOTDIR) && missing) *missing = true;
    setError(error, "cannot open " + path, errno);
    return std::nullopt;
  }
  // Checked after the open, so an absent file still counts as missing while a fault is set.
  if (readFault() != 0) {
    ::close(fd);
    setError(error, "cannot read " + path, readFault());
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    int err = errno;
    ::close(fd);
    setError(error, "cannot examine " + path, err);
    return std::nullopt;
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    if (error) *error = "not a regular file: " + path;
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      setError(error, "cannot read " + path, err);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

void AtomicFile::failReadsForTests(int error) { readFault() = error; }

bool AtomicFile::makeDirectories(const std::string& path, std::string* error) {
  if (path.empty()) {
    if (error) *error = "empty folder name";
    return false;
  }
  std::string partial;
  std::size_t pos = 0;
  // For "/a/b" the prefixes are "", "/a" and "/a/b"; the empty one is skipped. EEXIST also covers
  // plain files, hence the final stat.
  while (pos <= path.size()) {
    std::size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    partial = path.substr(0, next);
    if (!partial.empty() && ::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      setError(error, "cannot make folder " + partial, errno);
      return false;
    }
    pos = next + 1;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = "not a folder: " + path;
    return false;
  }
  return true;
}

void AtomicFile::removeStaleTemporaries(const std::string& path) {
  std::string folder = folderOf(path);
  std::size_t slash = path.rfind('/');
  std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + TEMP_MARK;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  const std::string inFolder = folder + '/';
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    // The writer's process id is in the name; a live writer's file is left alone.
    long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    // Parsing stops at the "-", so "123-4" gives 123. Signal 0 only probes; a failure other than
    // ESRCH, such as EPERM, doesn't prove the process gone, so the file stays.
    if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
      ::unlink((inFolder + name).c_str());
    }
  }
  ::closedir(d);
}

}  // namespace runtime
