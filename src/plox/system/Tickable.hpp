#pragma once
// What the frame loop's clip registry ticks: an object with an update and a render step.
// Dying takes it out of the frame loop, so the loop never reaches a dead object.
namespace plox {

class Tickable {
 public:
  Tickable() = default;
  Tickable(const Tickable&) = delete;
  Tickable& operator=(const Tickable&) = delete;
  virtual ~Tickable();

  virtual void update() = 0;
  virtual void render() = 0;
};

}  // namespace plox
