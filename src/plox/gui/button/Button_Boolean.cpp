/*
 * Turns a clip with two child buttons into an on/off switch that remembers its state. Creation
 * finds the children, puts the toggle in a pool by name, gives both buttons one press handler and
 * then loads the stored value. Presses, by pointer or by code, end in the value setter, which
 * swaps the visible button, switches full screen or sounds when asked, writes the cookie and tells
 * the handler last.
 */
#include "plox/gui/button/Button_Boolean.hpp"

#include <utility>

#include "plox/system/Data.hpp"
#include "plox/system/FullScreen.hpp"
#include "plox/system/Sounds.hpp"
#include "plox/system/util/Depth.hpp"
#include "plox/system/util/StringUtil.hpp"
#include "runtime/core/Trace.hpp"

namespace plox {

namespace {

std::map<std::string, Button_Boolean::Ptr>& pool() {
  static std::map<std::string, Button_Boolean::Ptr> p;
  return p;
}

std::shared_ptr<runtime::MovieClip> childClip(const runtime::MovieClip& clip, const char* name) {
  return std::dynamic_pointer_cast<runtime::MovieClip>(clip.getChildByName(name));
}

}  // namespace

std::map<std::string, Button_Boolean::Ptr> Button_Boolean::scan(
    const runtime::DisplayObjectContainerPtr& clip, const std::shared_ptr<Members>& owner) {
  std::map<std::string, Ptr> out;
  if (!clip) return out;
  for (const Depth::ClipPtr& child : Depth::getClips(clip, Depth::KEY_BOOLEAN)) {
    const std::string n =
        StringUtil::toLowerCase(StringUtil::getPrefix(child->name(), Depth::KEY_BOOLEAN));
    Handler handler;
    const std::string member = "on_" + n;
    if (owner && owner->hasMember(member)) {
      // Weak, because the pool keeps the toggle and this handler alive, and a strong pointer would
      // keep the owner alive with them. Once the owner is gone the call does nothing.
      std::weak_ptr<Members> weak = owner;
      handler = [weak, member](bool v) {
        if (auto o = weak.lock()) o->callMember(member, {runtime::Value(v)});
      };
    }
    const bool full = n.find("fullscreen") != std::string::npos;
    const bool muting = n.find("mute") != std::string::npos;
    // Of two clips with the same name the later one takes the place, here and in the pool.
    if (Ptr t = create(child, std::move(handler), full, muting)) out[t->name] = t;
  }
  return out;
}

Button_Boolean::Button_Boolean(Token, std::shared_ptr<runtime::MovieClip> clip, Handler handler,
                               bool full, bool muting)
    : target(std::move(clip)), onChange(std::move(handler)), fullScreen(full), mute(muting) {
  name = StringUtil::toLowerCase(StringUtil::getPrefix(target->name(), Depth::KEY_BOOLEAN));
}

Button_Boolean::Ptr Button_Boolean::create(const std::shared_ptr<runtime::MovieClip>& clip,
                                           Handler handler, bool full, bool muting) {
  if (!clip) return nullptr;
  auto trueClip = childClip(*clip, "true_btn");
  auto falseClip = childClip(*clip, "false_btn");
  if (!trueClip || !falseClip) {
    runtime::trace("[Button_Boolean] " + clip->name() + " needs the clips true_btn and false_btn");
    return nullptr;
  }
  auto t = std::make_shared<Button_Boolean>(Token{}, clip, std::move(handler), full, muting);
  pool()[t->name] = t;
  // The toggle owns its buttons and they keep this handler, so a strong pointer would close a
  // cycle.
  std::weak_ptr<Button_Boolean> weak = t;
  auto press = [weak](Button& b) {
    if (Ptr self = weak.lock()) self->pressed(b);
  };
  t->trueButton = Button::getInstance(trueClip, press);
  t->falseButton = Button::getInstance(falseClip, press);
  const runtime::Value stored = Data::getCookie(t->name);
  // Needs both buttons in place, since the setter uses them. A stored value that is not a bool
  // counts as true.
  t->value(stored.isBool() ? stored.asBool() : true);
  return t;
}

Button_Boolean::Ptr Button_Boolean::getInstance(const std::string& n) {
  auto it = pool().find(n);
  return it == pool().end() ? nullptr : it->second;
}

void Button_Boolean::clearPool() { pool().clear(); }

void Button_Boolean::pressed(Button& button) { value(button.name == "true"); }

void Button_Boolean::value(bool v) {
  value_ = v;
  // With v true the true button hides and the false one shows, so the next click gives the
  // opposite value.
  trueButton->target->setVisible(!v);
  falseButton->target->setVisible(v);
  if (fullScreen) v ? FullScreen::on() : FullScreen::off();
  if (mute) v ? Sounds::on() : Sounds::off();
  Data::setCookie(name, v);
  if (onChange) {
    Handler fn = onChange;  // the handler may replace itself
    fn(v);
  }
}

void Button_Boolean::on() { trueButton->_mouseDown(); }
void Button_Boolean::off() { falseButton->_mouseDown(); }

void Button_Boolean::onFullScreen(bool full) { full ? on() : off(); }

}  // namespace plox
