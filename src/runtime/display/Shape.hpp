#pragma once
// A display object that shows a Graphics drawing; not a pointer target itself.
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/Graphics.hpp"

namespace runtime {

class Shape : public DisplayObject {
 public:
  Shape();
  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  Rectangle contentBounds(bool withStrokes) const override;
  bool hitTestContent(double localX, double localY) const override;
  void paintContent(PaintContext& ctx) const override;

 private:
  Graphics graphics_;
};

}  // namespace runtime
