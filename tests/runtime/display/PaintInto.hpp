#pragma once
// Paints straight into a bitmap through the cairo paint context (no renderer, no caches).
#include <cairo.h>
#include <gtest/gtest.h>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/render/CairoPaintContext.hpp"

namespace testing_support {

template <class Paint>
void paintInto(runtime::BitmapData& target, Paint&& paint) {
  cairo_t* cr = cairo_create(target.surface());
  runtime::CairoPaintContext ctx(cr);
  paint(ctx);
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  target.markDirty();
}

}  // namespace testing_support
