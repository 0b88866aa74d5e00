/*
 * Runs one decoding thread per stream between two sides that share everything under a single mutex
 * and condition variable. The owner appends bytes and takes due pictures and sound; the thread in
 * run() pulls the bytes through readBytes() and seekBytes(), lets AvMedia decode them, and gets
 * the results back through picture() and sound(), which queue them. A seek is a bumped generation_
 * that the thread later copies to doneGeneration_; while the two differ, decoded output is stale
 * and is dropped. Full queues or missing bytes put the thread to sleep until the owner makes a
 * change. AvMedia is called without the mutex held, because its callbacks lock it themselves.
 */
#include "runtime/video/decoder/DecodeWorker.hpp"

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
}

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "runtime/sound/PcmOutput.hpp"

namespace runtime {
namespace {
// Seconds. A picture at 0.50005 counts as due at playhead 0.5, so rounding in timestamps does not
// hold it back for a tick.
constexpr double kSameTime = 1e-4;
// Decoded pictures waiting take at most about this many bytes.
constexpr std::size_t kQueueBytes = 48u << 20;
}  // namespace

DecodeWorker::DecodeWorker(std::size_t maxBytes, int audioRate, bool growing)
    : maxBytes_(maxBytes), audioRate_(std::max(0, audioRate)), growing_(growing) {
  // Started in the body, once the member initializers have run, since run() uses the members at
  // once.
  thread_ = std::thread([this] { run(); });
}

DecodeWorker::~DecodeWorker() {
  stop();
  if (thread_.joinable()) thread_.join();
}

// False means the stream has failed. Bytes that come after finish() or stop() are ignored without
// being an error.
bool DecodeWorker::append(std::span<const std::uint8_t> bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (complete_ || stopped_) return !failed_;
  // Compared by subtraction, which cannot wrap because bytes_ never grows past maxBytes_. With a
  // cap of 100 and 90 held, 11 more fail and none of the 11 is stored.
  if (bytes.size() > maxBytes_ - bytes_.size()) {
    // Lets a reader asleep in readBytes() wake and meet the end of the bytes instead of waiting
    // for more.
    complete_ = true;
    waitingForBytes_ = false;
    if (!failed_) {
      failed_ = true;
      failure_ = "stream larger than " + std::to_string(maxBytes_) + " bytes";
    }
    changed_.notify_all();
    return false;
  }
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  // Cleared here, not when the worker wakes: until then it counts as busy, not as waiting.
  waitingForBytes_ = false;
  changed_.notify_all();
  return true;
}

void DecodeWorker::finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  complete_ = true;
  waitingForBytes_ = false;
  changed_.notify_all();
}

void DecodeWorker::seek(double seconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Only the request is noted here; run() carries it out. Seeks that follow each other before it
  // gets there collapse into the last one.
  seekTo_ = std::max(0.0, seconds);
  ++generation_;
  // What was decoded before is never shown: it must not hold the room the worker waits for.
  while (!pictures_.empty()) {
    spare(std::move(pictures_.front().bitmap));
    pictures_.pop_front();
  }
  while (!sounds_.empty()) dropSound();
  blocked_ = false;
  changed_.notify_all();
}

void DecodeWorker::stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  // The same news for the places that look without the mutex: interrupted(), and run() after a
  // failed open.
  stopping_ = true;
  changed_.notify_all();
}

std::optional<DecodeWorker::Info> DecodeWorker::info() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return info_;
}

std::string DecodeWorker::takeFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Handed out once. failed_ stays set, so a later failure adds no second reason.
  return std::exchange(failure_, {});
}

bool DecodeWorker::ended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // An end reached before a seek still pending does not count.
  return ended_ && generation_ == doneGeneration_;
}

double DecodeWorker::lastPictureEnd() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastPictureEnd_;
}

std::size_t DecodeWorker::bytesIn() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return bytes_.size();
}

bool DecodeWorker::bytesComplete() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return complete_;
}

bool DecodeWorker::starved() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Pictures still queued can be played while the bytes are short, so it takes both to call for
  // buffering.
  return waitingForBytes_ && pictures_.empty();
}

void DecodeWorker::fail(const std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!failed_) {
    failed_ = true;
    failure_ = why;
  }
  // Set even when an earlier reason is kept: it sends run() to sleep instead of stepping the
  // broken stream again.
  ended_ = true;
  changed_.notify_all();
}

void DecodeWorker::run() {
  AvMedia media(work_);
  const AvMedia::Io io{this, &DecodeWorker::readBytes, &DecodeWorker::seekBytes,
                       &DecodeWorker::interrupted};
  const std::string why = media.open(io, audioRate_, growing_);
  if (!why.empty()) {
    // A stop makes the open fail too, through readBytes() and interrupted(); that is no fault of
    // the stream.
    if (!stopping_) fail(why);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    info_ = media.info();
    const std::size_t pictureBytes =
        static_cast<std::size_t>(info_->width) * static_cast<std::size_t>(info_->height) * 4;
    // Counted at the video's full size. 1920x1080 takes 8,294,400 bytes, so 6 fit, if kMaxFrames
    // allows; 4096x4096 gives 0, raised to 2.
    frameCap_ = std::clamp<std::size_t>(kQueueBytes / pictureBytes, 2, kMaxFrames);
    changed_.notify_all();
  }
  for (;;) {
    std::uint64_t seekGeneration = 0;
    double seekTo = 0;
    {
      // With the pictures waiting, the decoder still reads on for sound while it may.
      const bool readAhead = media.canReadAhead() && audioRate_ > 0 && media.info().sound;
      const auto maxSound = static_cast<std::size_t>(kMaxAudioSeconds * audioRate_);
      std::unique_lock<std::mutex> lock(mutex_);
      // After the end or a failure the thread sleeps here rather than leaving, so a later seek can
      // still start it again.
      waitBlocked(lock, [&] {
        return stopped_ || generation_ != doneGeneration_ ||
               (!ended_ &&
                (pictures_.size() < frameCap_ || (readAhead && soundFrames_ < maxSound)));
      });
      if (stopped_) return;
      if (generation_ != doneGeneration_) {
        seekGeneration = generation_;
        seekTo = seekTo_;
      }
    }
    if (seekGeneration != 0) {
      // Outside the mutex, as the demuxer may call readBytes() and seekBytes() from within.
      media.seek(seekTo);
      std::lock_guard<std::mutex> lock(mutex_);
      // The generation read before the seek, not the present one: if another seek came meanwhile
      // the two still differ, and the loop goes round for it.
      doneGeneration_ = seekGeneration;
      ended_ = false;
      lastPictureEnd_ = seekTo;
      // sound() only ever raises this, so without the reset a seek backwards would leave settled()
      // believing the sound is already there.
      soundUpTo_ = seekTo;
      changed_.notify_all();
      continue;
    }
    std::string damage;
    const AvMedia::Step step = media.step(*this, &damage);
    // STOPPED comes from picture() or sound() refusing after a stop or seek; the top of the loop
    // finds out which.
    if (step == AvMedia::Step::MORE || step == AvMedia::Step::STOPPED) continue;
    if (step == AvMedia::Step::DAMAGED) {
      fail(damage);
    } else if (media.pictures() == 0) {
      fail("no picture in the stream could be decoded");
    } else if (const std::string cut = truncation(media.info()); !cut.empty()) {
      fail(cut);
    } else {
      std::lock_guard<std::mutex> lock(mutex_);
      // If a seek slipped in after the step, this does no harm: ended() compares generations, and
      // carrying out the seek clears it.
      ended_ = true;
      changed_.notify_all();
    }
  }
}

std::string DecodeWorker::truncation(const Info& info) const {
  // Bytes cut short read as an early end to the demuxer: the pictures stop before the length
  // the stream gives itself.
  const double end = [&] {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastPictureEnd_;
  }();
  if (!info.pictureLength) return {};
  const double missing = *info.pictureLength - end;
  // Small shortfalls are normal. At 30 pictures a second the limit is 0.25 s, so a 10 s stream
  // ending at 9.8 passes and one ending at 9.6 fails; at 5 a second the limit is 0.6 s.
  if (missing <= std::max(0.25, 3 * info.frameSeconds)) return {};
  char text[96];
  std::snprintf(text, sizeof text, "truncated data: the pictures end at %.2f s of %.2f s", end,
                *info.pictureLength);
  return text;
}

void DecodeWorker::setPictureScale(double sx, double sy) {
  std::lock_guard<std::mutex> lock(mutex_);
  scaleX_ = sx;
  scaleY_ = sy;
}

// Each side is scaled alone and kept between 1 and the video's own. For 640 wide, scale 0.5 gives
// 320, 2 gives 640 and 0 gives 1; a scale that is not finite gives 640. Before the header is read
// the answer is 1 by 1.
std::pair<int, int> DecodeWorker::pictureSize() {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto side = [](double scale, int own) {
    const double made = std::round(scale * own);
    return std::isfinite(made) ? static_cast<int>(std::clamp(made, 1.0, double(own))) : own;
  };
  const int w = info_ ? info_->width : 1, h = info_ ? info_->height : 1;
  return {side(scaleX_, w), side(scaleY_, h)};
}

std::shared_ptr<BitmapData> DecodeWorker::pictureBuffer(int width, int height) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a bitmap nobody else holds (shown, drawn, kept by a caller) is written into again;
    // the spare list itself is the only place it could be copied from.
    for (auto it = spare_.begin(); it != spare_.end(); ++it) {
      // A count of 1 means the list's own pointer is the last one. Bitmaps still held elsewhere
      // stay listed and are tried again next time.
      if (it->use_count() != 1 || (*it)->width() != width || (*it)->height() != height) continue;
      std::shared_ptr<BitmapData> bitmap = std::move(*it);
      spare_.erase(it);
      return bitmap;
    }
    // Of another size: not needed again.
    std::erase_if(spare_, [&](const std::shared_ptr<BitmapData>& b) {
      return b->width() != width || b->height() != height;
    });
  }
  // Made after the lock is released, so the owner's thread is not held up by the allocation.
  return BitmapData::create(width, height, false, 0xFF000000);
}

// Blocks the decoder while the queue is full, which is what bounds memory. False makes AvMedia
// stop the current step.
bool DecodeWorker::picture(double pts, double seconds, std::shared_ptr<BitmapData>&& bitmap) {
  std::unique_lock<std::mutex> lock(mutex_);
  waitBlocked(lock, [&] {
    return stopped_ || generation_ != doneGeneration_ || pictures_.size() < frameCap_;
  });
  if (stopped_ || generation_ != doneGeneration_) {
    spare(std::move(bitmap));
    return false;
  }
  pictures_.push_back({pts, doneGeneration_, std::move(bitmap)});
  lastPictureEnd_ = pts + seconds;
  changed_.notify_all();
  return true;
}

// Needs the mutex held. Takes bitmaps that may still be in use, as pictureBuffer() checks that
// before reuse.
void DecodeWorker::spare(std::shared_ptr<BitmapData>&& bitmap) {
  if (bitmap && spare_.size() < frameCap_ + 2) spare_.push_back(std::move(bitmap));
  // With the list full nothing was moved, and the caller's own pointer would otherwise keep the
  // bitmap alive.
  bitmap.reset();
}

// Sleeps until ready() holds, with blocked_ telling settled() that the worker can do no more by
// itself. It is set and announced again on each round, since popDue() and others clear it when
// they make room.
template <class Ready>
void DecodeWorker::waitBlocked(std::unique_lock<std::mutex>& lock, Ready ready) {
  while (!ready()) {
    blocked_ = true;
    changed_.notify_all();
    changed_.wait(lock);
  }
  blocked_ = false;
}

bool DecodeWorker::roomForPicture() {
  std::lock_guard<std::mutex> lock(mutex_);
  return pictures_.size() < frameCap_;
}

bool DecodeWorker::sound(double pts, std::vector<std::int16_t>&& samples) {
  // Without an output rate the samples are dropped, and true lets the pictures go on.
  if (audioRate_ <= 0) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  const auto maxFrames = static_cast<std::size_t>(kMaxAudioSeconds * audioRate_);
  // Sound waits while pictures wait too; with none waiting the decoder must reach the next
  // picture, so the oldest sound gives way instead.
  waitBlocked(lock, [&] {
    return stopped_ || generation_ != doneGeneration_ || soundFrames_ < maxFrames ||
           pictures_.empty();
  });
  if (stopped_ || generation_ != doneGeneration_) return false;
  while (soundFrames_ >= maxFrames && !sounds_.empty()) dropSound();
  soundFrames_ += samples.size() / 2;
  // Samples are interleaved stereo, two to a frame: 2048 samples at 1.0 s and 48000 Hz reach
  // 1.0213 s.
  soundUpTo_ = std::max(soundUpTo_, pts + static_cast<double>(samples.size() / 2) / audioRate_);
  sounds_.push_back({pts, doneGeneration_, std::move(samples), 0});
  changed_.notify_all();
  return true;
}

void DecodeWorker::dropSound() {
  const Sound& s = sounds_.front();
  // writeSound() has already taken the used part off the count, so only the rest is subtracted.
  // `used` counts samples, not frames.
  soundFrames_ -= (s.samples.size() - s.used) / 2;
  sounds_.pop_front();
}

// Whether waiting longer could still change what is due at the playhead. Needs the mutex held.
bool DecodeWorker::settled(double playhead) const {
  if (failed_ || stopped_ || waitingForBytes_) return true;
  // Must come before the ended_ test, which may still speak of the time before the seek.
  if (generation_ != doneGeneration_) return false;
  if (ended_) return true;
  if (!info_) return false;
  // A picture later than the playhead shows that the one due now has already been decoded.
  const bool picture = std::any_of(pictures_.begin(), pictures_.end(), [&](const Picture& p) {
    return p.generation == generation_ && p.pts > playhead + kSameTime;
  });
  // The sound as far as the playhead too, so a stepped run hears the same each time.
  const bool sound = audioRate_ <= 0 || !info_->sound || soundUpTo_ >= playhead;
  return (picture && sound) || blocked_;
}

bool DecodeWorker::takeDue(double playhead, std::shared_ptr<BitmapData>& picture,
                           const std::chrono::steady_clock::time_point* deadline, bool* late) {
  std::unique_lock<std::mutex> lock(mutex_);
  bool taken = popDue(playhead, picture);
  if (late) *late = false;
  if (!deadline) return taken;
  // Pictures due are taken while waiting, so a worker held up by a full queue goes on.
  while (!settled(playhead)) {
    if (changed_.wait_until(lock, *deadline) == std::cv_status::timeout) {
      // popDue() stands left of the || so that it runs even when a picture was taken before.
      taken = popDue(playhead, picture) || taken;
      if (late) *late = !settled(playhead);
      break;
    }
    taken = popDue(playhead, picture) || taken;
  }
  return taken;
}

// Takes every due picture and keeps the last. With pictures at 0.00, 0.04 and 0.08 and the
// playhead at 0.05, the caller ends up with 0.04 and 0.08 stays queued. `picture` is untouched
// when none is due.
bool DecodeWorker::popDue(double playhead, std::shared_ptr<BitmapData>& picture) {
  bool taken = false;
  bool popped = false;
  while (!pictures_.empty()) {
    Picture& p = pictures_.front();
    if (p.generation == generation_ && p.pts > playhead + kSameTime) break;
    if (p.generation == generation_) {
      // The swap leaves the picture shown until now in `p`, from where it goes to the spare list.
      std::swap(picture, p.bitmap);
      taken = true;
    }
    spare(std::move(p.bitmap));
    pictures_.pop_front();
    popped = true;
    blocked_ = false;  // the worker may go on: it says so again if not
  }
  // Any room made wakes a worker waiting for it, also when only stale pictures went.
  if (popped) changed_.notify_all();
  return taken;
}

// Writes queued sound from stream time `from` towards `until` and returns the time reached, which
// the caller passes back as the next `from`. It stops early when the output takes less than
// offered.
double DecodeWorker::writeSound(double from, double until, PcmOutput& out) {
  static constexpr std::array<std::int16_t, 512> kSilence{};
  std::lock_guard<std::mutex> lock(mutex_);
  if (audioRate_ <= 0) return from;
  const double rate = audioRate_;
  double cursor = from;
  while (!sounds_.empty() && cursor < until) {
    Sound& s = sounds_.front();
    const std::size_t frames = s.samples.size() / 2;
    if (s.generation != generation_ || s.pts + static_cast<double>(frames) / rate <= cursor) {
      dropSound();  // of before a seek, or already behind the playhead
      continue;
    }
    double start = s.pts + static_cast<double>(s.used / 2) / rate;
    if (start < cursor) {
      // The part before the cursor is passed over: 0.01 s at 48000 Hz is 480 frames, or 960
      // samples. The minimum keeps `used` within the batch.
      const auto skip = std::min(frames - s.used / 2,
                                 static_cast<std::size_t>(std::lround((cursor - start) * rate)));
      s.used += skip * 2;
      soundFrames_ -= skip;
      start = cursor;
    }
    if (start >= until) break;
    // A difference of up to one frame is taken as rounding and gets no silence.
    if (start > cursor + 1 / rate) {
      // A gap (the stream's own, or the sound written ahead before a pause): silence keeps the
      // sound in step with the picture.
      auto gap = static_cast<std::size_t>(std::lround((start - cursor) * rate));
      while (gap > 0) {
        // At most 256 frames at a time, so a gap of 600 goes out as 256, 256 and 88.
        const std::size_t n = std::min(gap, kSilence.size() / 2);
        const std::size_t took = out.write(std::span(kSilence.data(), n * 2));
        cursor += static_cast<double>(took) / rate;
        gap -= took;
        if (took < n) return cursor;
      }
      cursor = start;
    }
    const std::size_t left = frames - s.used / 2;
    // Frames up to `until`: from 2.00 to 2.10 at 48000 Hz that is 4800. The rest of the batch
    // stays queued for the next call.
    const auto wanted = static_cast<std::size_t>(std::max(0L, std::lround((until - start) * rate)));
    const std::size_t n = std::min(left, wanted);
    if (n == 0) break;
    const std::size_t took = out.write(std::span(s.samples.data() + s.used, n * 2));
    s.used += took * 2;
    soundFrames_ -= took;
    cursor = start + static_cast<double>(took) / rate;
    if (s.used >= s.samples.size()) sounds_.pop_front();
    if (took < n) break;
  }
  if (cursor != from) blocked_ = false;
  changed_.notify_all();
  return cursor;
}

// The demuxer's read, on the worker's thread. It sleeps until there are bytes at readAt_, the
// stream is complete or a stop comes, and may return fewer bytes than asked.
int DecodeWorker::readBytes(void* opaque, std::uint8_t* buffer, int size) {
  auto* self = static_cast<DecodeWorker*>(opaque);
  std::unique_lock<std::mutex> lock(self->mutex_);
  while (!self->stopped_ && !self->complete_ && self->readAt_ >= self->bytes_.size()) {
    self->waitingForBytes_ = true;
    self->changed_.notify_all();
    self->changed_.wait(lock);
  }
  self->waitingForBytes_ = false;
  // Distinct from the end of the data, so a stop is not taken for a stream that ended.
  if (self->stopped_) return AVERROR_EXIT;
  if (size <= 0 || self->readAt_ >= self->bytes_.size()) return AVERROR_EOF;
  const std::size_t n =
      std::min(static_cast<std::size_t>(size), self->bytes_.size() - self->readAt_);
  // Copied under the mutex, since append() may move the storage of bytes_.
  std::memcpy(buffer, self->bytes_.data() + self->readAt_, n);
  self->readAt_ += n;
  return static_cast<int>(n);
}

std::int64_t DecodeWorker::seekBytes(void* opaque, std::int64_t offset, int whence) {
  auto* self = static_cast<DecodeWorker*>(opaque);
  std::lock_guard<std::mutex> lock(self->mutex_);
  const auto size = static_cast<std::int64_t>(self->bytes_.size());
  // A question for the total size, not a move; there is no answer while bytes may still come.
  if ((whence & AVSEEK_SIZE) != 0) return self->complete_ ? size : -1;
  const auto cap = static_cast<std::int64_t>(self->maxBytes_);
  // Bounding the offset first keeps the sum below from overflowing.
  if (offset > cap || offset < -cap) return -1;
  std::int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      break;
    case SEEK_CUR:
      base = static_cast<std::int64_t>(self->readAt_);
      break;
    case SEEK_END:
      if (!self->complete_) return -1;
      base = size;
      break;
    default:
      return -1;
  }
  const std::int64_t target = base + offset;
  // While the stream grows, a target past the bytes held is allowed and the next read waits for
  // it. With 1000 bytes held, 5000 is then accepted, if under the cap; once complete, 1000 is the
  // furthest and reads as the end.
  if (target < 0 || target > cap || (self->complete_ && target > size)) return -1;
  self->readAt_ = static_cast<std::size_t>(target);
  return target;
}

int DecodeWorker::interrupted(void* opaque) {
  // Takes no mutex, so the libraries can ask at any moment; 1 makes them give up a blocking
  // operation.
  return static_cast<DecodeWorker*>(opaque)->stopping_ ? 1 : 0;
}

}  // namespace runtime
