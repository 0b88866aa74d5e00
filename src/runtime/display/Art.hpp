#pragma once
// A display object showing vector art from an ArtSource. Not a pointer target itself.
#include <memory>

#include "runtime/display/ArtSource.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace runtime {

class Art : public DisplayObject {
 public:
  explicit Art(std::shared_ptr<const ArtSource> source = nullptr);

  const std::shared_ptr<const ArtSource>& source() const { return source_; }
  void setSource(std::shared_ptr<const ArtSource> source);

  Rectangle contentBounds(bool withStrokes) const override;
  bool hitTestContent(double localX, double localY) const override;
  void paintContent(PaintContext& ctx) const override;

 private:
  std::shared_ptr<const ArtSource> source_;
};

}  // namespace runtime
