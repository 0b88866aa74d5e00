/*
 * Forwards bounds, hit tests and painting to the shape's Graphics, whose change callback
 * invalidates the shape after each reported edit.
 */
#include "runtime/display/Shape.hpp"

namespace runtime {

Shape::Shape() {
  graphics_.setOnChange([this] { invalidate(true); });
}

Rectangle Shape::contentBounds(bool withStrokes) const { return graphics_.bounds(withStrokes); }
bool Shape::hitTestContent(double lx, double ly) const { return graphics_.hitTest(lx, ly); }
void Shape::paintContent(PaintContext& ctx) const { graphics_.paint(ctx); }

}  // namespace runtime
