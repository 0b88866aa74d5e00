#pragma once
// A video stream over a local connection (no media server): played from an address, or from
// bytes appended after a reset of the stream to its beginning. Decoding is a seam: a decoder
// made by the installed factory does the work, and this build installs none, as the program
// ships no video decoder. Without one a play reports "NetStream.Play.Failed" to onStatus and
// one trace line, and the stream never shows a picture.
//
// Addresses are http(s), or relative paths without ".." segments (files of the asset folder);
// anything else is refused with "NetStream.Play.StreamNotFound".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "runtime/bitmap/BitmapData.hpp"

namespace runtime {

class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;
  // Starts on the address (nullopt: bytes will be appended); false when it cannot play.
  virtual bool open(const std::optional<std::string>& address, double bufferSeconds) = 0;
  // Starts the bytes over from their beginning.
  virtual void resetBytes() = 0;
  virtual void appendBytes(std::span<const std::uint8_t> bytes) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void seek(double seconds) = 0;
  virtual void close() = 0;
  // The playhead in seconds.
  virtual double time() const = 0;
  // The length from the stream's metadata, once known.
  virtual std::optional<double> length() const = 0;
  // The current picture, or none before the first one.
  virtual std::shared_ptr<BitmapData> frame() const = 0;
  virtual double bytesLoaded() const = 0;
  virtual double bytesTotal() const = 0;
};

class NetStream {
 public:
  using Factory = std::function<std::unique_ptr<VideoDecoder>()>;

  static constexpr const char* PLAY_FAILED = "NetStream.Play.Failed";
  static constexpr const char* STREAM_NOT_FOUND = "NetStream.Play.StreamNotFound";
  static constexpr const char* PLAY_START = "NetStream.Play.Start";

  // The decoder factory; an empty one (the default) means videos cannot play. Returns the old.
  static Factory setDecoderFactory(Factory factory);
  static bool canDecode();

  NetStream();
  ~NetStream();
  NetStream(const NetStream&) = delete;
  NetStream& operator=(const NetStream&) = delete;

  // Seconds buffered before playback starts.
  double bufferTime = 0.1;
  // The length from the metadata, once per play.
  std::function<void(double length)> onMetaData;
  // Status codes of the stream (the constants above).
  std::function<void(const std::string& code)> onStatus;

  void play(const std::string& address);
  // Plays what appendBytes gives.
  void playBytes();
  void resetBytes();
  void appendBytes(std::span<const std::uint8_t> bytes);
  void pause();
  void resume();
  void seek(double seconds);
  void close();
  // Metadata and status news; the owner calls it every tick.
  void poll();

  double time() const;
  double bytesLoaded() const;
  double bytesTotal() const;
  std::shared_ptr<BitmapData> frame() const;
  bool isOpen() const { return decoder_ != nullptr; }

 private:
  void open(const std::optional<std::string>& address);
  void status(const std::string& code);

  std::unique_ptr<VideoDecoder> decoder_;
  bool metaSent_ = false;
};

}  // namespace runtime
