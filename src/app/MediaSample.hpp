#pragma once
// The media sample pack's document class. Once the framework has started, it fills the root's
// named clips from the configuration's "media" record, so its "picture" clip becomes a media
// view on the record's video (and poster), and starts every view that got a stream; the stage is
// fitted into the window, as no screen here follows its size. The trace
// says what the views do: the stream's status codes, when the picture appears, each press (with
// the playhead) and the end of playback.
#include "plox/Plox.hpp"
#include "plox/gui/Picture.hpp"
#include "runtime/display/Timeline.hpp"

namespace app {

class MediaSample : public plox::Plox {
 public:
  MediaSample() = default;
  explicit MediaSample(runtime::TimelinePtr timeline) : plox::Plox(std::move(timeline)) {}

  void init() override;

 private:
  static void watch(plox::Picture& view);
};

}  // namespace app
