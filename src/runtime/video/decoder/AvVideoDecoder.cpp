#include "runtime/video/decoder/AvVideoDecoder.hpp"

// First version: the contract only; decoding follows.
namespace runtime {

struct AvVideoDecoder::State {};

void AvVideoDecoder::install() {
  NetStream::setDecoderFactory([] { return std::make_unique<AvVideoDecoder>(); });
}

AvVideoDecoder::AvVideoDecoder() : state_(std::make_unique<State>()) {}
AvVideoDecoder::~AvVideoDecoder() { close(); }

bool AvVideoDecoder::open(const std::optional<std::string>&, double) { return false; }
void AvVideoDecoder::resetBytes() {}
void AvVideoDecoder::appendBytes(std::span<const std::uint8_t>) {}
void AvVideoDecoder::pause() {}
void AvVideoDecoder::resume() {}
void AvVideoDecoder::seek(double) {}
void AvVideoDecoder::close() {}
double AvVideoDecoder::time() const { return 0; }
std::optional<double> AvVideoDecoder::length() const { return std::nullopt; }
std::shared_ptr<BitmapData> AvVideoDecoder::frame() const { return nullptr; }
double AvVideoDecoder::bytesLoaded() const { return 0; }
double AvVideoDecoder::bytesTotal() const { return 0; }

}  // namespace runtime
