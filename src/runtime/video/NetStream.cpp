/*
 * Plays a video by passing calls to a decoder that lives from one play to the next close. Sound
 * and drawn scale are stored as well as forwarded, so they outlast each decoder. A play that
 * cannot begin reports its status before it returns; later news comes through poll(), which
 * compares generations to notice a listener that closed or replaced the stream. Without a decoder
 * the controls do nothing and the queries answer zero or null.
 */
#include "runtime/video/NetStream.hpp"

#include <utility>

#include "runtime/core/Trace.hpp"

namespace runtime {

namespace {

NetStream::Factory& factory() {
  static NetStream::Factory f;
  return f;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// http(s), or a relative path that stays inside its folder.
bool allowedAddress(const std::string& address) {
  if (address.empty()) return false;
  if (startsWith(address, "http://") || startsWith(address, "https://")) return true;
  if (address.find(':') != std::string::npos || address.front() == '/') return false;
  std::size_t start = 0;
  while (start <= address.size()) {
    // For "a/../b" the segments are [0,1) and [2,4); the second is "..", so the address is
    // refused. A name like "..a" passes, since the whole segment must match.
    const std::size_t end = std::min(address.find('/', start), address.size());
    if (address.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

// The address as traces show it: without its query or fragment.
std::string traced(const std::string& address) {
  return address.substr(0, address.find_first_of("?#"));
}

}  // namespace

NetStream::Factory NetStream::setDecoderFactory(Factory f) {
  return std::exchange(factory(), std::move(f));
}

bool NetStream::canDecode() { return static_cast<bool>(factory()); }

NetStream::NetStream() = default;

NetStream::~NetStream() { close(); }

void NetStream::play(const std::string& address) {
  if (!allowedAddress(address)) {
    close();
    trace("NetStream: refused address " + traced(address));
    status(STREAM_NOT_FOUND);
    return;
  }
  open(address);
}

void NetStream::playBytes() { open(std::nullopt); }

void NetStream::open(const std::optional<std::string>& address) {
  close();
  metaSent_ = false;
  const std::string what = address ? traced(*address) : std::string("appended bytes");
  if (!factory()) {
    trace("NetStream: no video decoder in this build; cannot play " + what);
    status(PLAY_FAILED);
    return;
  }
  decoder_ = factory()();
  ++generation_;
  if (decoder_) {
    decoder_->setSoundTransform(soundTransform_);
    decoder_->setDrawnScale(drawnScaleX_, drawnScaleY_);  // so even the first picture fits
  }
  if (!decoder_ || !decoder_->open(address, bufferTime)) {
    // Dropped at once, so isOpen() turns false and later calls have no effect until the next play.
    decoder_.reset();
    trace("NetStream: cannot play " + what);
    status(PLAY_FAILED);
  }
  // The start (or a failure found later) comes from poll().
}

void NetStream::resetBytes() {
  if (!decoder_) return;
  metaSent_ = false;  // a new stream, with its own length
  decoder_->resetBytes();
}

void NetStream::appendBytes(std::span<const std::uint8_t> bytes) {
  if (decoder_) decoder_->appendBytes(bytes);
}

void NetStream::endBytes() {
  if (decoder_) decoder_->endBytes();
}

void NetStream::setSoundTransform(const SoundTransform& transform) {
  soundTransform_ = transform;
  if (decoder_) decoder_->setSoundTransform(transform);
}

void NetStream::pause() {
  if (decoder_) decoder_->pause();
}

void NetStream::resume() {
  if (decoder_) decoder_->resume();
}

void NetStream::seek(double seconds) {
  if (decoder_) decoder_->seek(seconds);
}

void NetStream::close() {
  if (!decoder_) return;
  // Raised before the decoder goes: a poll() further up the stack compares it when its listener
  // returns, and leaves without touching the destroyed decoder.
  ++generation_;
  decoder_->close();
  decoder_.reset();
}

void NetStream::poll() {
  if (!decoder_) return;
  const std::uint64_t generation = generation_;
  // The loop keeps the returned list alive itself, so a listener may destroy the decoder midway.
  for (const std::string& code : decoder_->poll()) {
    status(code);
    // A listener closed or replaced the stream: the rest was the old one's.
    if (generation != generation_) return;
  }
  if (metaSent_) return;
  if (auto length = decoder_->length()) {
    // Set before the callback: a listener that starts another play clears the flag, and setting it
    // afterwards would suppress the new stream's length.
    metaSent_ = true;
    if (onMetaData) onMetaData(*length);
  }
}

double NetStream::time() const { return decoder_ ? decoder_->time() : 0; }
double NetStream::bytesLoaded() const { return decoder_ ? decoder_->bytesLoaded() : 0; }
double NetStream::bytesTotal() const { return decoder_ ? decoder_->bytesTotal() : 0; }
std::shared_ptr<BitmapData> NetStream::frame() const {
  return decoder_ ? decoder_->frame() : nullptr;
}

int NetStream::videoWidth() const { return decoder_ ? decoder_->videoSize().first : 0; }
int NetStream::videoHeight() const { return decoder_ ? decoder_->videoSize().second : 0; }

void NetStream::setDrawnScale(double sx, double sy) {
  drawnScaleX_ = sx;
  drawnScaleY_ = sy;
  if (decoder_) decoder_->setDrawnScale(sx, sy);
}

void NetStream::status(const std::string& code) {
  if (onStatus) {
    // Called through a copy, because the listener may assign onStatus and would otherwise destroy
    // the function it is running in.
    auto fn = onStatus;
    fn(code);
  }
}

}  // namespace runtime
