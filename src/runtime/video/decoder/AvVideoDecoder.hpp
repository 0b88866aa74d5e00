#pragma once
// The video decoder of the program: demuxes and decodes with FFmpeg's libraries on a worker
// thread and hands NetStream the picture due at the program clock. install() makes it the
// decoder of every NetStream.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "runtime/video/NetStream.hpp"

namespace runtime {

class AvVideoDecoder final : public VideoDecoder {
 public:
  // Installs this decoder as NetStream's decoder factory.
  static void install();

  AvVideoDecoder();
  ~AvVideoDecoder() override;
  AvVideoDecoder(const AvVideoDecoder&) = delete;
  AvVideoDecoder& operator=(const AvVideoDecoder&) = delete;

  bool open(const std::optional<std::string>& address, double bufferSeconds) override;
  void resetBytes() override;
  void appendBytes(std::span<const std::uint8_t> bytes) override;
  void pause() override;
  void resume() override;
  void seek(double seconds) override;
  void close() override;
  double time() const override;
  std::optional<double> length() const override;
  std::shared_ptr<BitmapData> frame() const override;
  double bytesLoaded() const override;
  double bytesTotal() const override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace runtime
