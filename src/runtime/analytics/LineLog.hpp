#pragma once
// A file of text lines that is only ever appended to, each line whole.
//
// A line goes out in one write with its newline. A write that fails or goes out short (a full
// disk) is cut back off at once, so the file never ends inside a line; and a file found ending
// inside one (a crash, an older writer) has that part dropped when it is opened, before anything
// is appended, so a new line never joins a torn one. With a size cap the file rotates: a line that
// would take a non-empty file past the cap first moves it to "<file>.1", replacing the one
// there, and starts it again; the two hold at most about twice the cap (a single line longer than
// the cap still goes into a file of its own).
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace runtime {

class LineLog {
 public:
  // Stands in for write(2) on the log's descriptor: tests make a disk that fills up.
  using WriteFn = std::function<ssize_t(int fd, const void* data, std::size_t size)>;
  // Installs `write` (an empty one: write(2) again); returns the one it replaced.
  static WriteFn setWriteForTests(WriteFn write);

  // `maxBytes` 0: no cap. The file is opened for each line, not held open.
  explicit LineLog(std::filesystem::path file, std::size_t maxBytes = 0);

  // Appends `line` (which holds no newline) and a newline. False, and `why` when given, when
  // the line could not be written whole; none of it is then left in the file.
  bool append(std::string_view line, std::string* why = nullptr);

  const std::filesystem::path& file() const { return file_; }
  std::filesystem::path rotated() const { return file_.string() + ".1"; }

 private:
  // The file, opened for appending with a torn last line dropped, and its `size` then; -1, and
  // `why`, when not.
  int open(off_t& size, std::string* why) const;

  std::filesystem::path file_;
  std::size_t maxBytes_;
};

}  // namespace runtime
