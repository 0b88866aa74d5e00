#pragma once
// The widgets' stage, clock, pointer and cookie, with the sound service started, a tick of whole
// milliseconds and the configuration set from XML, for the level clock, scores, tutorial, levels,
// editor and level flow.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../plox_button/WidgetFixture.hpp"
#include "plox/game/Score.hpp"
#include "plox/game/Time.hpp"
#include "plox/game/Tutorial.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Music.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/TextField.hpp"

namespace flowtest {

using widgettest::placed;

inline std::shared_ptr<runtime::MovieClip> clip(const std::string& name, int frames = 1) {
  return widgettest::plainClip(name, frames);
}

inline std::shared_ptr<runtime::TextField> textField(const std::string& name = "textField") {
  auto f = std::make_shared<runtime::TextField>();
  f->setName(name);
  f->setWidth(300);
  f->setHeight(40);
  return f;
}

class FlowTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    plox::Sounds::init();
  }

  void TearDown() override {
    plox::Tutorial::clear();
    plox::Time::clear();
    plox::Score::clear();
    plox::Music::reset();
    WidgetTest::TearDown();
  }

  // Whole milliseconds that add up to exactly 1000 every 60 ticks, so seconds land on ticks.
  void tick(int n = 1) {
    for (int i = 0; i < n; ++i) {
      const long long before = ticks_ * 1000 / 60;
      ++ticks_;
      clock_->advance(static_cast<double>(ticks_ * 1000 / 60 - before));
      plox::Motor::tick();
    }
  }
  void seconds(double s) { tick(static_cast<int>(s * 60 + 0.5)); }

  // The configuration read from XML text, as the screen scan reads it.
  static void config(const std::string& xml) { plox::Data::loadConfig(plox::XMLCodec::dec(xml)); }

 private:
  long long ticks_ = 0;
};

}  // namespace flowtest
