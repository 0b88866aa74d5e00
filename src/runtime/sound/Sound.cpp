/*
 * Takes in compressed sound data and starts channels that play it through the mixer. The library,
 * file, memory and URL routes all meet in loadCompressedData(), which keeps the compressed bytes.
 * Device buffers are made from those bytes on demand and remembered with the device generation, so
 * a change of device leads to new ones. A play() during a download queues its channel in waiting_;
 * onLoaded() starts the queue, while failure or close() stops it.
 */
#include "runtime/sound/Sound.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "runtime/net/URLLoader.hpp"
#include "runtime/sound/SoundDevice.hpp"
#include "runtime/sound/SoundMixer.hpp"

namespace runtime {

Sound::Sound() = default;

Sound::~Sound() {
  alive_.reset();
  // Without the sound no data can reach these channels, so they are stopped rather than left
  // waiting.
  for (auto& c : waiting_) c->stop();
}

std::shared_ptr<Sound> Sound::fromLibrary(const std::string& name) {
  SoundLibrary::Bytes bytes = SoundLibrary::read(name);
  if (!bytes) return nullptr;
  auto sound = std::make_shared<Sound>();
  if (!sound->loadCompressedData(std::move(bytes))) return nullptr;
  // Set after loading, because loadCompressedData() clears file_.
  if (auto file = SoundLibrary::file(name)) sound->file_ = std::move(*file);
  // The result is ignored on purpose of the fallback: a long WAV refuses the stream and is decoded
  // whole.
  if (sound->length() >= SoundLibrary::streamFromMs()) sound->setStream(true);
  return sound;
}

std::shared_ptr<Sound> Sound::fromFile(const std::filesystem::path& file, bool stream) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>((std::istreambuf_iterator<char>(in)),
                                                           std::istreambuf_iterator<char>());
  if (in.bad()) return nullptr;
  auto sound = std::make_shared<Sound>();
  if (!sound->loadCompressedData(std::move(bytes))) return nullptr;
  sound->file_ = file;
  if (stream) sound->setStream(true);
  return sound;
}

std::shared_ptr<Sound> Sound::fromBytes(std::vector<std::uint8_t> bytes) {
  auto sound = std::make_shared<Sound>();
  if (!sound->loadCompressedData(
          std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))))
    return nullptr;
  return sound;
}

std::shared_ptr<Sound> Sound::fromURL(const URLRequest& request) {
  auto sound = std::make_shared<Sound>();
  sound->load(request);
  return sound;
}

// Nothing is changed until the data is accepted, so after a false return the sound still holds
// what it had.
bool Sound::loadCompressedData(SoundLibrary::Bytes bytes) {
  if (!bytes || bytes->empty()) return false;
  std::optional<SoundInfo> info = SoundFormat::probe(*bytes);
  std::shared_ptr<SoundBuffer> prepared;
  if (!info) {
    // Headers we do not read may still be something the device decodes.
    prepared = SoundMixer::device().prepare(*bytes, 0);
    if (!prepared) return false;
  }
  // Everything derived from the old data is replaced or dropped together here, or a channel could
  // play the earlier sound under the new length.
  bytes_ = std::move(bytes);
  info_ = std::move(info);
  buffer_ = std::move(prepared);
  bufferGeneration_ = buffer_ ? SoundMixer::deviceGeneration() : 0;
  file_.clear();
  streamBuffer_.reset();
  streamGeneration_ = 0;
  // setStream(true) is accepted while there is no data to judge by; the wish is withdrawn here if
  // the format turns out unsuitable.
  if (!streamable()) stream_ = false;
  bytesLoaded_ = bytesTotal_ = static_cast<double>(bytes_->size());
  return true;
}

bool Sound::streamable() const {
  // WAV is decoded whole: it is samples already, and the stream cannot seek in it everywhere.
  return info_ && (info_->format == "ogg" || info_->format == "mp3");
}

bool Sound::setStream(bool stream) {
  if (stream && bytes_ && !streamable()) {
    stream_ = false;
    return false;
  }
  stream_ = stream;
  return true;
}

// The length from the headers wins; the device's figure serves only for data whose headers were
// not recognised.
double Sound::length() const {
  if (info_) return info_->lengthMs;
  return buffer_ ? buffer_->lengthMs : 0;
}

bool Sound::isBuffering() const { return loader_ && loader_->loading(); }

std::shared_ptr<SoundBuffer> Sound::buffer() {
  if (!bytes_) return nullptr;
  // A failed preparation leaves buffer_ null, so the next call tries again, unlike in
  // streamBuffer().
  if (!buffer_ || bufferGeneration_ != SoundMixer::deviceGeneration()) {
    // A length of 0 means unknown: the SDL device then measures the decoded data, while the null
    // device returns no buffer.
    buffer_ = SoundMixer::device().prepare(*bytes_, info_ ? info_->lengthMs : 0);
    bufferGeneration_ = SoundMixer::deviceGeneration();
  }
  return buffer_;
}

std::shared_ptr<SoundBuffer> Sound::streamBuffer() {
  if (!bytes_ || !stream_) return nullptr;
  // Prepared once per device, also when it failed: a fallback voice is the answer then.
  if (streamGeneration_ != SoundMixer::deviceGeneration()) {
    streamBuffer_ = SoundMixer::device().prepareStream(file_, bytes_, info_ ? info_->lengthMs : 0);
    streamGeneration_ = SoundMixer::deviceGeneration();
  }
  return streamBuffer_;
}

bool Sound::begin(const std::shared_ptr<SoundChannel>& channel) {
  // Kept apart because each attempt overwrites startMs_, and the second must clamp the original
  // request against its own buffer's length.
  const double requested = channel->startMs_;
  auto startOn = [&](const std::shared_ptr<SoundBuffer>& buf) {
    if (!buf) return false;
    // For a sound of 3000 ms, a request of 1000 leaves a span of 2000, and one of 5000 becomes
    // 3000 with a span of 0.
    channel->startMs_ = channel->finalPosition_ = std::min(requested, buf->lengthMs);
    channel->spanMs_ = buf->lengthMs - channel->startMs_;
    return SoundMixer::begin(channel, buf);
  };
  // The stream is tried first; buffer() is called only if that fails, for instance when the stream
  // voice is taken, so the whole sound is not decoded needlessly.
  if (startOn(streamBuffer()) || startOn(buffer())) return true;
  channel->state_ = SoundChannel::State::DONE;
  return false;
}

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops,
                                          const SoundTransform& transform) {
  // Zero or negative loops still play once. The channel's span is passed as 0 below and filled in
  // by begin().
  const int plays = std::max(1, loops);
  const double start = std::max(0.0, startMs);
  auto channel = std::make_shared<SoundChannel>(SoundChannel::Key{}, start, 0, plays, transform);
  if (!bytes_) {
    // With no data and no download under way the channel could never start, so the caller gets
    // null instead.
    if (!isBuffering()) return nullptr;
    waiting_.push_back(channel);
    return channel;
  }
  if (!begin(channel)) return nullptr;
  return channel;
}

void Sound::startWaiting() {
  std::vector<std::shared_ptr<SoundChannel>> waiting;
  // The list is emptied before any channel begins, so a change to waiting_ meanwhile cannot
  // disturb the loop.
  waiting.swap(waiting_);
  for (auto& c : waiting) {
    // Skips channels that left the waiting state before the data came. A failed start needs no
    // handling, as begin() marks the channel DONE.
    if (c->state_ == SoundChannel::State::WAITING) begin(c);
  }
}

// Ends an earlier download and its waiting channels first. Data already loaded stays, so play()
// goes on using it until the new data is accepted.
void Sound::load(const URLRequest& request) {
  close();
  loader_ = std::make_unique<URLLoader>();
  loader_->dataFormat = URLLoaderDataFormat::BINARY;
  // Listeners of the sound get a fresh event dispatched by the sound, not the loader's own.
  auto forward = [this](Event& e) {
    Event copy(e.type());
    dispatchEvent(copy);
  };
  loader_->addEventListener(Event::OPEN, forward);
  loader_->addEventListener(ProgressEvent::PROGRESS, [this](Event& e) {
    auto& p = static_cast<ProgressEvent&>(e);
    bytesLoaded_ = p.bytesLoaded;
    bytesTotal_ = p.bytesTotal;
    ProgressEvent copy(ProgressEvent::PROGRESS, p.bytesLoaded, p.bytesTotal);
    dispatchEvent(copy);
  });
  auto failed = [this](Event& e) {
    auto& err = static_cast<ErrorEvent&>(e);
    // The queue is cleared before the error goes out, so a listener that calls play() or load()
    // starts from an empty one.
    for (auto& c : waiting_) c->stop();
    waiting_.clear();
    ErrorEvent copy(err.type(), err.text, err.errorID);
    dispatchEvent(copy);
  };
  loader_->addEventListener(ErrorEvent::IO_ERROR, failed);
  loader_->addEventListener(ErrorEvent::SECURITY_ERROR, failed);
  loader_->addEventListener(Event::COMPLETE, [this](Event&) { onLoaded(); });
  // Started after all listeners are attached, so an event sent during the call is not missed.
  loader_->load(request);
}

void Sound::onLoaded() {
  auto data = loader_->bytes();
  if (!loadCompressedData(
          std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end()))) {
    for (auto& c : waiting_) c->stop();
    waiting_.clear();
    ErrorEvent error(ErrorEvent::IO_ERROR, "not a sound");
    dispatchEvent(error);
    return;
  }
  // Waiting channels start before COMPLETE is dispatched, so those that could start are already
  // playing when listeners hear of it.
  startWaiting();
  Event complete(Event::COMPLETE);
  dispatchEvent(complete);
}

// Affects only the download and the channels waiting for it; loaded data and channels already
// begun are left alone.
void Sound::close() {
  if (loader_) loader_->close();
  for (auto& c : waiting_) c->stop();
  waiting_.clear();
}

}  // namespace runtime
