/*
 * Shows shared vector art by passing bounds, hit tests and painting on to its source; without one
 * it has empty bounds and takes no hits.
 */
#include "runtime/display/Art.hpp"

namespace runtime {

Art::Art(std::shared_ptr<const ArtSource> source) : source_(std::move(source)) {}

void Art::setSource(std::shared_ptr<const ArtSource> source) {
  if (source == source_) return;
  source_ = std::move(source);
  invalidate(true);
}

Rectangle Art::contentBounds(bool) const { return source_ ? source_->bounds() : Rectangle(); }

bool Art::hitTestContent(double lx, double ly) const { return source_ && source_->hitTest(lx, ly); }

void Art::paintContent(PaintContext& ctx) const {
  if (!source_) return;
  ctx.save();
  source_->paint(ctx);
  ctx.restore();
}

}  // namespace runtime
