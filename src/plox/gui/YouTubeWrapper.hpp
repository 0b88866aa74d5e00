#pragma once
// The one online-video player that every media view shares, over YoutubePlayer. Nothing happens
// before the service's player has reported ready (in this build it never does, see
// YoutubePlayer): a view then counts as playing, but no video starts.
#include <cstdint>
#include <memory>
#include <string>

#include "plox/com/google/YoutubePlayer.hpp"
#include "plox/gui/MediaStream.hpp"
#include "plox/system/Motor.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class YouTubeWrapper : public runtime::Sprite, public MediaStream {
 public:
  using Ptr = std::shared_ptr<YouTubeWrapper>;

  static Ptr getInstance();
  // Forgets the shared player (tests).
  static void reset();

  // The video id; when ready the player goes back to 0 and stops.
  void setUri(const std::string& id);
  void start();
  void stop() override;
  void play() override;
  void pause() override;
  void loop(std::int32_t count = -727379969);
  void goTo(double percent) override;
  // The player's current time when ready, else 0; writing sets the start offset.
  double position();
  void setPosition(double seconds) override;
  // The player's length when ready, else 0.
  double duration();
  double percent() const override { return percent_; }
  double percentLoaded() const override;
  std::string timeText() const override;
  void setOnFinish(Finish finish) override { onFinish = std::move(finish); }
  runtime::DisplayObjectPtr display() const override;

  std::string uri;
  double offset = 0;
  std::uint32_t loops = 0;
  bool ready = false;
  bool started = false;
  bool playing = false;
  bool qualitySet = false;
  Finish onFinish;
  YoutubePlayer::Ptr player;

  struct Token {};
  explicit YouTubeWrapper(Token);
  ~YouTubeWrapper() override;

 private:
  void bind();
  void update();
  void finish();
  Motor::Step updateStep();

  double percent_ = 0;
  static inline Ptr instance_;
};

}  // namespace plox
