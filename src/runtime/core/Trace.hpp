#pragma once
// The debug trace: one line per call, written to stderr by default. Tests and the program
// may install their own sink (for example to collect lines and compare them).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

using TraceSink = std::function<void(std::string_view line)>;

// Writes one line to the current sink.
void trace(std::string_view line);

// Replaces the sink; an empty function restores the default (stderr). Returns the previous one.
TraceSink setTraceSink(TraceSink sink);

// Collects trace lines while alive and restores the previous sink afterwards (for tests).
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  TraceSink previous_;
};

}  // namespace runtime
