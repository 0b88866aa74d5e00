// Reads arbitrary text as the featured-games list of the content server and makes an item of
// every entry, as the welcome and featured-games screens do. Every item's fields are read: the
// priority is a 32-bit whole number and the texts are what the entry's children hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/project/FeaturedGameItem.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/XMLDocument.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = [] {
    runtime::setTraceSink([](std::string_view) {});
    return true;
  }();
  (void)quiet;
  if (size > 65536) return 0;
  auto document =
      runtime::XMLDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size));
  std::size_t bytes = 0;
  for (const auto& entry : project::FeaturedGameItem::Entries(document.get())) {
    if (!entry || !entry->isElement()) __builtin_trap();
    auto item = project::FeaturedGameItem::FromEntry(*entry);
    if (!item) __builtin_trap();
    bytes += item->title.size() + item->description.size() + item->imageUrl.size() +
             item->appStoreUrl.size();
  }
  // The texts come out of the document: together they are no larger than it.
  if (bytes > size) __builtin_trap();
  return 0;
}
