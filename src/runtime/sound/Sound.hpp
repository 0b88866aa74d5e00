#pragma once
// A sound: compressed data (WAV, OGG, MP3) from the asset library, from bytes, or loaded from an
// address. play() starts a SoundChannel on the mixer's device.
//
// A sound loaded from an address reports like a URLLoader (OPEN, PROGRESS, then COMPLETE, or
// IO_ERROR / SECURITY_ERROR; data that is no sound gives IO_ERROR). Channels started while it
// is still loading wait and begin when the data arrives; after a failed load they end silently.
//
// A stream sound (OGG or MP3 marked with setStream; library sounds of at least
// SoundLibrary::streamFromMs()) plays on the device's one music stream, decoded as it plays and
// read from its file when it has one, instead of being decoded whole. While the stream is taken
// by another play, or the device cannot stream it, a play falls back to a decoded voice.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/EventDispatcher.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/sound/SoundChannel.hpp"
#include "runtime/sound/SoundFormat.hpp"
#include "runtime/sound/SoundLibrary.hpp"
#include "runtime/sound/SoundTransform.hpp"

namespace runtime {

class SoundBuffer;
class URLLoader;

class Sound : public EventDispatcher {
 public:
  Sound();
  ~Sound() override;

  // The library symbol `name`; null when there is none or its data is no sound.
  static std::shared_ptr<Sound> fromLibrary(const std::string& name);
  // Compressed bytes; null when they are no sound.
  static std::shared_ptr<Sound> fromBytes(std::vector<std::uint8_t> bytes);
  // A sound file, read now; a stream reads it again while it plays. Null when it cannot be
  // read or is no sound.
  static std::shared_ptr<Sound> fromFile(const std::filesystem::path& file, bool stream = false);
  // Starts loading from an address (asset file or http/https).
  static std::shared_ptr<Sound> fromURL(const URLRequest& request);

  // Replaces the data; false (data unchanged) when the bytes are no sound.
  bool loadCompressedData(SoundLibrary::Bytes bytes);
  void load(const URLRequest& request);
  // Stops a load under way.
  void close();

  // Starts a play at `startMs`, `loops` times in a row (0 and 1 both play once); null when no
  // voice is free or there is no data.
  std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0,
                                     const SoundTransform& transform = {});

  // Marks the sound as a stream; false (and not a stream) when its data is known to be no OGG
  // or MP3. A sound still loading takes the mark when its data arrives, if the data allows.
  bool setStream(bool stream);
  bool stream() const { return stream_; }

  // Length in milliseconds (0 until known).
  double length() const;
  bool loaded() const { return bytes_ != nullptr; }
  bool isBuffering() const;
  double bytesLoaded() const { return bytesLoaded_; }
  double bytesTotal() const { return bytesTotal_; }
  const std::optional<SoundInfo>& info() const { return info_; }

 private:
  std::shared_ptr<SoundBuffer> buffer();
  std::shared_ptr<SoundBuffer> streamBuffer();
  bool streamable() const;
  // Starts a waiting channel on the stream or a voice; false (channel done) when neither can.
  bool begin(const std::shared_ptr<SoundChannel>& channel);
  void startWaiting();
  void onLoaded();

  SoundLibrary::Bytes bytes_;
  std::optional<SoundInfo> info_;
  std::shared_ptr<SoundBuffer> buffer_;
  std::uint64_t bufferGeneration_ = 0;
  std::filesystem::path file_;
  bool stream_ = false;
  std::shared_ptr<SoundBuffer> streamBuffer_;
  std::uint64_t streamGeneration_ = 0;
  std::unique_ptr<URLLoader> loader_;
  std::vector<std::shared_ptr<SoundChannel>> waiting_;
  double bytesLoaded_ = 0;
  double bytesTotal_ = 0;
  std::shared_ptr<char> alive_ = std::make_shared<char>(0);
};

}  // namespace runtime
