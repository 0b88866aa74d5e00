/*
 * Replaces a display object with a one-time bitmap of itself and holds the single wrapper that
 * shows it. init creates the wrapper hidden, start and stop toggle its visibility and the running
 * flag, and reset takes it off its parent.
 */
#include "game/project/GPUWrapper.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/display/Matrix.hpp"

namespace project {

void GPUWrapper::init(runtime::DisplayObjectContainer& host,
                      const runtime::DisplayObjectContainerPtr& gameScreen) {
  if (!gameScreen) return;
  auto base = gameScreen->getChildByName("base");
  if (!base) return;
  // Comes after the checks, so a call without a usable "base" leaves an existing layer alone.
  reset();
  renderer_ = std::make_shared<GPUWrapper>(base);
  renderer_->setVisible(false);
  host.addChild(renderer_);
}

void GPUWrapper::start() {
  if (!renderer_) return;
  running_ = true;
  renderer_->setVisible(true);
}

void GPUWrapper::stop() {
  if (!renderer_) return;
  running_ = false;
  renderer_->setVisible(false);
}

void GPUWrapper::reset() {
  if (renderer_) {
    if (auto* parent = renderer_->parent()) parent->removeChild(renderer_.get());
  }
  renderer_.reset();
  running_ = false;
}

GPUWrapper::GPUWrapper(const runtime::DisplayObjectPtr& base) {
  runtime::Rectangle bounds = base->getBounds(base.get());
  // Rounded up so a fractional edge is not cut off, and at least 1 so an empty base still gives a
  // valid bitmap.
  int w = std::max(1, static_cast<int>(std::ceil(bounds.width)));
  int h = std::max(1, static_cast<int>(std::ceil(bounds.height)));
  auto data = std::make_shared<runtime::BitmapData>(w, h, true, 0);
  runtime::Matrix shift;
  // Content may begin left of or above base's origin. With bounds.x = -20 the drawing moves 20
  // right to start at column 0, and the picture is placed 20 left of base to make up for it.
  shift.translate(-bounds.x, -bounds.y);
  data->draw(*base, &shift);
  picture_ = std::make_shared<runtime::Bitmap>(data);
  picture_->setX(base->x() + bounds.x);
  picture_->setY(base->y() + bounds.y);
  if (auto* parent = base->parent()) parent->removeChild(base.get());
  addChild(picture_);
}

GPUWrapper::~GPUWrapper() = default;

}  // namespace project
