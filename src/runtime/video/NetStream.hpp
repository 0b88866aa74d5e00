#pragma once
// A video stream over a local connection (no media server): played from an address, or from
// bytes appended after a reset of the stream to its beginning. Decoding is a seam: a decoder
// made by the installed factory does the work (the program installs AvVideoDecoder, of the
// runtime_video_decoder target). Without one a play reports "NetStream.Play.Failed" to
// onStatus and one trace line, and the stream never shows a picture.
//
// Status codes reach onStatus from poll(), on the main thread: "NetStream.Play.Start" once the
// stream really opened with a picture, "NetStream.Play.StreamNotFound" when its bytes could not
// be had, "NetStream.Play.Failed" when they are no video the decoder can play.
//
// Addresses are http(s), or relative paths without ".." segments (files of the asset folder);
// anything else is refused with "NetStream.Play.StreamNotFound".
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/sound/SoundTransform.hpp"

namespace runtime {

class VideoDecoder {
 public:
  virtual ~VideoDecoder() = default;
  // Starts on the address (nullopt: bytes will be appended); false when it cannot play.
  virtual bool open(const std::optional<std::string>& address, double bufferSeconds) = 0;
  // Starts the bytes over from their beginning.
  virtual void resetBytes() = 0;
  virtual void appendBytes(std::span<const std::uint8_t> bytes) = 0;
  // No more bytes follow until the next reset.
  virtual void endBytes() = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void seek(double seconds) = 0;
  virtual void close() = 0;
  // The playhead in seconds.
  virtual double time() const = 0;
  // The length from the stream's metadata, once known.
  virtual std::optional<double> length() const = 0;
  // The current picture, or none before the first one. It may be smaller than the video (see
  // setDrawnScale).
  virtual std::shared_ptr<BitmapData> frame() const = 0;
  // The video's own size, 0 x 0 before it is known.
  virtual std::pair<int, int> videoSize() const {
    const auto picture = frame();
    return picture ? std::pair(picture->width(), picture->height()) : std::pair(0, 0);
  }
  // The scale from the video's pixels to output pixels where it is shown: a decoder may make
  // its pictures at the size they cover (never larger than the video's), from the next one on.
  virtual void setDrawnScale(double /*sx*/, double /*sy*/) {}
  virtual double bytesLoaded() const = 0;
  virtual double bytesTotal() const = 0;
  // The volume and pan of the stream's sound (the mixer's own transform comes on top).
  virtual void setSoundTransform(const SoundTransform& transform) = 0;
  // Called every tick: moves the playhead on to the program clock and takes the picture due.
  // Returns the status codes to report, in order.
  virtual std::vector<std::string> poll() = 0;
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
  // The appended bytes are the whole stream (until the next reset): it can play to its end.
  void endBytes();
  void pause();
  void resume();
  void seek(double seconds);
  void close();
  // Playback, pictures, metadata and status news; the owner calls it every tick.
  void poll();

  // The volume and pan of this stream's sound, under the mixer's.
  const SoundTransform& soundTransform() const { return soundTransform_; }
  void setSoundTransform(const SoundTransform& transform);

  double time() const;
  double bytesLoaded() const;
  double bytesTotal() const;
  std::shared_ptr<BitmapData> frame() const;
  // The video's own size (the picture may be made smaller, at the size it is drawn at), 0
  // before it is known.
  int videoWidth() const;
  int videoHeight() const;
  // The scale from the video's pixels to output pixels where it is shown (Video tells it when
  // attached and every refresh; kept for the streams played after): the pictures are made at
  // the size the video covers on the output.
  void setDrawnScale(double sx, double sy);
  bool isOpen() const { return decoder_ != nullptr; }

 private:
  void open(const std::optional<std::string>& address);
  void status(const std::string& code);

  std::unique_ptr<VideoDecoder> decoder_;
  std::uint64_t generation_ = 0;  // a new decoder or a close: news of the old one is dropped
  bool metaSent_ = false;
  SoundTransform soundTransform_;
  double drawnScaleX_ = 1, drawnScaleY_ = 1;
};

}  // namespace runtime
