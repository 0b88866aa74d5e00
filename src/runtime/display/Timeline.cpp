/*
 * Searches the labels of a clip's frames from the first frame on, turning zero-based indexes into
 * frame numbers that start at 1.
 */
#include "runtime/display/Timeline.hpp"

namespace runtime {

std::vector<FrameLabel> Timeline::labels() const {
  std::vector<FrameLabel> out;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (const auto& l : frames[i].labels) out.push_back({l, static_cast<int>(i) + 1});
  }
  return out;
}

int Timeline::frameOfLabel(const std::string& name) const {
  for (std::size_t i = 0; i < frames.size(); ++i) {
    for (const auto& l : frames[i].labels) {
      if (l == name) return static_cast<int>(i) + 1;
    }
  }
  // Frame numbers start at 1, so 0 cannot be mistaken for a frame.
  return 0;
}

}  // namespace runtime
