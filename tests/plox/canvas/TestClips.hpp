#pragma once
// Clips built in code for the clip tests: a number of empty frames with labels.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Timeline.hpp"

namespace cliptest {

using Labels = std::vector<std::pair<std::string, int>>;

inline std::shared_ptr<runtime::MovieClip> makeClip(int frames, const Labels& labels = {}) {
  auto timeline = std::make_shared<runtime::Timeline>();
  timeline->frames.resize(static_cast<std::size_t>(frames));
  for (const auto& [name, frame] : labels)
    timeline->frames[static_cast<std::size_t>(frame - 1)].labels.push_back(name);
  return std::make_shared<runtime::MovieClip>(timeline);
}

}  // namespace cliptest
