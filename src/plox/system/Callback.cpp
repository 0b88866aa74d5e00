#include "plox/system/Callback.hpp"

#include <map>
#include <utility>

#include "plox/system/Motor.hpp"
#include "runtime/core/Trace.hpp"

namespace plox {

namespace {

using Functions = runtime::FnRegistry<void(const runtime::Value&)>;

std::map<std::string, std::shared_ptr<Functions>>& keys() {
  static std::map<std::string, std::shared_ptr<Functions>> registry;
  return registry;
}

// Function -> the counter getInstance last made for it (held weakly: a counter nobody can
// answer any more has nothing to stop).
std::vector<std::pair<runtime::FnKey, std::weak_ptr<Callback>>>& instances() {
  static std::vector<std::pair<runtime::FnKey, std::weak_ptr<Callback>>> made;
  return made;
}

constexpr std::uintptr_t START_STEP = 1;

}  // namespace

// ---- class-wide ----

bool Callback::add(const std::string& key, const Function& fn, bool clearFirst) {
  if (clearFirst) clear(key);
  auto& registry = keys();
  auto it = registry.find(key);
  const bool existed = it != registry.end();
  if (!existed) it = registry.emplace(key, std::make_shared<Functions>()).first;
  if (fn) it->second->add(fn);
  return existed;
}

void Callback::resolve(const std::string& key, const runtime::Value& data, bool clear) {
  auto it = keys().find(key);
  if (it == keys().end()) return;
  // Held: a function may forget or re-register the key while it is walked.
  std::shared_ptr<Functions> functions = it->second;
  // Nothing, 0, not-a-number, false and the empty text are no answer to pass on.
  const runtime::Value argument = data.toBoolean() ? data : runtime::Value();
  functions->call(argument);
  if (clear) {
    // Only the set that was resolved: a function may have registered the key anew.
    auto now = keys().find(key);
    if (now != keys().end() && now->second == functions) keys().erase(now);
  }
}

void Callback::clear(const std::string& key) { keys().erase(key); }

bool Callback::has(const std::string& key) { return keys().count(key) != 0; }

void Callback::onError(const runtime::Value& error) {
  runtime::trace("ERROR! " + error.toString());
}

void Callback::traceMe() {
  for (const auto& [key, functions] : keys()) runtime::trace("key " + key);
}

Callback::Ptr Callback::getInstance(const Joined& fn) {
  auto& made = instances();
  Ptr counter = create(fn);
  for (auto& [key, weak] : made) {
    if (key == fn.key()) {
      if (Ptr earlier = weak.lock()) earlier->stop();
      weak = counter;
      return counter;
    }
  }
  std::erase_if(made, [](const auto& entry) { return entry.second.expired(); });
  made.emplace_back(fn.key(), counter);
  return counter;
}

void Callback::reset() {
  for (auto& [key, weak] : instances())
    if (Ptr counter = weak.lock()) counter->stop();
  instances().clear();
  keys().clear();
}

// ---- instance ----

Callback::Ptr Callback::create(const Joined& fn) { return std::make_shared<Callback>(fn); }

Callback::Callback(Joined fn) : callback(std::move(fn)) {}

runtime::Fn<void()> Callback::startStep() {
  // The frame loop holds the counter until its first tick: a caller need not keep it.
  return runtime::Fn<void()>::keyed(this, START_STEP,
                                    [self = shared_from_this()] { self->onStart(); });
}

runtime::FnKey Callback::startKey() const {
  return runtime::Fn<void()>::keyed(this, START_STEP, [] {}).key();
}

Callback::Function Callback::listener() {
  ++count;
  Motor::add(startStep());
  Ptr self = shared_from_this();
  return Function([self](const runtime::Value& value) {
    if (!value.isNullish()) self->data.push_back(value);
    if (self->count > 0) --self->count;
    self->check();
  });
}

void Callback::onStart() {
  Ptr self = shared_from_this();  // the step's own hold goes with its registration
  Motor::removeKey(startKey());
  isPlaying = true;
  check();
}

void Callback::check() {
  if (!isPlaying || count != 0 || fired_) return;
  fired_ = true;
  runtime::Value results = runtime::Value::node();
  for (const runtime::Value& v : data) results.push(v);
  Joined fn = callback;
  fn(results);
}

void Callback::stop() {
  isPlaying = false;
  count = 0;
  data.clear();
  fired_ = false;
  Motor::removeKey(startKey());
}

}  // namespace plox
