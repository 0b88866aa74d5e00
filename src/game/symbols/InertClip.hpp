#pragma once
// Base of the game's symbol classes: on its first frame the clip and every child stop taking
// pointer input, so art placed over the field never swallows a press meant for the launcher.
#include <memory>

#include "runtime/display/MovieClip.hpp"

namespace symbols {

class InertClip : public runtime::MovieClip {
 public:
  InertClip();
  ~InertClip() override;

 protected:
  // The clip and its children out of pointer hit tests.
  void ignorePointer();
};

}  // namespace symbols
