#pragma once
// The video decoder of the program, on FFmpeg's libraries. install() makes it the decoder of
// every NetStream.
//
// Bytes: an address is fetched with a URLLoader (asset files and http(s), with the loader's
// rules and its reply size cap, Network::maxReplyBytes()); appended bytes are capped the same.
// Everything reaches the demuxer through its own I/O context, never by an address.
//
// Work: a DecodeWorker thread per stream decodes into small bounded queues; poll() (every
// tick, main thread) moves the playhead on the program clock and swaps in the picture due.
// On a real clock a tick never waits for the worker: it shows the newest picture that is due.
// On a stepped clock (Clock::stepped(): tests, headless runs) a tick waits for the worker
// (the picture after the playhead and the sound up to it), up to kSteppedWaitMs of real time
// (then traces once and goes on), so the picture of every tick is the one due and a run is the
// same each time.
//
// Playback starts once bufferTime seconds are in (estimated from the container's bit rate) or
// the whole stream is; it pauses again (buffering) when the worker runs out of bytes.
//
// Sound: the soundtrack, resampled to the output's rate, goes to a sample voice of the mixer's
// device (SoundDevice::openPcm), as far as the playhead (plus kSoundLeadSeconds on a real
// clock), at the stream's volume times the mixer's.
//
// Pictures: opaque ARGB32 bitmaps, made by the worker at the size they are drawn at
// (setDrawnScale, never larger than the video's own, at most AvMedia::kMaxSide on a side) and
// handed over whole: each picture is a bitmap of its own, from a small pool the worker reuses
// once nobody holds one any more.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/video/NetStream.hpp"

namespace runtime {

class AvVideoDecoder final : public VideoDecoder {
 public:
  static constexpr double kSteppedWaitMs = 2000;
  static constexpr double kSoundLeadSeconds = 0.1;

  // The worker's picture work for the current stream: pictures decoded, and the time spent
  // decoding and converting them (for benchmarks).
  struct Stats {
    long framesDecoded = 0;
    double decodeMs = 0;
  };

  // Installs this decoder as NetStream's decoder factory.
  static void install();

  AvVideoDecoder();
  ~AvVideoDecoder() override;
  AvVideoDecoder(const AvVideoDecoder&) = delete;
  AvVideoDecoder& operator=(const AvVideoDecoder&) = delete;

  bool open(const std::optional<std::string>& address, double bufferSeconds) override;
  void resetBytes() override;
  void appendBytes(std::span<const std::uint8_t> bytes) override;
  void endBytes() override;
  void pause() override;
  void resume() override;
  void seek(double seconds) override;
  void close() override;
  double time() const override;
  std::optional<double> length() const override;
  std::shared_ptr<BitmapData> frame() const override;
  std::pair<int, int> videoSize() const override;
  void setDrawnScale(double sx, double sy) override;
  double bytesLoaded() const override;
  double bytesTotal() const override;
  void setSoundTransform(const SoundTransform& transform) override;
  std::vector<std::string> poll() override;
  Stats stats() const;

 private:
  struct State;
  void startWorker();
  void load(const std::string& address);
  void moveOn(double nowMs);
  void run(double nowMs);
  bool buffered() const;
  // Takes the picture due at the playhead (waiting for it on a stepped clock); true when new.
  bool takePicture(bool stepped);
  void show();
  void feedSound(bool stepped);
  void failed(const char* code, const std::string& why);

  std::unique_ptr<State> state_;
};

}  // namespace runtime
