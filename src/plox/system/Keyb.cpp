/*
 * Keeps the keyboard state in one process-wide State and turns the stage's key events into calls.
 * init puts two listeners on the stage; they unpack the event and pass its code to keyDown or
 * keyUp, which update the sets that isDown and isHit read and then run the registered functions. A
 * first press goes to the code's handler before the general key-down functions. The name table
 * behind codeOf lets addKeyCodes bind handlers from a comma-separated list. Nothing arrives from
 * the stage until init has run with Plox::stage set.
 */
#include "plox/system/Keyb.hpp"

#include <map>
#include <memory>
#include <utility>

#include "plox/Plox.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/display/Stage.hpp"

namespace plox {

namespace {

// What addKeyCode stores for a code. Handler and argument are replaced together, so a new handler
// never inherits the old argument.
struct Binding {
  Keyb::Handler fn;
  runtime::Value argument;
};

// A listener id of 0 means that no listener is held; stopListening relies on this. The stage
// pointer is kept because the ids can be removed only from the stage that issued them, and
// Plox::stage may have changed since.
struct State {
  std::unordered_set<unsigned> downs;
  std::unordered_set<unsigned> hits;
  std::unordered_map<unsigned, Binding> handlers;
  runtime::FnRegistry<void()> keyDowns;
  runtime::FnRegistry<void()> keyUps;
  runtime::StagePtr stage;
  runtime::ListenerId downListener = 0;
  runtime::ListenerId upListener = 0;
};

State& state() {
  // Never deleted, so the state can still be used while other static objects are destroyed at
  // exit.
  static auto* s = new State;
  return *s;
}

// Built on first use and kept for good. The transparent std::less<> lets codeOf search with a
// string_view without making a string.
const std::map<std::string, unsigned, std::less<>>& names() {
  static const auto* table = [] {
    auto* t = new std::map<std::string, unsigned, std::less<>>{
        {"ALTERNATE", Keyb::ALTERNATE},
        {"BACKQUOTE", Keyb::BACKQUOTE},
        {"BACKSLASH", Keyb::BACKSLASH},
        {"BACKSPACE", Keyb::BACKSPACE},
        {"CAPS_LOCK", Keyb::CAPS_LOCK},
        {"COMMA", Keyb::COMMA},
        {"COMMAND", Keyb::COMMAND},
        {"CONTROL", Keyb::CONTROL},
        {"DELETE", Keyb::DELETE},
        {"DOWN", Keyb::DOWN},
        {"END", Keyb::END},
        {"ENTER", Keyb::ENTER},
        {"EQUAL", Keyb::EQUAL},
        {"ESCAPE", Keyb::ESCAPE},
        {"HOME", Keyb::HOME},
        {"INSERT", Keyb::INSERT},
        {"LEFT", Keyb::LEFT},
        {"LEFTBRACKET", Keyb::LEFTBRACKET},
        {"MINUS", Keyb::MINUS},
        {"NUMPAD", Keyb::NUMPAD},
        {"NUMPAD_ADD", Keyb::NUMPAD_ADD},
        {"NUMPAD_DECIMAL", Keyb::NUMPAD_DECIMAL},
        {"NUMPAD_DIVIDE", Keyb::NUMPAD_DIVIDE},
        {"NUMPAD_ENTER", Keyb::NUMPAD_ENTER},
        {"NUMPAD_MULTIPLY", Keyb::NUMPAD_MULTIPLY},
        {"NUMPAD_SUBTRACT", Keyb::NUMPAD_SUBTRACT},
        {"PAGE_DOWN", Keyb::PAGE_DOWN},
        {"PAGE_UP", Keyb::PAGE_UP},
        {"PERIOD", Keyb::PERIOD},
        {"QUOTE", Keyb::QUOTE},
        {"RIGHT", Keyb::RIGHT},
        {"RIGHTBRACKET", Keyb::RIGHTBRACKET},
        {"SEMICOLON", Keyb::SEMICOLON},
        {"SHIFT", Keyb::SHIFT},
        {"SLASH", Keyb::SLASH},
        {"SPACE", Keyb::SPACE},
        {"TAB", Keyb::TAB},
        {"UP", Keyb::UP},
    };
    // The letter codes equal their ASCII capitals, so the code itself gives the one-letter name:
    // 65 becomes "A".
    for (unsigned c = Keyb::A; c <= Keyb::Z; ++c) (*t)[std::string(1, static_cast<char>(c))] = c;
    for (unsigned i = 0; i <= 9; ++i) {
      (*t)["NUMBER_" + std::to_string(i)] = Keyb::NUMBER_0 + i;
      (*t)["NUMPAD_" + std::to_string(i)] = Keyb::NUMPAD_0 + i;
    }
    // The names count from 1 and the codes from F1, hence the - 1: "F15" gets 112 + 15 - 1 = 126.
    for (unsigned i = 1; i <= 15; ++i) (*t)["F" + std::to_string(i)] = Keyb::F1 + i - 1;
    return t;
  }();
  return *table;
}

void stopListening() {
  State& s = state();
  if (s.stage) {
    if (s.downListener) s.stage->removeEventListener(s.downListener);
    if (s.upListener) s.stage->removeEventListener(s.upListener);
  }
  s.stage.reset();
  s.downListener = s.upListener = 0;
}

}  // namespace

std::optional<unsigned> Keyb::codeOf(std::string_view name) {
  const auto& t = names();
  auto it = t.find(name);
  if (it == t.end()) return std::nullopt;
  return it->second;
}

void Keyb::init() {
  stopListening();
  State& s = state();
  s.stage = Plox::stage;
  // Without a stage the earlier listeners are gone and no new ones are made; init has to be called
  // again once there is one. Held keys and handlers survive either way.
  if (!s.stage) return;
  s.downListener = s.stage->addEventListener(runtime::KeyboardEvent::KEY_DOWN, &Keyb::onKeyDown);
  s.upListener = s.stage->addEventListener(runtime::KeyboardEvent::KEY_UP, &Keyb::onKeyUp);
}

void Keyb::onKeyDown(runtime::Event& e) {
  auto* key = dynamic_cast<runtime::KeyboardEvent*>(&e);
  if (key) keyDown(key->keyCode, key->repeat);
}

void Keyb::onKeyUp(runtime::Event& e) {
  auto* key = dynamic_cast<runtime::KeyboardEvent*>(&e);
  if (key) keyUp(key->keyCode);
}

void Keyb::addKeyDown(const Function& fn) {
  // An empty function returns before remove, so the call changes nothing.
  if (!fn) return;
  remove(fn);
  state().keyDowns.add(fn);
}

void Keyb::addKeyUp(const Function& fn) {
  if (!fn) return;
  remove(fn);
  state().keyUps.add(fn);
}

void Keyb::remove(const Function& fn) {
  state().keyDowns.remove(fn);
  state().keyUps.remove(fn);
}

void Keyb::addKeyCode(unsigned code, Handler fn, runtime::Value argument) {
  state().handlers[code] = Binding{std::move(fn), std::move(argument)};
}

void Keyb::addKeyCodes(std::string_view list, const Handler& fn) {
  std::size_t start = 0;
  // For "LEFT,A" the passes take positions 0 to 4 and 5 to 6, binding codes 37 and 65; start is
  // then 7, past the size of 6, and the loop ends. The <= admits a last empty name after a
  // trailing comma, which codeOf does not find.
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view name = list.substr(start, end - start);
    if (auto code = codeOf(name)) addKeyCode(*code, fn, runtime::Value(std::string(name)));
    start = end + 1;
  }
}

void Keyb::removeKeyCode(unsigned code) { state().handlers.erase(code); }

void Keyb::removeAllKeyCodes() { state().handlers.clear(); }

bool Keyb::isDown(unsigned code) { return state().downs.count(code) != 0; }

bool Keyb::isHit(unsigned code) { return state().hits.count(code) != 0; }

void Keyb::keyDown(unsigned code, bool repeat) {
  State& s = state();
  // A repeat of a key held since before we listened, or a fresh press after a key-up we never
  // saw, is still a first press.
  const bool firstPress = !s.downs.count(code) || !repeat;
  // Press key 32 and hold it: the call with repeat false runs the handler, while the later ones
  // with repeat true find 32 in downs and reach only keyDowns.
  if (firstPress) {
    s.hits.insert(code);
    auto it = s.handlers.find(code);
    if (it != s.handlers.end() && it->second.fn) {
      // Copied: the handler may replace or remove itself.
      Binding binding = it->second;
      runtime::Args args;
      if (!binding.argument.isNullish()) args.push_back(binding.argument);
      binding.fn(args);
    }
  }
  // Entered after the handler has run: for a key that was not down, isDown is still false inside
  // its handler but true inside the key-down functions.
  s.downs.insert(code);
  s.keyDowns.call();
  s.hits.clear();
}

void Keyb::keyUp(unsigned code) {
  State& s = state();
  // Erased before the calls, so the key-up functions already see the key as released.
  s.downs.erase(code);
  s.hits.erase(code);
  s.keyUps.call();
}

void Keyb::reset() {
  stopListening();
  State& s = state();
  s.downs.clear();
  s.hits.clear();
  s.handlers.clear();
  s.keyDowns.clear();
  s.keyUps.clear();
}

}  // namespace plox
