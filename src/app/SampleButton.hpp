#pragma once
// The sample pack's button class: shows its "down" frame while pressed, says so in the trace
// and in the "status" text beside it. Stands in until the framework's buttons exist.
#include "runtime/display/MovieClip.hpp"

namespace app {

class SampleButton : public runtime::MovieClip {
 public:
  SampleButton();
  int presses() const { return presses_; }

 private:
  int presses_ = 0;
};

}  // namespace app
