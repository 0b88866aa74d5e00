#pragma once
// The thread of one video stream: demuxes the stream's bytes (a growing buffer, fed from the
// main thread, read through a custom I/O context) and decodes its picture and sound into small
// bounded queues, which the main thread empties as the playhead moves. Nothing here blocks for
// good: every wait also ends on stop(), which the destructor calls before joining.
//
// Only the bytes handed in are ever read: no address is opened, no network protocol of the
// libraries is allowed, and only the containers and codecs listed in the source are accepted.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/video/decoder/AvMedia.hpp"

namespace runtime {

class PcmOutput;

class DecodeWorker final : private AvMedia::Output {
 public:
  // Decoded pictures waiting at most (fewer for large pictures, see the source).
  // About a second of small pictures, so sound stored up to that far behind its pictures in the
  // file is still decoded in time.
  static constexpr std::size_t kMaxFrames = 30;
  // Seconds of decoded sound waiting at most while pictures wait too.
  static constexpr double kMaxAudioSeconds = 2;

  using Info = AvMedia::Info;

  // `maxBytes`: the stream's cap; `audioRate`: frames a second of the sound made, 0 for none;
  // `growing`: bytes are appended as they come (else they come whole).
  DecodeWorker(std::size_t maxBytes, int audioRate, bool growing);
  ~DecodeWorker() override;
  DecodeWorker(const DecodeWorker&) = delete;
  DecodeWorker& operator=(const DecodeWorker&) = delete;

  // Main thread: more bytes; false (and the worker fails) past the cap.
  [[nodiscard]] bool append(std::span<const std::uint8_t> bytes);
  // Main thread: no more bytes follow.
  void finish();
  // Main thread: the playhead moved to `seconds`; pictures and sound start over there.
  void seek(double seconds);
  void stop();

  // What the main thread reads, each under the lock.
  std::optional<Info> info() const;
  // Why the stream failed, once; empty when it did not (or it was already taken).
  std::string takeFailure();
  // The decoder read all there is (the end of the stream or of what could be decoded).
  bool ended() const;
  // End of the last picture decoded, in seconds.
  double lastPictureEnd() const;
  std::size_t bytesIn() const;
  bool bytesComplete() const;
  // Waiting for bytes with no picture left to show.
  bool starved() const;

  // The picture decoder's work so far (any thread).
  const AvMedia::Work& work() const { return work_; }

  // Main thread: the scale to make pictures at from the next one on (the video's size times
  // it, rounded, at least 1 x 1 and never larger than the video's).
  void setPictureScale(double sx, double sy);
  // The size pictures are made at now (also asked by the worker, as AvMedia::Output).
  std::pair<int, int> pictureSize() override;

  // Moves the newest picture due at `playhead` into `picture` (an opaque bitmap at the size
  // asked when it was made; the one it replaces goes back to the worker, which writes into it
  // again only once nobody else holds it); false when none is newer than what was taken
  // before. With a deadline it first waits, until then,
  // for the worker to have what the playhead needs: the picture after `playhead` and the sound
  // up to it, the end, a failure, or a wait of its own (for bytes, or for pictures or sound to
  // be taken); `late` tells whether the deadline passed.
  bool takeDue(double playhead, std::shared_ptr<BitmapData>& picture,
               const std::chrono::steady_clock::time_point* deadline = nullptr,
               bool* late = nullptr);
  // Writes the sound from `from` up to `until` seconds into `out`; returns where it got to.
  double writeSound(double from, double until, PcmOutput& out);

 private:
  struct Picture {
    double pts = 0;
    std::uint64_t generation = 0;
    std::shared_ptr<BitmapData> bitmap;
  };
  struct Sound {
    double pts = 0;
    std::uint64_t generation = 0;
    std::vector<std::int16_t> samples;  // interleaved stereo
    std::size_t used = 0;               // samples already written
  };
  void run();
  // AvMedia::Output, called from the worker with the lock free; false once stopped or when a
  // seek is asked for.
  std::shared_ptr<BitmapData> pictureBuffer(int width, int height) override;
  bool picture(double pts, double seconds, std::shared_ptr<BitmapData>&& bitmap) override;
  bool sound(double pts, std::vector<std::int16_t>&& samples) override;
  bool roomForPicture() override;
  void fail(const std::string& why);
  // Why the pictures ended early, or empty.
  std::string truncation(const Info& info) const;
  void dropSound();
  // I/O context callbacks (worker thread).
  static int readBytes(void* self, std::uint8_t* buffer, int size);
  static std::int64_t seekBytes(void* self, std::int64_t offset, int whence);
  static int interrupted(void* self);
  bool settled(double playhead) const;
  // Waits until `ready`, flagged as blocked meanwhile (the main thread clears the flag whenever
  // it makes room, so it never reads a stale one).
  template <class Ready>
  void waitBlocked(std::unique_lock<std::mutex>& lock, Ready ready);
  // takeDue's work, with the lock held.
  bool popDue(double playhead, std::shared_ptr<BitmapData>& picture);
  // Keeps a bitmap done with for another picture (lock held).
  void spare(std::shared_ptr<BitmapData>&& bitmap);

  const std::size_t maxBytes_;
  const int audioRate_;
  const bool growing_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;

  // Guarded by mutex_.
  std::vector<std::uint8_t> bytes_;
  std::size_t readAt_ = 0;
  bool complete_ = false;
  bool stopped_ = false;
  std::atomic<bool> stopping_ = false;  // stopped_, for the libraries' interrupt check
  bool waitingForBytes_ = false;
  bool blocked_ = false;  // waiting for the main thread to take pictures or sound
  double soundUpTo_ = 0;  // end of the sound decoded so far
  std::optional<Info> info_;
  std::string failure_;
  bool failed_ = false;
  bool ended_ = false;
  std::uint64_t generation_ = 0;      // of the last seek asked for
  std::uint64_t doneGeneration_ = 0;  // of the last seek done
  double seekTo_ = 0;
  double lastPictureEnd_ = 0;
  std::size_t frameCap_ = kMaxFrames;
  std::deque<Picture> pictures_;
  std::deque<Sound> sounds_;
  std::size_t soundFrames_ = 0;  // frames in sounds_ not yet written
  std::vector<std::shared_ptr<BitmapData>> spare_;
  double scaleX_ = 1, scaleY_ = 1;  // of the pictures made
  AvMedia::Work work_;

  std::thread thread_;
};

}  // namespace runtime
