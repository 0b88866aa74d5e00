// Probes arbitrary bytes as every known format. Each probe runs on its own, since probe() stops at
// the first format that answers. A recognised sound must have a usable length (players subtract
// and compare with it) and at least one channel.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "runtime/sound/SoundFormat.hpp"

namespace {
void check(const std::optional<runtime::SoundInfo>& info) {
  if (!info) return;
  if (!std::isfinite(info->lengthMs) || info->lengthMs < 0 || info->channels <= 0) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  check(runtime::SoundFormat::probe(bytes));
  check(runtime::SoundFormat::probeWav(bytes));
  check(runtime::SoundFormat::probeOgg(bytes));
  check(runtime::SoundFormat::probeMp3(bytes));
  return 0;
}
