#pragma once
// A disk that fills up, for the logs' writes (runtime::LineLog): from the `afterWrites`-th write
// on, each takes `room` bytes at most (none: it fails with ENOSPC), until the FullDisk goes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "runtime/analytics/LineLog.hpp"

namespace testing_support {

struct FullDisk {
  FullDisk(int afterWrites, std::size_t room) {
    previous = runtime::LineLog::setWriteForTests(
        [this, afterWrites, room](int fd, const void* data, std::size_t size) -> ssize_t {
          if (writes++ < afterWrites) return ::write(fd, data, size);
          if (room == 0) {
            errno = ENOSPC;
            return -1;
          }
          return ::write(fd, data, std::min(size, room));
        });
  }
  ~FullDisk() { runtime::LineLog::setWriteForTests(previous); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  runtime::LineLog::WriteFn previous;
  int writes = 0;
};

}  // namespace testing_support
