#pragma once
// Running the program and the tools as processes, as a player or author would, and comparing
// their screenshots with reference pictures.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"

extern char** environ;

namespace programrun {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

inline std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TempDir {
  TempDir() {
    path = fs::temp_directory_path() /
           ("vt-program-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
  fs::path path;
  static inline int counter = 0;
};

// The working folder is `dir` while this lives (a program run from elsewhere, say).
struct InFolder {
  explicit InFolder(const fs::path& dir) : was(fs::current_path()) { fs::current_path(dir); }
  ~InFolder() { fs::current_path(was); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  fs::path was;
};

// Starts a program with extra environment settings (an empty value removes the variable), its
// output going to the two files; returns its process id, or 0 when it could not be started.
inline pid_t start(const std::string& program, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& env, const std::string& outFile,
                   const std::string& errFile) {
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    std::string key = kv.substr(0, kv.find('='));
    if (!env.count(key)) envs.push_back(kv);
  }
  for (const auto& [k, v] : env)
    if (!v.empty()) envs.push_back(k + "=" + v);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0) pid = 0;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

// How often `part` occurs in `text` (a trace line, say).
inline int occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

inline int exitStatus(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st); }

// Runs a program with extra environment settings (an empty value removes the variable).
inline Result run(const std::string& program, const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {}) {
  TempDir dir;
  std::string outFile = (dir.path / "out").string(), errFile = (dir.path / "err").string();
  Result r;
  if (pid_t pid = start(program, args, env, outFile, errFile)) {
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = exitStatus(st);
  }
  r.out = slurp(outFile);
  r.err = slurp(errFile);
  return r;
}

// Runs a program and kills it with SIGKILL `delayUs` microseconds after `line` has appeared on
// its error output for the `count`th time, or after `limitMs` whatever it wrote. A program that
// ends first is not killed: its status says which happened (128 + 9 when killed).
inline Result runAndKill(const std::string& program, const std::vector<std::string>& args,
                         const std::string& line, int count, long delayUs, int limitMs = 20000) {
  TempDir dir;
  std::string outFile = (dir.path / "out").string(), errFile = (dir.path / "err").string();
  Result r;
  pid_t pid = start(program, args, {}, outFile, errFile);
  if (!pid) return r;
  auto seen = [&] { return occurrences(slurp(errFile), line) >= count; };
  int st = 0;
  bool ended = false;
  for (long waited = 0; waited < limitMs * 1000L && !seen(); waited += 100) {
    if (waitpid(pid, &st, WNOHANG) == pid) {
      ended = true;
      break;
    }
    ::usleep(100);
  }
  if (!ended) {
    if (delayUs > 0) ::usleep(static_cast<useconds_t>(delayUs));
    ::kill(pid, SIGKILL);
    waitpid(pid, &st, 0);
  }
  r.status = exitStatus(st);
  r.out = slurp(outFile);
  r.err = slurp(errFile);
  return r;
}

// Compares two pictures allowing small differences of anti-aliasing; on failure writes a
// difference image (red where they differ) next to the build and says where.
inline void expectSimilar(const fs::path& actual, const fs::path& reference,
                          const std::string& name) {
  auto a = runtime::BitmapData::decodePNG(actual.string());
  auto b = runtime::BitmapData::decodePNG(reference.string());
  ASSERT_TRUE(a) << actual;
  ASSERT_TRUE(b) << reference;
  ASSERT_EQ(a->width(), b->width());
  ASSERT_EQ(a->height(), b->height());
  auto diff = runtime::BitmapData::create(a->width(), a->height(), false, 0xff000000);
  int bad = 0;
  for (int y = 0; y < a->height(); ++y) {
    for (int x = 0; x < a->width(); ++x) {
      std::uint32_t p = a->getPixel32(x, y), q = b->getPixel32(x, y);
      int worst = 0;
      for (int sh = 0; sh < 32; sh += 8)
        worst = std::max(worst, std::abs(int((p >> sh) & 255) - int((q >> sh) & 255)));
      if (worst > 24) {
        ++bad;
        diff->setPixel32(x, y, 0xffff0000);
      } else {
        diff->setPixel32(x, y, 0xff000000 | ((p >> 2) & 0x3f3f3f));
      }
    }
  }
  // A few hundred pixels of glyph edges may differ between font versions; a change of what is
  // shown differs in thousands.
  if (bad > 300) {
    fs::path out = fs::path(PLOX_BINARY_DIR) / ("diff-" + name + ".png");
    (void)diff->encodePNG(out.string());  // a help for the reader of the failure
    ADD_FAILURE() << name << ": " << bad << " pixels differ from " << reference << "; see " << out;
  }
}

}  // namespace programrun
