#include "app/MediaSample.hpp"

#include <cstdio>
#include <string>

#include "plox/gui/VideoWrapper.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"

namespace app {

namespace {

void say(const std::string& what) { runtime::trace("[MediaSample] " + what); }

// Seconds with milliseconds, so the trace pins a frame of the clip.
std::string seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", s);
  return text;
}

}  // namespace

void MediaSample::init() {
  // A handle of its own: what filling the fields runs may replace the configuration.
  const runtime::Value record =  // NOLINT(performance-unnecessary-copy-initialization)
      plox::Data::config["media"];
  if (!record.isNode()) {
    say("the configuration holds no \"media\" record: nothing to play");
    return;
  }
  // No screen here follows the window's size (the screens' manager asked for "noScale"), so the
  // whole stage is fitted into the window instead.
  if (plox::Plox::stage) plox::Plox::stage->setScaleMode("showAll");
  auto self = this->self<runtime::DisplayObjectContainer>();
  plox::SpriteUtil::fillFields(self, record);
  for (const plox::Picture::Ptr& view : plox::Picture::scan(self)) {
    if (!view->stream) continue;
    watch(*view);
    view->start();
  }
}

void MediaSample::watch(plox::Picture& view) {
  const std::string name = view.name;
  view.mouseDown = [name](plox::Picture& v) {
    const double at = v.video() && v.stream == v.video() ? v.video()->netStream()->time() : 0;
    say(name + (v.isPlaying ? " playing from " : " paused at ") + seconds(at));
  };
  view.onFinish = [name] { say(name + " finished"); };
  const auto& player = view.video();
  if (!player || view.stream != player) return;
  // Chained, so whatever the player itself listens to still hears it.
  auto& stream = *player->netStream();
  stream.onStatus = [name, before = stream.onStatus](const std::string& code) {
    say(name + " " + code);
    if (before) before(code);
  };
  player->onVideo = [name, before = player->onVideo](plox::VideoWrapper& p) {
    say(name + " shows a picture of " + std::to_string(static_cast<int>(p.videoWidth())) + " x " +
        std::to_string(static_cast<int>(p.videoHeight())) + " at " +
        seconds(runtime::programClock().nowMs() / 1000) + ", playhead " +
        seconds(p.netStream()->time()));
    if (before) before(p);
  };
}

}  // namespace app
