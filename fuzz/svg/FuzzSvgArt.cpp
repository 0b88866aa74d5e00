// Reads arbitrary text as a pack's SVG art, then draws it the way the display does: at a small
// stage scale and at a large one (each a raster of its own), so the document is rendered, not
// only parsed. Bad art must end in the reader's error, never a crash, a hang or a runaway raster.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "runtime/assets/SvgArt.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/render/CairoPaintContext.hpp"

// The font libraries keep caches for the process, which the leak check would report at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return 0;
  const std::string svg(reinterpret_cast<const char*>(data), size);
  try {
    // The art is stretched to a small box, as a pack's art usually is; its own size is kept
    // for the bounds check.
    runtime::SvgArt art(svg, 48.0);
    const runtime::Rectangle b = art.bounds();
    if (!(b.width > 0) || b.width > runtime::SvgArt::MAX_SIDE ||
        b.height > runtime::SvgArt::MAX_SIDE)
      __builtin_trap();
    runtime::BitmapData target(64, 64, true, 0);
    cairo_t* cr = cairo_create(target.surface());
    {
      runtime::CairoPaintContext ctx(cr);
      art.paint(ctx);
      ctx.scale(2, 2);
      art.paint(ctx);
    }
    cairo_destroy(cr);
    if (art.cachedRasters() > 2) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
