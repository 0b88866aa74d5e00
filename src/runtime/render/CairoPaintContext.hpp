#pragma once
// The paint context of the cairo renderer: display content draws onto a cairo context, in the
// context's current space. Every call leaves the context's state as it found it.
#include <cairo.h>

#include "runtime/display/PaintContext.hpp"

namespace runtime {

cairo_matrix_t toCairo(const Matrix& m);
Matrix fromCairo(const cairo_matrix_t& m);

class CairoPaintContext final : public PaintContext {
 public:
  explicit CairoPaintContext(cairo_t* cr) : cr_(cr) {}

  void save() override;
  void restore() override;
  Matrix transform() const override;
  void scale(double sx, double sy) override;
  void clipRect(const Rectangle& r) override;
  void fill(const Path& path, const Rgba& color) override;
  void fill(const Path& path, const BitmapFill& bitmap) override;
  void stroke(const Path& path, const StrokeStyle& style) override;
  void drawImage(const BitmapData& image, bool smooth) override;
  void drawText(PangoLayout* layout, double x, double y) override;

 private:
  cairo_t* cr_;
};

}  // namespace runtime
