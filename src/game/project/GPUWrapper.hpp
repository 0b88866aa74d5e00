#pragma once
// The game screen's optional GPU layer. `init` would put a renderer on a host (the stage) with a
// GPUWrapper as its root: the wrapper takes the game screen's child "base" off the display,
// draws it into a bitmap once and shows that picture instead. Nothing in the game calls `init`,
// so `start` and `stop`, which the game screen calls when it is initialised and hidden, do
// nothing and "base" stays an ordinary child of the screen.
#include <memory>

#include "runtime/display/Bitmap.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/Sprite.hpp"

namespace project {

class GPUWrapper : public runtime::Sprite {
 public:
  // Sets the layer up over the screen's "base" (nothing when the screen has none).
  static void init(runtime::DisplayObjectContainer& host,
                   const runtime::DisplayObjectContainerPtr& gameScreen);
  // Start and stop the renderer; nothing before init.
  static void start();
  static void stop();
  static bool running() { return running_; }
  static const std::shared_ptr<GPUWrapper>& renderer() { return renderer_; }
  // The layer gone again (tests).
  static void reset();

  explicit GPUWrapper(const runtime::DisplayObjectPtr& base);
  ~GPUWrapper() override;

  const std::shared_ptr<runtime::Bitmap>& picture() const { return picture_; }

 private:
  static inline std::shared_ptr<GPUWrapper> renderer_;
  static inline bool running_ = false;
  std::shared_ptr<runtime::Bitmap> picture_;
};

}  // namespace project
