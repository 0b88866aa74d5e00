#pragma once
// Every sound of the program, played by name.
//
// Class-wide, Sounds is the sound service: one object per name, kept for the rest of the run
// (the name of a library sound, an address to stream, or the file name of decoded bytes), two
// volume groups ("fx" for effects, "music" for tracks), a global mute and the mixer's volume
// and pan, applied every tick from the frame loop's update phase.
//
// A name that is no library sound is streamed only when it is an http(s) address or a file
// inside the asset folder; any other name is traced once and gives an object that plays
// nothing.
//
// An instance is one sound: play / pause / stop with a start offset, repeats, its own volume
// and pan (times its group's volume), the share played, and time texts. While it plays it
// follows its channel once per tick; the end of the channel brings it back to idle and calls
// onFinish.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plox/system/SoundsGroup.hpp"
#include "runtime/core/EventDispatcher.hpp"
#include "runtime/sound/Sound.hpp"
#include "runtime/sound/SoundChannel.hpp"
#include "runtime/sound/SoundTransform.hpp"

namespace runtime {
class TextField;
}

namespace plox {

class Sounds : public std::enable_shared_from_this<Sounds> {
 public:
  using Ptr = std::shared_ptr<Sounds>;
  using Callback = std::function<void()>;

  static constexpr std::uint32_t LOOP_FOREVER = 999999;  // what `loop` counts as "always"

  // ---- class-wide ----

  static inline SoundsGroup::Ptr music;
  static inline SoundsGroup::Ptr fx;
  // The global mixer's volume and pan (the instance properties of those names are a sound's own).
  static inline double mixerVolume = 1;
  static inline double mixerPan = 0;

  // Makes the groups "music" and "fx" and registers the mixer step in the frame loop.
  static void init();
  // Plays the named sound once in "fx". Nothing (and no object made) while the "fx" volume is 0;
  // the object unplayed while muted.
  static Ptr start(const std::string& name, Callback onFinish = nullptr,
                   const std::optional<std::string>& library = std::nullopt);
  // Plays the named sound LOOP_FOREVER times in "music" (unplayed while muted).
  static Ptr loop(const std::string& name);
  // Stops the named sound, making it first when it does not exist yet.
  static void stop(const std::string& name);
  // Stops every sound made so far.
  static void stopAll();
  // The object of that name, made on first use.
  static Ptr getSound(const std::string& name,
                      const std::optional<std::string>& library = std::nullopt);
  // An object decoded from compressed bytes (WAV, OGG, MP3), registered under `name` (a file
  // name) and in "fx". An earlier object of that name is stopped and replaced.
  static Ptr fromBytes(const std::string& name, std::vector<std::uint8_t> bytes);
  static bool exists(const std::string& name);
  // Global mute on / off: the mixer is silent each tick and static start / loop play nothing.
  static void off();
  static void on();
  static bool muted();
  // The mixer step (every tick from init on).
  static void updateMixer();

  // Stops and forgets every sound and group, unmutes, restores the mixer settings (tests).
  static void reset();

  // ---- instance ----

  struct Token;
  Sounds(const Token&, std::string name, std::shared_ptr<runtime::Sound> sound);
  ~Sounds();
  Sounds(const Sounds&) = delete;
  Sounds& operator=(const Sounds&) = delete;

  const std::string& name() const { return name_; }

  // Starts at the offset with the stored repeats; nothing when already playing. A sound without
  // a group joins "fx". The channel starts silent: the next tick gives it its volume.
  Ptr play();
  // Keeps the offset of the last tick for the next play; nothing when not playing.
  Ptr pause();
  // From the beginning in "fx" with `loops` repeats and the finish callback.
  Ptr start(std::uint32_t loops = 0, Callback finish = nullptr);
  // Back to idle: offset and percent 0.
  Ptr stop();
  // start(loops) without finish callback, in "music".
  Ptr loop(std::uint32_t loops = LOOP_FOREVER);
  // Plays on from `percent` (0..100) of the duration, paused or not.
  void goTo(double percent);

  // Reading: the channel's position while playing, else the start offset of the next play.
  // Writing sets that offset (whole milliseconds).
  double position() const;
  void setPosition(double ms);
  double duration() const;
  double percent() const { return percent_; }
  double percentLoaded() const;
  std::string positionText();
  std::string durationText();
  std::string timeText();

  bool isPlaying() const { return playing_; }
  bool streaming() const { return streaming_; }
  std::uint32_t loops() const { return loops_; }
  const SoundsGroup::Ptr& group() const { return group_; }
  // Moves the sound into that group (nothing for an empty pointer).
  void joinGroup(const SoundsGroup::Ptr& group);
  // Moves the sound into the registered group of that name; false when there is none.
  bool setGroup(const std::string& groupName);
  // Null when the name gave no sound.
  const std::shared_ptr<runtime::Sound>& sound() const { return sound_; }
  const std::shared_ptr<runtime::SoundChannel>& channel() const { return channel_; }

  // The sound's own volume and pan.
  double volume = 1;
  double pan = 0;
  // Called when the sound ends by itself (not after stop or pause).
  Callback onFinish;
  // Called once per play at the first tick at which the position is above 0.
  Callback onStream;
  // Optional fields that receive the time texts; not kept alive here.
  std::weak_ptr<runtime::TextField> positionTextField;
  std::weak_ptr<runtime::TextField> durationTextField;

  // The per-tick step while playing.
  void update();

 private:
  friend class SoundsGroup;
  static Ptr make(const std::string& name, const std::optional<std::string>& library);
  void onChannelEnd(const runtime::SoundChannel* ended);
  void onLoadFailed();
  void releaseChannel();

  std::string name_;
  std::shared_ptr<runtime::Sound> sound_;
  std::shared_ptr<runtime::SoundChannel> channel_;
  runtime::ListenerId channelListener_ = 0;
  runtime::SoundTransform transform_;  // reused every tick
  std::uint32_t offset_ = 0;
  std::uint32_t loops_ = 0;
  bool playing_ = false;
  bool streaming_ = false;
  double percent_ = 0;
  SoundsGroup::Ptr group_;
};

}  // namespace plox
