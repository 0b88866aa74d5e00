#include "runtime/sound/Sound.hpp"

#include <algorithm>

#include "runtime/net/URLLoader.hpp"
#include "runtime/sound/SoundDevice.hpp"
#include "runtime/sound/SoundMixer.hpp"

namespace runtime {

Sound::Sound() = default;

Sound::~Sound() {
  alive_.reset();
  for (auto& c : waiting_) c->stop();
}

std::shared_ptr<Sound> Sound::fromLibrary(const std::string& name) {
  SoundLibrary::Bytes bytes = SoundLibrary::read(name);
  if (!bytes) return nullptr;
  auto sound = std::make_shared<Sound>();
  if (!sound->loadCompressedData(std::move(bytes))) return nullptr;
  return sound;
}

std::shared_ptr<Sound> Sound::fromBytes(std::vector<std::uint8_t> bytes) {
  auto sound = std::make_shared<Sound>();
  if (!sound->loadCompressedData(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)))) return nullptr;
  return sound;
}

std::shared_ptr<Sound> Sound::fromURL(const URLRequest& request) {
  auto sound = std::make_shared<Sound>();
  sound->load(request);
  return sound;
}

bool Sound::loadCompressedData(SoundLibrary::Bytes bytes) {
  if (!bytes || bytes->empty()) return false;
  std::optional<SoundInfo> info = SoundFormat::probe(*bytes);
  std::shared_ptr<SoundBuffer> prepared;
  if (!info) {
    // Headers we do not read may still be something the device decodes.
    prepared = SoundMixer::device().prepare(*bytes, 0);
    if (!prepared) return false;
  }
  bytes_ = std::move(bytes);
  info_ = std::move(info);
  buffer_ = std::move(prepared);
  bufferGeneration_ = buffer_ ? SoundMixer::deviceGeneration() : 0;
  bytesLoaded_ = bytesTotal_ = static_cast<double>(bytes_->size());
  return true;
}

double Sound::length() const {
  if (info_) return info_->lengthMs;
  return buffer_ ? buffer_->lengthMs : 0;
}

bool Sound::isBuffering() const { return loader_ && loader_->loading(); }

std::shared_ptr<SoundBuffer> Sound::buffer() {
  if (!bytes_) return nullptr;
  if (!buffer_ || bufferGeneration_ != SoundMixer::deviceGeneration()) {
    buffer_ = SoundMixer::device().prepare(*bytes_, info_ ? info_->lengthMs : 0);
    bufferGeneration_ = SoundMixer::deviceGeneration();
  }
  return buffer_;
}

std::shared_ptr<SoundChannel> Sound::play(double startMs, int loops, const SoundTransform& transform) {
  const int plays = std::max(1, loops);
  const double start = std::max(0.0, startMs);
  if (!bytes_) {
    if (!isBuffering()) return nullptr;
    auto channel = std::make_shared<SoundChannel>(SoundChannel::Key{}, start, 0, plays, transform);
    waiting_.push_back(channel);
    return channel;
  }
  std::shared_ptr<SoundBuffer> buf = buffer();
  if (!buf) return nullptr;
  const double begin = std::min(start, buf->lengthMs);
  auto channel = std::make_shared<SoundChannel>(SoundChannel::Key{}, begin, buf->lengthMs - begin, plays, transform);
  if (!SoundMixer::begin(channel, buf)) return nullptr;
  return channel;
}

void Sound::startWaiting() {
  std::vector<std::shared_ptr<SoundChannel>> waiting;
  waiting.swap(waiting_);
  std::shared_ptr<SoundBuffer> buf = buffer();
  for (auto& c : waiting) {
    if (c->state_ != SoundChannel::State::WAITING) continue;
    if (!buf) {
      c->state_ = SoundChannel::State::DONE;
      continue;
    }
    c->startMs_ = std::min(c->startMs_, buf->lengthMs);
    c->spanMs_ = buf->lengthMs - c->startMs_;
    SoundMixer::begin(c, buf);
  }
}

void Sound::load(const URLRequest& request) {
  close();
  loader_ = std::make_unique<URLLoader>();
  loader_->dataFormat = URLLoaderDataFormat::BINARY;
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
    for (auto& c : waiting_) c->stop();
    waiting_.clear();
    ErrorEvent copy(err.type(), err.text, err.errorID);
    dispatchEvent(copy);
  };
  loader_->addEventListener(ErrorEvent::IO_ERROR, failed);
  loader_->addEventListener(ErrorEvent::SECURITY_ERROR, failed);
  loader_->addEventListener(Event::COMPLETE, [this](Event&) { onLoaded(); });
  loader_->load(request);
}

void Sound::onLoaded() {
  auto data = loader_->bytes();
  if (!loadCompressedData(std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end()))) {
    for (auto& c : waiting_) c->stop();
    waiting_.clear();
    ErrorEvent error(ErrorEvent::IO_ERROR, "not a sound");
    dispatchEvent(error);
    return;
  }
  startWaiting();
  Event complete(Event::COMPLETE);
  dispatchEvent(complete);
}

void Sound::close() {
  if (loader_) loader_->close();
  for (auto& c : waiting_) c->stop();
  waiting_.clear();
}

}  // namespace runtime
