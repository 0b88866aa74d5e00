#pragma once
// A media view's own video player: a display object holding the stream's picture. The picture
// appears (fitted over its parent's "area", fading in) once the stream gives it a width while
// the player is on the display; until then the player looks every tick. When the stream fails
// (no decoder installed, a missing or broken video) no picture ever comes: the player keeps
// looking until it is stopped or given another address, and the stream's failure is traced.
// The soundtrack plays as an effect: at the "fx" volume, silent with the sound switch off.
// Paused, the player still follows the stream's picture, so a seek (the seek bar's drag) shows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plox/gui/MediaStream.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/util/Align.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/video/NetStream.hpp"
#include "runtime/video/Video.hpp"

namespace plox {

class VideoWrapper : public runtime::Sprite, public MediaStream, public Align::VideoSize {
 public:
  using Ptr = std::shared_ptr<VideoWrapper>;
  // The count `loop` takes without one, as the unsigned count it stands for.
  static constexpr std::int32_t DEFAULT_LOOPS = -727379969;
  static constexpr double UNKNOWN_DURATION = 60;

  static Ptr create();

  // A new stream on the address (or on the bytes); the old one stops and closes.
  void setUri(const std::string& address);
  void setUri(std::vector<std::uint8_t> bytes);
  void start();
  void stop() override;
  void play() override;
  void pause() override;
  void loop(std::int32_t count = DEFAULT_LOOPS);
  void goTo(double percent) override;
  void setPosition(double seconds) override;
  double percent() const override { return percent_; }
  double percentLoaded() const override;
  std::string durationText() const;
  std::string positionText() const;
  std::string timeText() const override;
  void setOnFinish(Finish finish) override { onFinish = std::move(finish); }
  runtime::DisplayObjectPtr display() const override;
  void close() override;

  double videoWidth() const override;
  double videoHeight() const override;

  std::string uri;
  bool bytesSource = false;
  double duration = UNKNOWN_DURATION;
  double position = 0;
  std::uint32_t loops = 0;
  std::int32_t bufferTime = 9;
  bool started = false;
  bool playing = false;
  bool streaming = false;
  Finish onFinish;
  std::function<void(VideoWrapper&)> onVideo;

  const std::shared_ptr<runtime::NetStream>& netStream() const { return stream_; }
  const std::shared_ptr<runtime::Video>& picture() const { return video_; }

  struct Token {};
  explicit VideoWrapper(Token);
  ~VideoWrapper() override;

 private:
  void newStream();
  void step();
  void look();
  void advance();
  void finish();
  Motor::Step stepFunction();

  std::shared_ptr<runtime::NetStream> stream_;
  std::shared_ptr<runtime::Video> video_;
  std::vector<std::uint8_t> bytes_;
  bool looking_ = false;
  double percent_ = 0;
  runtime::SoundTransform soundTransform_;  // reused every tick
};

}  // namespace plox
