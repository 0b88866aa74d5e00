#include "runtime/video/decoder/AvVideoDecoder.hpp"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "runtime/net/URLLoaderDataFormat.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "runtime/video/decoder/DecodeWorker.hpp"

namespace runtime {

namespace {
// The libraries' own log goes nowhere: what matters is traced by the decoder, once.
void quietLibraries() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}
}  // namespace

struct AvVideoDecoder::State {
  std::unique_ptr<DecodeWorker> worker;
  std::unique_ptr<URLLoader> loader;
  bool loaderDone = false;  // released at the next poll, outside the loader's own events
  std::string what;         // the stream as traces name it
  bool bytesSource = false;
  double bufferSeconds = 0;
  std::vector<std::string> news;

  std::optional<DecodeWorker::Info> info;
  bool broken = false;  // failed: no more news, no playback
  std::optional<double> length;
  bool playing = true;
  bool running = false;
  double playhead = 0;
  double base = 0;  // the playhead when the clock last started
  double anchorMs = 0;
  bool lateTraced = false;

  std::shared_ptr<BitmapData> picture;         // the worker's bitmap of the picture shown
  std::pair<double, double> drawnScale{1, 1};  // told by the Video

  std::shared_ptr<PcmOutput> pcm;
  std::uint64_t pcmDevice = 0;
  int pcmRate = 0;
  double soundCursor = 0;
  SoundTransform transform;

  double bytesLoaded = 0;  // of an address (appended bytes are counted by the worker)
  double bytesTotal = 0;
};

void AvVideoDecoder::install() {
  quietLibraries();
  NetStream::setDecoderFactory([] { return std::make_unique<AvVideoDecoder>(); });
}

AvVideoDecoder::AvVideoDecoder() : state_(std::make_unique<State>()) { quietLibraries(); }

AvVideoDecoder::~AvVideoDecoder() { close(); }

bool AvVideoDecoder::open(const std::optional<std::string>& address, double bufferSeconds) {
  close();
  State& s = *state_;
  s.bufferSeconds = std::max(0.0, bufferSeconds);
  s.bytesSource = !address;
  s.what = address ? Network::addressForLog(*address) : std::string("appended bytes");
  startWorker();
  if (address) load(*address);
  return true;
}

void AvVideoDecoder::startWorker() {
  State& s = *state_;
  const SoundTransform transform = s.transform;
  const bool bytesSource = s.bytesSource;
  const double bufferSeconds = s.bufferSeconds;
  const auto drawnScale = s.drawnScale;
  std::string what = std::move(s.what);
  s.worker.reset();  // stops and joins the old one first
  s = State{};
  s.transform = transform;
  s.drawnScale = drawnScale;
  s.bytesSource = bytesSource;
  s.bufferSeconds = bufferSeconds;
  s.what = std::move(what);
  s.pcm = SoundMixer::device().openPcm();
  s.pcmDevice = SoundMixer::deviceGeneration();
  s.pcmRate = s.pcm ? s.pcm->rate() : 0;
  s.worker = std::make_unique<DecodeWorker>(Network::maxReplyBytes(), s.pcmRate, s.bytesSource);
  s.worker->setPictureScale(s.drawnScale.first, s.drawnScale.second);
}

void AvVideoDecoder::load(const std::string& address) {
  State& s = *state_;
  s.loader = std::make_unique<URLLoader>();
  s.loader->dataFormat = URLLoaderDataFormat::BINARY;
  s.loader->addEventListener(ProgressEvent::PROGRESS, [this](Event& e) {
    auto& p = static_cast<ProgressEvent&>(e);
    state_->bytesLoaded = p.bytesLoaded;
    state_->bytesTotal = p.bytesTotal;
  });
  s.loader->addEventListener(Event::COMPLETE, [this](Event&) {
    State& st = *state_;
    const auto bytes = st.loader->bytes();
    st.bytesLoaded = st.bytesTotal = static_cast<double>(bytes.size());
    // Past the cap the worker fails, and the stream reports it.
    (void)st.worker->append(bytes);
    st.worker->finish();
    st.loaderDone = true;
  });
  auto refused = [this](Event& e) {
    const auto& error = static_cast<ErrorEvent&>(e);
    state_->loaderDone = true;
    state_->worker->stop();
    // Too large is there but unplayable; anything else means there is nothing to play.
    failed(error.errorID == URLLoader::ERROR_REPLY_TOO_LARGE ? NetStream::PLAY_FAILED
                                                             : NetStream::STREAM_NOT_FOUND,
           error.text);
  };
  s.loader->addEventListener(ErrorEvent::IO_ERROR, refused);
  s.loader->addEventListener(ErrorEvent::SECURITY_ERROR, refused);
  s.loader->load(URLRequest(address));
}

void AvVideoDecoder::failed(const char* code, const std::string& why) {
  State& s = *state_;
  if (s.broken) return;
  s.broken = true;
  s.running = false;
  trace("NetStream: cannot play " + s.what + ": " + why);
  s.news.emplace_back(code);
}

void AvVideoDecoder::resetBytes() {
  if (!state_->worker || !state_->bytesSource) return;
  startWorker();
}

void AvVideoDecoder::appendBytes(std::span<const std::uint8_t> bytes) {
  State& s = *state_;
  if (!s.worker || !s.bytesSource) return;
  // Past the cap the worker fails, and the stream reports it.
  (void)s.worker->append(bytes);
}

void AvVideoDecoder::endBytes() {
  State& s = *state_;
  if (!s.worker || !s.bytesSource) return;
  s.worker->finish();
  s.bytesTotal = static_cast<double>(s.worker->bytesIn());
}

void AvVideoDecoder::moveOn(double nowMs) {
  State& s = *state_;
  if (s.running) s.playhead = s.base + (nowMs - s.anchorMs) / 1000;
  if (s.length && s.playhead > *s.length) s.playhead = *s.length;
}

bool AvVideoDecoder::buffered() const {
  const State& s = *state_;
  if (s.worker->bytesComplete()) return true;
  if (s.info && s.info->bitRate > 0) {
    const double inSeconds = static_cast<double>(s.worker->bytesIn()) * 8 / s.info->bitRate;
    return inSeconds - s.playhead >= s.bufferSeconds;
  }
  return false;
}

void AvVideoDecoder::run(double nowMs) {
  State& s = *state_;
  bool go = s.playing && s.info && !s.broken;
  if (go && s.running) go = !s.worker->starved();  // out of bytes: buffering again
  if (go && !s.running) go = buffered();
  if (go == s.running) return;
  s.running = go;
  s.base = s.playhead;
  s.anchorMs = nowMs;
  if (!go && s.pcm) s.pcm->clear();
  s.soundCursor = std::min(s.soundCursor, s.playhead);
}

std::vector<std::string> AvVideoDecoder::poll() {
  State& s = *state_;
  if (s.loaderDone) {
    s.loader.reset();
    s.loaderDone = false;
  }
  if (!s.worker) return std::exchange(s.news, {});
  Clock& clock = programClock();
  const double now = clock.nowMs();
  const bool stepped = clock.stepped();
  moveOn(now);
  const bool shown = takePicture(stepped);
  if (!s.info && !s.broken) {
    s.info = s.worker->info();
    if (s.info) {
      if (s.info->length) s.length = s.info->length;
      if (!s.info->sound) s.pcm.reset();
      s.news.emplace_back(NetStream::PLAY_START);
    }
  }
  const std::string failure = s.worker->takeFailure();
  if (!failure.empty()) failed(NetStream::PLAY_FAILED, failure);
  if (s.info && !s.length && s.worker->ended()) {
    // No length in the container: the end of the pictures is the length, and the playhead
    // (which may have been sent past it) stays within it.
    s.length = s.worker->lastPictureEnd();
    moveOn(now);
  }
  if (shown && s.info) show();
  run(now);
  feedSound(stepped);
  return std::exchange(s.news, {});
}

bool AvVideoDecoder::takePicture(bool stepped) {
  State& s = *state_;
  if (!stepped || s.broken) return s.worker->takeDue(s.playhead, s.picture);
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(kSteppedWaitMs));
  bool late = false;
  const bool taken = s.worker->takeDue(s.playhead, s.picture, &deadline, &late);
  if (late && !s.lateTraced) {
    s.lateTraced = true;
    trace("NetStream: the decoder of " + s.what + " is late; going on without waiting");
  }
  return taken;
}

void AvVideoDecoder::show() {
  // The worker wrote the pixels; they are new to whoever draws them, and opaque still.
  if (State& s = *state_; s.picture) s.picture->markDirty(true);
}

void AvVideoDecoder::feedSound(bool stepped) {
  State& s = *state_;
  if (!s.pcm) return;
  if (s.pcmDevice != SoundMixer::deviceGeneration()) {
    // Another output: the sound goes on there, when it takes the same rate.
    s.pcmDevice = SoundMixer::deviceGeneration();
    s.pcm = SoundMixer::device().openPcm();
    if (s.pcm && s.pcm->rate() != s.pcmRate) s.pcm.reset();
    if (!s.pcm) return;
  }
  const SoundTransform& master = SoundMixer::soundTransform();
  s.pcm->setGains(s.transform.leftGain() * master.leftGain(),
                  s.transform.rightGain() * master.rightGain());
  if (!s.running) return;
  // On a real clock sound that comes too late for its time is skipped, to stay in step; a
  // stepped run hears all of it, as the worker is not waited for on its account.
  if (!stepped) s.soundCursor = std::max(s.soundCursor, s.playhead);
  const double until = s.playhead + (stepped ? 0 : kSoundLeadSeconds);
  s.soundCursor = s.worker->writeSound(s.soundCursor, until, *s.pcm);
}

void AvVideoDecoder::pause() {
  State& s = *state_;
  if (!s.worker) return;
  Clock& clock = programClock();
  const double now = clock.nowMs();
  moveOn(now);
  // The picture stays the one due where the playhead stopped, though no poll may come before
  // the resume.
  if (s.info && takePicture(clock.stepped())) show();
  s.playing = false;
  run(now);
}

void AvVideoDecoder::resume() {
  State& s = *state_;
  if (!s.worker) return;
  s.playing = true;
  run(programClock().nowMs());
}

void AvVideoDecoder::seek(double seconds) {
  State& s = *state_;
  if (!s.worker) return;
  double to = std::max(0.0, seconds);
  if (s.length) to = std::min(to, *s.length);
  s.playhead = s.base = s.soundCursor = to;
  s.anchorMs = programClock().nowMs();
  if (s.pcm) s.pcm->clear();
  s.worker->seek(to);
}

void AvVideoDecoder::close() {
  State& s = *state_;
  s.loader.reset();
  s.worker.reset();
  s.pcm.reset();
  s.running = false;
}

double AvVideoDecoder::time() const { return state_->playhead; }
std::optional<double> AvVideoDecoder::length() const { return state_->length; }
std::shared_ptr<BitmapData> AvVideoDecoder::frame() const { return state_->picture; }

std::pair<int, int> AvVideoDecoder::videoSize() const {
  const State& s = *state_;
  return s.info ? std::pair(s.info->width, s.info->height) : std::pair(0, 0);
}

void AvVideoDecoder::setDrawnScale(double sx, double sy) {
  State& s = *state_;
  const std::pair scale(sx, sy);
  if (scale == s.drawnScale) return;
  s.drawnScale = scale;
  if (!s.worker) return;
  const auto before = s.worker->pictureSize();
  s.worker->setPictureScale(sx, sy);
  // Which queued pictures were made at the old size depends on the worker's timing; on a stepped
  // clock they are made again from the playhead, so a headless run draws the same pixels each time.
  if (programClock().stepped() && s.worker->pictureSize() != before) seek(s.playhead);
}
double AvVideoDecoder::bytesLoaded() const {
  const State& s = *state_;
  return s.bytesSource && s.worker ? static_cast<double>(s.worker->bytesIn()) : s.bytesLoaded;
}
double AvVideoDecoder::bytesTotal() const { return state_->bytesTotal; }

AvVideoDecoder::Stats AvVideoDecoder::stats() const {
  if (!state_->worker) return {};
  const AvMedia::Work& w = state_->worker->work();
  return {static_cast<long>(w.pictures.load()), static_cast<double>(w.nanoseconds.load()) / 1e6};
}

void AvVideoDecoder::setSoundTransform(const SoundTransform& transform) {
  state_->transform = transform;
}

}  // namespace runtime
