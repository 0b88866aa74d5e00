#pragma once
// One opened stream of FFmpeg's libraries over caller-given I/O callbacks: the demuxer, the
// picture's decoder with its conversion to ARGB32 at the size asked for (scaled in the same
// pass), and the sound's
// decoder with its resampling to signed 16-bit stereo at the output's rate. Used by one thread.
//
// Only the containers and codecs named in the source are accepted, and the demuxer may open
// nothing by itself (no protocol, no second file): all bytes come through the callbacks.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/bitmap/BitmapData.hpp"

struct AVFormatContext;
struct AVIOContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace runtime {

class AvMedia {
 public:
  // Largest picture side accepted; a larger video fails.
  static constexpr int kMaxSide = 4096;
  // Picture packets read ahead while the pictures wait, so the sound stored after them in the
  // file is reached: at most this many bytes.
  static constexpr std::size_t kMaxParkedBytes = 8u << 20;

  struct Info {
    int width = 0, height = 0;
    std::optional<double> length;         // from the container
    std::optional<double> pictureLength;  // of the video stream, when the container says
    double bitRate = 0;                   // bits a second from the container, 0 when unknown
    double frameSeconds = 1.0 / 30;
    bool sound = false;
  };

  // Where decoded pictures and sound go.
  class Output {
   public:
    virtual ~Output() = default;
    // The size to make the next picture at (at most the video's own).
    virtual std::pair<int, int> pictureSize() = 0;
    // An opaque bitmap of that size for the next picture to be written into (its pixels are
    // not shown anywhere meanwhile), or nullptr when none can be had.
    virtual std::shared_ptr<BitmapData> pictureBuffer(int width, int height) = 0;
    // A picture at `pts` lasting `seconds`; false: stop decoding (the caller looks why).
    virtual bool picture(double pts, double seconds, std::shared_ptr<BitmapData>&& picture) = 0;
    virtual bool sound(double pts, std::vector<std::int16_t>&& samples) = 0;
    // Whether a picture would be taken now without waiting.
    virtual bool roomForPicture() = 0;
  };

  struct Io {
    void* opaque = nullptr;
    int (*read)(void*, std::uint8_t*, int) = nullptr;
    std::int64_t (*seek)(void*, std::int64_t, int) = nullptr;
    int (*interrupted)(void*) = nullptr;
  };

  enum class Step { MORE, END, DAMAGED, STOPPED };

  // The picture decoder's work so far, read from any thread: pictures made, and the time spent
  // decoding and converting them (waits for room in the queue not counted).
  struct Work {
    std::atomic<std::int64_t> pictures{0};
    std::atomic<std::int64_t> nanoseconds{0};
  };

  explicit AvMedia(Work& work) : work_(work) {}
  ~AvMedia();
  AvMedia(const AvMedia&) = delete;
  AvMedia& operator=(const AvMedia&) = delete;

  // Opens the stream; empty on success, else what is wrong with it. `audioRate` 0: no sound.
  // `growing`: the bytes may still be coming, so the header is read without looking ahead
  // (seeking is allowed once it is read).
  std::string open(const Io& io, int audioRate, bool growing);
  const Info& info() const { return info_; }
  // Reads one packet and decodes it; at the end of the bytes, flushes the decoders. DAMAGED
  // comes with `why`; the pictures decoded before stay good.
  Step step(Output& out, std::string* why);
  // Goes to `seconds`: pictures and sound before it are dropped.
  void seek(double seconds);
  // Whether step() may read on while the pictures wait (their packets are kept for later).
  bool canReadAhead() const { return !draining_ && parkedBytes_ < kMaxParkedBytes; }
  // Pictures decoded so far.
  std::int64_t pictures() const { return work_.pictures; }

 private:
  bool decode(AVCodecContext* codec, const AVPacket* packet, Output& out);
  // Decodes the oldest packet kept for later; false: stop.
  bool decodeParked(Output& out);
  void dropParked();
  bool emitPicture(const AVFrame* frame, Output& out);
  bool emitSound(const AVFrame* frame, Output& out);
  double seconds(std::int64_t ts, int stream) const;

  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  SwrContext* resampler_ = nullptr;
  int videoStream_ = -1;
  int audioStream_ = -1;
  int audioRate_ = 0;
  double origin_ = 0;        // the container's start, in seconds
  double skipTo_ = -1;       // after a seek: pictures that end before this are dropped
  double soundSkipTo_ = -1;  // and sound likewise
  double nextSound_ = 0;     // where sound without a timestamp goes
  bool draining_ = false;
  std::deque<AVPacket*> parked_;  // picture packets read ahead, oldest first
  std::size_t parkedBytes_ = 0;
  Work& work_;
  Info info_;
};

}  // namespace runtime
