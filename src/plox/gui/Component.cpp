/*
 * Binds a clip's named children to handlers and runs its showing and hiding. The constructor only
 * looks up the clip's surroundings; bind then scans for widgets and wires them to the _mouse
 * methods, which pass events on to the owner's callbacks. In pop-up mode _mouseDown also closes
 * the panel and reports a "yes" through onUpdate. Closing runs from hide through a fade to
 * _onHide, and hideDelayed can put it off with motor.
 */
#include "plox/gui/Component.hpp"

#include "plox/system/Cursor.hpp"
#include "plox/system/Tweenr.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "plox/system/util/StringUtil.hpp"

namespace plox {

Component::Component(ClipPtr clip, Update withUpdate, bool popupMode)
    : target(std::move(clip)), onUpdate(std::move(withUpdate)), isPopup(popupMode) {
  // A panel without a clip is allowed: the members below stay empty, and the methods that use
  // target check it first.
  if (!target) return;
  name = StringUtil::getPrefix(target->name(), "_");
  if (runtime::DisplayObjectContainer* parent = target->parent()) {
    // Remembered because _onHide takes a pop-up's clip out of its parent, and popup needs to know
    // where to put it back.
    container = parent->self<runtime::DisplayObjectContainer>();
  }
  area = std::dynamic_pointer_cast<runtime::MovieClip>(target->getChildByName("area"));
}

Component::~Component() = default;

// The panel owns its buttons, so a strong pointer in their handlers would form a cycle and neither
// would be freed. self() needs an existing shared owner, which is why this cannot be used from the
// constructor.
Component::Handler Component::handler(void (Component::*method)(const Button::Ptr&)) {
  std::weak_ptr<Component> weak = self<Component>();
  return [weak, method](Button& b) {
    if (Ptr p = weak.lock()) ((*p).*method)(b.self<Button>());
  };
}

void Component::bind() {
  if (!target) return;
  buttons = Button::scanNames(target, handler(&Component::_mouseDown));
  for (auto& [n, b] : buttons) {
    b->setEvents(handler(&Component::_mouseOver), handler(&Component::_mouseOut),
                 handler(&Component::_mouseUp));
  }
  button_booleans = Button_Boolean::scan(target, self<Component>());
  if (auto choice =
          std::dynamic_pointer_cast<runtime::MovieClip>(target->getChildByName("choice"))) {
    // One selection group named after the panel: a press selects its button and deselects the
    // one selected before.
    buttons_choice = Button::scanNames(choice, handler(&Component::_mouseDown),
                                       runtime::Value::record({{"choice", target->name()}}));
    for (auto& [n, b] : buttons_choice)
      b->setEvents(handler(&Component::_mouseOver), handler(&Component::_mouseOut));
  }
  displayers = Displayer::scan(target);
}

void Component::setEvents(Handler over, Handler out, Handler up) {
  mouseOver = std::move(over);
  mouseOut = std::move(out);
  mouseUp = std::move(up);
}

void Component::show(const runtime::Value& record, Update withUpdate) {
  if (!target) return;
  if (!record.isNullish())
    SpriteUtil::fillFields(target, record, false, std::nullopt, textFieldsDisabled);
  // Without a new callback the earlier one stays in force for this showing too.
  if (withUpdate) onUpdate = std::move(withUpdate);
  Tweenr::FADE_IN(target, fadeTime);
}

void Component::popup(const runtime::Value& record, Update withUpdate) {
  show(record, std::move(withUpdate));
  isPopup = true;
  // Adding a clip that is already a child moves it to the top; one removed by _onHide is put back.
  if (auto c = container.lock(); c && target) c->addChild(target);
}

void Component::hide() {
  // Cancels a pending hideDelayed, which would otherwise start a second fade.
  motor.stop();
  if (!target) return;
  std::weak_ptr<Component> weak = self<Component>();
  // With the default fadeTime of 0.5 the fade takes 0.25, half as long as the one in show.
  Tweenr::FADE_OUT(target, fadeTime / 2, [weak] {
    if (Ptr p = weak.lock()) p->_onHide();
  });
}

void Component::_onHide() {
  if (!target) return;
  Tweenr::FADE_OUT(target, 0);
  // Other panels keep their place in the parent and are only faded.
  if (isPopup) Depth::removeChild(target);
}

void Component::hideDelayed() {
  if (target && Cursor::hitTest(*target)) {
    delayHide();
  } else {
    hide();
  }
}

// hideDelayed and delayHide call each other in turn until the pointer is off the panel; then
// hide() ends the loop.
void Component::delayHide() {
  motor.delay(Motor::Step::member(self<Component>(), &Component::hideDelayed), 100);
}

void Component::_mouseDown(const Button::Ptr& button) {
  if (!button) return;
  // The owner's callback gets each press, pop-up or not, before the closing buttons are handled.
  if (mouseDown) mouseDown(*button);
  if (!isPopup) return;
  if (button->name == "no" || button->name == "cancel") {
    hide();
  } else if (button->name == "yes") {
    // Closing starts before the callback, so a callback that shows the panel again acts after the
    // hide and not before it.
    hide();
    if (onUpdate) {
      // The copy keeps the function alive if the call replaces onUpdate, for example through
      // show().
      Update fn = onUpdate;
      fn(runtime::Value());
    }
  }
}

void Component::_mouseOver(const Button::Ptr& button) {
  if (button && mouseOver) mouseOver(*button);
}

void Component::_mouseOut(const Button::Ptr& button) {
  if (button && mouseOut) mouseOut(*button);
}

void Component::_mouseUp(const Button::Ptr&) {}

void Component::setMember(const std::string& member, runtime::Function fn) {
  // An empty function removes the name, so hasMember is true only for names that can be called.
  if (fn) {
    members_.insert_or_assign(member, std::move(fn));
  } else {
    members_.erase(member);
  }
}

bool Component::hasMember(std::string_view member) const {
  return members_.find(member) != members_.end();
}

runtime::Value Component::callMember(std::string_view member, const runtime::Args& args) {
  auto it = members_.find(member);
  // An unknown name yields undefined, as a member returning nothing may; hasMember tells the two
  // apart.
  if (it == members_.end()) return runtime::Value();
  // Copied because the member may replace or erase its own entry through setMember while it runs.
  runtime::Function fn = it->second;
  return fn(args);
}

}  // namespace plox
