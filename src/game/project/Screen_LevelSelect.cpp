/*
 * Shows two pages of level slots and starts the one clicked if it is open. init wires the buttons
 * and slots, and decorate writes a slot's number and hides its lock; a click passes the slot's
 * text to loadLevel, which tests it against the last passed level in the save record. Slot numbers
 * count from 1, while the save record and Level::setLevel count from 0. mCurrentPage decides which
 * way paging may go.
 */
#include "game/project/Screen_LevelSelect.hpp"

#include "game/project/ScreenKit.hpp"
#include "game/project/Screen_Splash.hpp"
#include "game/project/Standalone.hpp"
#include "plox/game/Level.hpp"
#include "plox/system/Tweenr.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"

namespace project {

namespace {

constexpr double SLIDE_SECONDS = 0.25;
// Both pages share one x when in view; page one leaves to the left and page two waits on the
// right.
constexpr double PAGE_IN_X = 57, PAGE1_OUT_X = -685, PAGE2_OUT_X = 800;

void slide(const std::shared_ptr<runtime::MovieClip>& clip, double x) {
  if (!clip) return;
  runtime::TweenVars vars;
  vars.set("x", x);
  plox::Tweenr::to(clip, SLIDE_SECONDS, std::move(vars));
}

}  // namespace

Screen_LevelSelect::~Screen_LevelSelect() {
  // The raw pointer in a listener's key is just compared, not followed. The locked weak pointer
  // proves that the object still lives and is what the removal goes through.
  for (const auto& weak : listened_) {
    auto object = weak.lock();
    if (!object) continue;
    for (const auto& [key, id] : listeners_)
      if (key.first == object.get()) object->removeEventListener(id);
  }
}

Screen_LevelSelect::ClipRef Screen_LevelSelect::page(int n) const {
  return target ? ScreenKit::child<runtime::MovieClip>(*target, "page" + std::to_string(n))
                : nullptr;
}

Screen_LevelSelect::ClipRef Screen_LevelSelect::slot(int pageNumber, int index) const {
  auto p = page(pageNumber);
  return p ? ScreenKit::child<runtime::MovieClip>(*p, "level" + std::to_string(index)) : nullptr;
}

void Screen_LevelSelect::setAlpha(const char* childName, double alpha) const {
  if (!target) return;
  if (auto c = target->getChildByName(childName)) c->setAlpha(alpha);
}

void Screen_LevelSelect::listen(const runtime::DisplayObjectPtr& object, const char* type,
                                std::function<void(runtime::DisplayObject&)> fn) {
  if (!object) return;
  auto key = std::make_pair(object.get(), std::string(type));
  // init runs again on later visits. The first handler for an object and event type stays, and
  // later ones are dropped, so a click is answered once.
  if (listeners_.count(key)) return;
  // The object keeps the handler, so a strong pointer to the object inside it would form a cycle
  // and neither would be freed.
  std::weak_ptr<runtime::DisplayObject> weakObject = object;
  listeners_[key] =
      object->addEventListener(type, [weakObject, fn = std::move(fn)](runtime::Event&) {
        if (auto o = weakObject.lock()) fn(*o);
      });
  listened_.push_back(object);
}

void Screen_LevelSelect::init() {
  if (!target) return;
  // A visit that ended on page two is turned back first, which also restores the arrows' alphas.
  // The direct setX below then puts page two at its waiting place without relying on the slide.
  if (mCurrentPage == 2) pageLeft();
  if (auto p2 = page(2)) p2->setX(PAGE2_OUT_X);
  setAlpha("pageLeftBtn", 0.5);

  // Handlers hold the screen weakly: a click that arrives after the screen has gone does nothing.
  std::weak_ptr<Screen_LevelSelect> weak = self<Screen_LevelSelect>();
  auto mine = [weak](void (Screen_LevelSelect::*action)()) {
    return [weak, action](runtime::DisplayObject&) {
      if (auto me = weak.lock()) ((*me).*action)();
    };
  };
  listen(target->getChildByName("backBtn"), runtime::MouseEvent::CLICK,
         [](runtime::DisplayObject&) { GameScreen::show("Screen_Splash", FADE_IN); });
  listen(target->getChildByName("pageLeftBtn"), runtime::MouseEvent::CLICK,
         mine(&Screen_LevelSelect::pageLeft));
  listen(target->getChildByName("pageRightBtn"), runtime::MouseEvent::CLICK,
         mine(&Screen_LevelSelect::pageRight));

  for (int p = 1; p <= MAX_LEVELS / MAX_LEVELS_DISPLAYED; ++p) {
    for (int i = 0; i < MAX_LEVELS_DISPLAYED; ++i) {
      auto s = slot(p, i);
      if (!s) continue;
      // Slots count from 0 on each page, levels from 1 across both: page 2, slot 0 gives 1 * 12 +
      // 0 + 1 = 13, and slot 11 gives 24.
      const int number = (p - 1) * MAX_LEVELS_DISPLAYED + i + 1;
      listen(s, runtime::MouseEvent::CLICK, [weak](runtime::DisplayObject& o) {
        auto me = weak.lock();
        auto c = dynamic_cast<runtime::MovieClip*>(&o);
        if (!me || !c) return;
        // The level comes from the text shown at the time of the click, so what decorate writes is
        // also what loadLevel receives. A missing field gives an empty text, which loadLevel
        // refuses.
        auto lvl = ScreenKit::child<runtime::TextField>(*c, "lvl");
        const std::string text = lvl ? lvl->text() : std::string();
        runtime::trace("[Screen_LevelSelect::onButtonPressed] " + text);
        me->loadLevel(text);
      });
      // The handler keeps the frame name as a bare pointer, so pass string literals here; a
      // temporary string would be gone by the time the mouse moves.
      auto face = [weak, number](const char* frame) {
        return [weak, number, frame](runtime::DisplayObject& o) {
          auto c = dynamic_cast<runtime::MovieClip*>(&o);
          if (!c) return;
          c->gotoAndStop(frame);
          if (auto me = weak.lock()) me->decorate(*c, number);
        };
      };
      listen(s, runtime::MouseEvent::MOUSE_OVER, face("on"));
      listen(s, runtime::MouseEvent::MOUSE_OUT, face("off"));
      // With its children out of the mouse's reach, the slot itself receives the events, not its
      // number field or lock.
      s->setMouseChildren(false);
      s->gotoAndStop("off");
      decorate(*s, number);
    }
  }
}

double Screen_LevelSelect::lastPassedLevel() {
  // Without a save record the answer is 0, which leaves level 1 open.
  return Standalone::mSaveData0 ? static_cast<double>(Standalone::mSaveData0->lastPassedLevel) : 0;
}

// Each face of a slot has its own number field and lock: both are set again after a change.
void Screen_LevelSelect::decorate(runtime::MovieClip& slotClip, int number) const {
  if (auto lvl = ScreenKit::child<runtime::TextField>(slotClip, "lvl"))
    lvl->setText(std::to_string(number));
  // One level past the last passed index is not open: with lastPassed 3, slots 1 to 4 lose their
  // lock and slot 5 keeps it. This must agree with the test in loadLevel, or a slot would look
  // open and refuse the click.
  if (number - 1 <= lastPassedLevel()) {
    if (auto lock = slotClip.getChildByName("lock")) lock->setVisible(false);
  }
}

void Screen_LevelSelect::show() {
  GameScreen::show();
  play();
  mCurrentPage = 1;
}

void Screen_LevelSelect::pageRight() {
  // The dimmed arrow still has its listener; this check is what makes a click on it do nothing.
  if (mCurrentPage != 1) return;
  slide(page(1), PAGE1_OUT_X);
  slide(page(2), PAGE_IN_X);
  mCurrentPage = 2;
  setAlpha("pageLeftBtn", 1);
  setAlpha("pageRightBtn", 0.5);
}

void Screen_LevelSelect::pageLeft() {
  if (mCurrentPage != 2) return;
  slide(page(1), PAGE_IN_X);
  slide(page(2), PAGE2_OUT_X);
  mCurrentPage = 1;
  setAlpha("pageLeftBtn", 0.5);
  setAlpha("pageRightBtn", 1);
}

void Screen_LevelSelect::loadLevel(const std::string& levelText) {
  std::optional<long long> number = ScreenKit::wholeNumber(levelText);
  const double lastPassed = lastPassedLevel();
  // Text "5" becomes index 4, which starts if the last passed level is 4 or more. Text without a
  // whole number is traced as -1 and refused below.
  const long long index = number ? *number - 1 : -1;
  runtime::trace("[Screen_LevelSelect::loadLevel] - levelNum " + std::to_string(index));
  runtime::trace("[Screen_LevelSelect::loadLevel] - lastPassedLevel " +
                 runtime::numberToString(lastPassed));
  // A slot without a number is no level.
  if (!number || index < 0 || static_cast<double>(index) > lastPassed) return;
  Screen_Splash::AT_SPLASH_SCREEN = false;
  if (Standalone::mSaveData0) Standalone::mSaveData0->currentLevel = static_cast<double>(index);
  // The level is set before the game screen is shown, because that screen's init prepares the
  // level.
  plox::Level::setLevel(static_cast<double>(index), false);
  GameScreen::show("Screen_Game", FADE_IN);
}

}  // namespace project
