// Decodes arbitrary bytes as a picture from the network (PNG, JPEG, GIF) and as a PNG of the
// asset pack. A decoded picture must be within its reader's limit, and a PNG's header size must
// be the size decoded; every pixel is read, so a picture that only claims its size shows up.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/ImageDecoder.hpp"

namespace {

void walk(const runtime::BitmapData& b, int maxSide) {
  if (b.width() <= 0 || b.height() <= 0 || b.width() > maxSide || b.height() > maxSide)
    __builtin_trap();
  std::uint32_t sum = 0;
  for (std::uint32_t argb :
       b.getVector(runtime::Rectangle{0, 0, double(b.width()), double(b.height())}))
    sum += argb;
  (void)sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 65536) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  if (auto picture = runtime::ImageDecoder::decode(bytes))
    walk(*picture, runtime::ImageDecoder::MAX_SIDE);
  // A pack's PNG is decoded only when its header is within the pack's limit, as the library does.
  const std::vector<std::uint8_t> png(data, data + size);
  const auto header = runtime::BitmapData::pngSize(png);
  if (!header || header->first > runtime::AssetLibrary::MAX_BITMAP_SIDE ||
      header->second > runtime::AssetLibrary::MAX_BITMAP_SIDE)
    return 0;
  if (auto bitmap = runtime::BitmapData::decodePNGFromBytes(png)) {
    if (header->first != bitmap->width() || header->second != bitmap->height()) __builtin_trap();
    walk(*bitmap, runtime::AssetLibrary::MAX_BITMAP_SIDE);
  }
  return 0;
}
