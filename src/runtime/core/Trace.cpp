/*
 * Sends trace lines to one shared sink, or to stderr while that sink is empty. A capture installs
 * its own sink and restores the previous one on destruction, so nested captures must end in
 * reverse order.
 */
#include "runtime/core/Trace.hpp"

#include <cstdio>

namespace runtime {
namespace {
TraceSink& sinkRef() {
  static TraceSink sink;
  return sink;
}
}  // namespace

void trace(std::string_view line) {
  TraceSink& sink = sinkRef();
  if (sink) {
    sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

TraceSink setTraceSink(TraceSink sink) {
  // A moved-from std::function is unspecified, so it is assigned again at once.
  TraceSink previous = std::move(sinkRef());
  sinkRef() = std::move(sink);
  return previous;
}

TraceCapture::TraceCapture() {
  previous_ = setTraceSink([this](std::string_view line) { lines_.emplace_back(line); });
}

TraceCapture::~TraceCapture() { setTraceSink(std::move(previous_)); }

bool TraceCapture::contains(std::string_view fragment) const {
  for (const auto& l : lines_) {
    if (l.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace runtime
