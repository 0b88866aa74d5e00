#pragma once
// What a media view plays: a sound, a video or an online video behind one set of members, so the
// view and its controls drive any of them alike.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "runtime/display/DisplayObject.hpp"

namespace plox {

class MediaStream {
 public:
  using Finish = std::function<void()>;

  virtual ~MediaStream() = default;

  // The point the next play starts from, in seconds.
  virtual void setPosition(double seconds) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void stop() = 0;
  // Moves to that share (0..100) of the length.
  virtual void goTo(double percent) = 0;
  virtual double percent() const = 0;
  virtual double percentLoaded() const = 0;
  // Position and length as "mm:ss / mm:ss".
  virtual std::string timeText() const = 0;
  // Called when playback ends by itself.
  virtual void setOnFinish(Finish onFinish) = 0;
  // The picture the stream draws into, shown by the view; none for a sound.
  virtual runtime::DisplayObjectPtr display() const { return nullptr; }
  // Lets go of the stream's source (a video closes its stream).
  virtual void close() {}
  // Sounds play without a picture: the view does not fade its controls for them.
  virtual bool isSound() const { return false; }

 protected:
  // The end of a player's play: with loops left (the count lowered and still not 0) it goes on
  // from 0 through `rewind`; otherwise it stops and calls the finish callback.
  template <class Rewind, class Stop>
  static void finishPlay(std::uint32_t& loops, const Finish& onFinish, Rewind rewind, Stop stop) {
    if (loops > 0 && --loops != 0) {
      rewind();
      return;
    }
    stop();
    if (onFinish) {
      Finish fn = onFinish;  // the callback may replace itself
      fn();
    }
  }
};

}  // namespace plox
