/*
 * Keeps clips without duplicates, in the order added, and passes update and render on to them.
 */
#include "plox/canvas/Canvas.hpp"

#include <algorithm>

namespace plox {

Canvas::Canvas(std::int32_t w, std::int32_t h) : width(w), height(h) {}

void Canvas::add(const ClipPtr& clip) {
  if (clip && !has(clip)) clips_.push_back(clip);
}

void Canvas::remove(const ClipPtr& clip) { std::erase(clips_, clip); }

bool Canvas::has(const ClipPtr& clip) const {
  return std::find(clips_.begin(), clips_.end(), clip) != clips_.end();
}

void Canvas::update() {
  // The copy shares ownership, so a clip removed during the pass lives until the pass ends.
  const std::vector<ClipPtr> pass = clips_;
  for (const ClipPtr& clip : pass) clip->update();
}

void Canvas::render() {
  if (!view.render) return;
  const std::vector<ClipPtr> pass = clips_;
  for (const ClipPtr& clip : pass) view.render(View::itemOf(*clip));
}

}  // namespace plox
