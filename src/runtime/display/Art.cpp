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

void Art::paintContent(cairo_t* cr) const {
  if (!source_) return;
  cairo_save(cr);
  source_->paint(cr);
  cairo_restore(cr);
}

}  // namespace runtime
