#pragma once
// A started framework on a stage (manual clock, frame loop, pointer, keyboard, cookie, sounds on
// the null device, the screens' container with its layers) and clips built in code.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "plox/Plox.hpp"
#include "plox/gui/Displayer.hpp"
#include "plox/gui/SFXCursorControl.hpp"
#include "plox/gui/button/Button.hpp"
#include "plox/gui/button/Button_Boolean.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/GameScreen.hpp"
#include "plox/system/Keyb.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/Align.hpp"
#include "runtime/assets/ClassRegistry.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/Timeline.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/sound/SoundLibrary.hpp"
#include "runtime/sound/SoundMixer.hpp"
#include "runtime/tween/TweenEngine.hpp"
#include "support/WavWriter.hpp"
#include "support/WidgetFixture.hpp"

namespace screentest {

// A clip of `frames` frames with the labels given as (frame, label), drawn w x h.
inline std::shared_ptr<runtime::MovieClip> clip(
    const std::string& name, double w = 0, double h = 0, int frames = 1,
    std::initializer_list<std::pair<int, std::string>> labels = {}) {
  auto t = std::make_shared<runtime::Timeline>();
  t->frames.resize(static_cast<std::size_t>(frames));
  for (const auto& [frame, label] : labels)
    t->frames[static_cast<std::size_t>(frame - 1)].labels.push_back(label);
  auto c = std::make_shared<runtime::MovieClip>(t);
  c->setName(name);
  if (w > 0 && h > 0) {
    c->graphics().beginFill(0x3366FF);
    c->graphics().drawRect(0, 0, w, h);
    c->graphics().endFill();
  }
  return c;
}

template <class T>
std::shared_ptr<T> add(std::shared_ptr<T> child, runtime::DisplayObjectContainer& parent,
                       double x = 0, double y = 0) {
  child->setX(x);
  child->setY(y);
  parent.addChild(child);
  return child;
}

// A two-state toggle clip "<name>_boolean".
inline std::shared_ptr<runtime::MovieClip> toggleClip(const std::string& name) {
  auto t = clip(name + "_boolean");
  add(clip("true_btn", 20, 20), *t);
  add(clip("false_btn", 20, 20), *t);
  return t;
}

// The widgets' stage, cookie, clock and pointer, plus the keyboard, sounds and screens.
class ScreensTest : public widgettest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    runtime::SoundMixer::reset();
    runtime::SoundLibrary::registerBytes("Sound_Screen",
                                         testing_support::makeWav({1000, 1, 8, 200}));
    plox::Sounds::init();
    plox::Keyb::init();
    plox::GameScreen::initManager();
  }

  void TearDown() override {
    WidgetTest::TearDown();
    runtime::SoundMixer::reset();
    runtime::SoundLibrary::clear();
  }
};

}  // namespace screentest
