#pragma once
// One play of a sound. Its position runs on the program clock from the start offset and goes
// back to it at each repeat; SOUND_COMPLETE is dispatched (from SoundMixer::poll) when the
// last repeat has played out, not after stop(). The mixer keeps playing channels alive, so a
// caller may drop its handle and still get the sound.
#include <cstdint>
#include <memory>

#include "runtime/core/EventDispatcher.hpp"
#include "runtime/sound/SoundTransform.hpp"

namespace runtime {

class SoundBuffer;

class SoundChannel : public EventDispatcher {
 public:
  struct Key {
    explicit Key() = default;
  };
  SoundChannel(Key, double startMs, double spanMs, int plays, const SoundTransform& transform);
  ~SoundChannel() override;

  // Milliseconds into the sound.
  double position() const;
  // Ends the play at once, without SOUND_COMPLETE.
  void stop();
  // True from the start of the play until it ends or is stopped (and while it waits for its
  // sound's data to arrive).
  bool playing() const { return state_ != State::DONE; }

  const SoundTransform& soundTransform() const { return transform_; }
  void setSoundTransform(const SoundTransform& t);

 private:
  friend class Sound;
  friend class SoundMixer;
  enum class State { WAITING, PLAYING, DONE };

  State state_ = State::WAITING;
  int voice_ = -1;
  std::uint64_t deviceGeneration_ = 0;
  double startMs_;
  double spanMs_;  // one repeat: from startMs_ to the end of the sound
  int plays_;
  double startedAtMs_ = 0;
  double finalPosition_ = 0;
  SoundTransform transform_;
};

}  // namespace runtime
