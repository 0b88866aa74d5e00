#pragma once
// A container that updates a set of clips and renders each through its own view (flat unless
// the view's projection is changed). The canvas does not join the frame loop: its owner calls
// update and render. Clips are kept alive while they are in the set.
#include <cstdint>
#include <memory>
#include <vector>

#include "plox/canvas/Clip.hpp"
#include "plox/canvas/View.hpp"
#include "runtime/display/Sprite.hpp"

namespace plox {

class Canvas {
 public:
  Canvas(std::int32_t width = 0, std::int32_t height = 0);

  std::int32_t width = 0;
  std::int32_t height = 0;
  View view;
  // Where the clips' sprites are meant to be shown; the canvas's position is its position.
  std::shared_ptr<runtime::Sprite> container = std::make_shared<runtime::Sprite>();

  double x() const { return container->x(); }
  double y() const { return container->y(); }
  void setX(double v) { container->setX(v); }
  void setY(double v) { container->setY(v); }

  // Adding a clip twice keeps it once; removing one that is not in the set does nothing.
  void add(const ClipPtr& clip);
  void remove(const ClipPtr& clip);
  bool has(const ClipPtr& clip) const;
  std::size_t size() const { return clips_.size(); }

  // Every clip's update; then, in render, the view's projection of every clip. A clip added or
  // removed by another clip's step is seen from the next pass on.
  void update();
  void render();

 private:
  std::vector<ClipPtr> clips_;
};

}  // namespace plox
