// Plays arbitrary bytes (at most 64 KB) as a video stream on the stepped clock, for a bounded
// number of ticks, and walks what came out: every pixel of the picture, the playhead and the
// length, which must stay finite and within each other. A seek and a pause half-way take the
// worker through its other paths; the stream is closed while it may still be decoding.
#include <cairo.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "runtime/core/Clock.hpp"
#include "runtime/video/NetStream.hpp"
#include "runtime/video/decoder/AvVideoDecoder.hpp"

namespace {
constexpr std::size_t kMaxInput = 64 * 1024;
constexpr int kTicks = 45;

volatile std::uint32_t g_sink;

void walk(const runtime::NetStream& stream, const std::optional<double>& length) {
  const double t = stream.time();
  if (!std::isfinite(t) || t < 0) __builtin_trap();
  if (length && (!std::isfinite(*length) || *length < 0 || t > *length + 1e-9)) __builtin_trap();
  auto picture = stream.frame();
  if (!picture) return;
  cairo_surface_t* surface = picture->surface();
  if (!surface || picture->width() <= 0 || picture->height() <= 0) __builtin_trap();
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::uint32_t sum = 0;
  for (int y = 0; y < picture->height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < picture->width(); ++x) {
      if ((row[x] >> 24) != 0xFF) __builtin_trap();  // pictures are opaque
      sum += row[x];
    }
  }
  g_sink = sum;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxInput) return 0;
  static const bool installed = [] {
    runtime::AvVideoDecoder::install();
    return true;
  }();
  (void)installed;
  auto clock = std::make_shared<runtime::ManualClock>(0);
  auto previous = runtime::setProgramClock(clock);
  {
    runtime::NetStream stream;
    std::optional<double> length;
    stream.onMetaData = [&](double l) { length = l; };
    stream.playBytes();
    stream.resetBytes();
    // In two parts, as bytes that arrive over time.
    stream.appendBytes(std::span(data, size / 2));
    for (int tick = 0; tick < kTicks; ++tick) {
      if (tick == 2) {
        stream.appendBytes(std::span(data + size / 2, size - size / 2));
        stream.endBytes();
      }
      if (tick == kTicks / 2) {
        stream.seek(0.25);
        stream.pause();
      }
      if (tick == kTicks / 2 + 3) stream.resume();
      clock->advance(1000.0 / 60);
      stream.poll();
      walk(stream, length);
    }
  }
  runtime::setProgramClock(previous);
  return 0;
}
