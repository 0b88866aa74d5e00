/*
 * Connects the settings toggles to the sound groups and the system pointer. A toggle reports a
 * change by member name to one shared handler object, which forwards it to the static on_
 * functions; the pointer is handled apart, by a tick function that polls the cookie. init
 * registers the tick and key functions, and reset removes the same two.
 */
#include "plox/gui/SFXCursorControl.hpp"

#include "plox/gui/Members.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Keyb.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/Sounds.hpp"

namespace plox {

namespace {

// The toggles' owner: answers "on_music", "on_sound" and "on_cursor" with the class's handlers.
class Handlers : public Members {
 public:
  bool hasMember(std::string_view member) const override { return table().has(member); }
  runtime::Value callMember(std::string_view member, const runtime::Args& args) override {
    return table().call(*this, member, args);
  }

 private:
  void music(bool v) { SFXCursorControl::on_music(v); }
  void sound(bool v) { SFXCursorControl::on_sound(v); }
  void cursor(bool v) { SFXCursorControl::on_cursor(v); }

  static const Table<Handlers>& table() {
    // Built on the first lookup and then shared, since the names do not depend on the instance.
    static const Table<Handlers> t = [] {
      Table<Handlers> made;
      made.add("on_music", &Handlers::music);
      made.add("on_sound", &Handlers::sound);
      made.add("on_cursor", &Handlers::cursor);
      return made;
    }();
    return t;
  }
};

const std::shared_ptr<Members>& owner() {
  static const std::shared_ptr<Members> o = std::make_shared<Handlers>();
  return o;
}

Button_Boolean::Ptr toggle(const std::string& name) {
  // Uses find because operator[] would insert a null toggle under an unknown name.
  auto it = SFXCursorControl::toggles.find(name);
  return it == SFXCursorControl::toggles.end() ? nullptr : it->second;
}

}  // namespace

void SFXCursorControl::init(const std::shared_ptr<runtime::MovieClip>& clip) {
  Motor::add(&SFXCursorControl::hidePointer);
  Keyb::addKeyDown(&SFXCursorControl::onKeyDown);
  toggles = Button_Boolean::scan(clip, owner());
}

void SFXCursorControl::on_music(bool value) {
  // Without a music group the change is dropped here, not kept for later.
  if (Sounds::music) Sounds::music->volume = value ? 1 : 0;
}

void SFXCursorControl::on_sound(bool value) {
  if (Sounds::fx) Sounds::fx->volume = value ? 1 : 0;
}

// The pointer setting is read from the cookie every tick instead.
void SFXCursorControl::on_cursor(bool) {}

void SFXCursorControl::showCursor() {
  // Changes only the toggle; without a "cursor" toggle nothing happens.
  if (auto t = toggle("cursor")) t->value(false);
}

void SFXCursorControl::showCustomCursor() {
  if (auto t = toggle("cursor")) t->value(true);
}

void SFXCursorControl::hidePointer() {
  const runtime::Value on = Data::getCookie("cursor");
  // A missing or non-boolean cookie value leaves the pointer alone.
  if (on.isBool() && on.asBool()) Cursor::hide();
}

void SFXCursorControl::onKeyDown() {
  if (!Keyb::isHit(Keyb::M)) return;
  Button_Boolean::Ptr music = toggle("music");
  Button_Boolean::Ptr sound = toggle("sound");
  if (!music || !sound) return;
  music->switchValue();
  // Sound copies the new music value instead of switching itself, so the two cannot stay apart:
  // music on and sound off become both off.
  sound->value(music->value());
}

void SFXCursorControl::reset() {
  toggles.clear();
  Motor::remove(&SFXCursorControl::hidePointer);
  Keyb::remove(&SFXCursorControl::onKeyDown);
}

}  // namespace plox
