/*
 * Launches the browser program as a child process without waiting for it. open() first collects
 * launchers that have ended, then spawns a new one and records its id in children_, which reap()
 * trims. The destructor makes one last non-blocking pass, so a launcher still running is left to
 * finish by itself.
 */
#include "runtime/io/BrowserOpener.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "runtime/core/Trace.hpp"

extern char** environ;

namespace runtime {

SystemBrowserOpener::~SystemBrowserOpener() { reap(false); }

bool SystemBrowserOpener::open(const std::string& url) {
  reap(false);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The launcher reads nothing from us.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The argument vector needs mutable char pointers, hence the local copies.
  std::string program = program_;
  std::string address = url;
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself, so errno is not consulted.
  if (rc != 0) {
    trace("Browser: cannot start " + program_ + ": " + std::strerror(rc));
    return false;
  }
  children_.push_back(pid);
  return true;
}

void SystemBrowserOpener::reap(bool block) {
  children_.erase(std::remove_if(children_.begin(), children_.end(),
                                 [block](pid_t pid) {
                                   int status = 0;
                                   pid_t r;
                                   do {
                                     // With WNOHANG, waitpid gives 0 while the child still runs,
                                     // which keeps its id in the list.
                                     r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
                                   } while (r < 0 && errno == EINTR);
                                   return r != 0;  // ended, or no longer our child
                                 }),
                  children_.end());
}

}  // namespace runtime
