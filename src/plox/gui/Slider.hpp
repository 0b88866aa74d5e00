#pragma once
// A percentage control over an authored clip: a bar ("bar_btn"), a draggable handle
// ("slider_btn"), optional step buttons ("minus_btn", "plus_btn"), an optional mask moved with
// the handle ("mask_mc") and an optional "blocked" cover shown while disabled. It works along x
// when the clip is wider than tall, else along y. While one of its buttons is held it runs on
// the frame loop: the handle follows the pointer from where it was grabbed, the bar draws the
// handle toward the pointer by a share of the gap each tick, and the step buttons step by 1.
//
// A slider without travel (a handle as long as the bar) stands at 0 percent.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plox/gui/button/Button.hpp"
#include "plox/system/Tickable.hpp"
#include "runtime/bitmap/Geometry.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Object.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class Slider : public runtime::Object, public Tickable {
 public:
  using Ptr = std::shared_ptr<Slider>;
  using Callback = std::function<void(double percent)>;

  // Makes the buttons, takes the bar's size and the travel.
  static Ptr create(const std::shared_ptr<runtime::MovieClip>& clip, Callback onUpdate = nullptr);

  // The travel along x and y: the given values, else the bar's size less the handle's.
  void resize(std::optional<double> w = std::nullopt, std::optional<double> h = std::nullopt);
  // Held within 0 and 100, the step updated and the handle placed; onUpdate is not called.
  void setPercent(double p);
  void plus(double n = 1);
  void minus(double n = 1);
  // Wheel handling on / off.
  void enableDelta();
  void disableDelta();
  void show();
  void hide();
  void enable();
  void disable();
  // The handle's length from a content length n (a scroll bar's thumb), then placed again.
  void resizeHandler(double n);

  void update() override;
  void render() override;

  std::shared_ptr<runtime::MovieClip> target;
  Button::Ptr bar;
  Button::Ptr slider;
  Button::Ptr minusButton;
  Button::Ptr plusButton;
  std::shared_ptr<runtime::MovieClip> mask_mc;
  double percent = 0;
  bool isHorizontal = true;
  double width = 0;
  double height = 0;
  std::string mode;
  double BAR_FRICTION = 10;
  std::int32_t steps = 0;
  std::int32_t _currentStep = 0;
  Callback onUpdate;
  Callback mouseUp;
  runtime::Point offset;

  struct Token {};
  Slider(Token, std::shared_ptr<runtime::MovieClip> clip, Callback onChange);
  ~Slider() override;

 private:
  void bind();
  void press(Button& button);
  void release();
  void onWheel(runtime::MouseEvent& e);
  void updateStep();
  void changed();
  double travel() const { return isHorizontal ? width : height; }
  double handleSize() const;
  double pointer() const;

  bool enabled_ = true;
};

}  // namespace plox
