#include "plox/system/Data.hpp"

#include <bit>
#include <chrono>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "runtime/core/Trace.hpp"
#include "runtime/io/SharedObject.hpp"
#include "runtime/services/LaunchParameters.hpp"

namespace plox {

struct Data::Token {};

namespace {

std::unordered_map<std::string, Data::Ptr>& registry() {
  static auto* r = new std::unordered_map<std::string, Data::Ptr>;
  return *r;
}

// Mask keys: splitmix64 over a seed taken from the clock and an address, so masks differ from
// run to run.
std::uint64_t nextMask() {
  static std::uint64_t state =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      reinterpret_cast<std::uintptr_t>(&state);
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

// ---- named values, class-wide ----

Data::Data(const Token&, std::string name) : name_(std::move(name)) {}

Data::Ptr Data::make(const std::string& name, double newMax, Reach onMax, Reach onMin) {
  auto d = std::make_shared<Data>(Token{}, name);
  // Registered before its first write (keeping the first one made under the name): a callback
  // that the construction's reset calls and that reads the name must reach this value, not make
  // a bare one that would take the name.
  registry().emplace(name, d);
  d->setup(newMax, std::move(onMax), std::move(onMin));
  return d;
}

Data::Ptr Data::add(const std::string& name, double newMax, Reach onMax, Reach onMin) {
  return make(name, newMax, std::move(onMax), std::move(onMin));
}

Data::Ptr Data::getInstance(const std::string& name) {
  auto& r = registry();
  if (auto it = r.find(name); it != r.end()) return it->second;
  return add(name);
}

Data::Ptr Data::setup(const std::string& name, double newMax, Reach onMax, Reach onMin) {
  return getInstance(name)->setup(newMax, std::move(onMax), std::move(onMin));
}

Data::Ptr Data::addReach(const std::string& name, double at, Reach fn) {
  return getInstance(name)->addReach(at, std::move(fn));
}

Data::Ptr Data::addListener(const std::string& name, Listener fn) {
  return getInstance(name)->addListener(std::move(fn));
}

Data::Ptr Data::reset(const std::string& name) { return getInstance(name)->reset(); }

double Data::set(const std::string& name, double v) {
  getInstance(name)->value(v);
  return v;
}

double Data::get(const std::string& name) { return getInstance(name)->value(); }

double Data::getPercent(const std::string& name) { return getInstance(name)->percent(); }

std::optional<double> Data::increase(const std::string& name, double n) {
  return getInstance(name)->increase(n);
}

bool Data::exists(const std::string& name) { return registry().count(name) != 0; }

// ---- named values, instance ----

double Data::value() const {
  return hasValue_ ? std::bit_cast<double>(masked_ ^ mask_) : std::nan("");
}

void Data::value(double v) { write(v, false); }

double Data::percent() const {
  return hasValue_ ? std::bit_cast<double>(maskedPercent_ ^ mask_) : 0;
}

void Data::keep(double v, double percent) {
  mask_ = nextMask();
  masked_ = std::bit_cast<std::uint64_t>(v) ^ mask_;
  maskedPercent_ = std::bit_cast<std::uint64_t>(percent) ^ mask_;
  hasValue_ = true;
}

void Data::write(double v, bool announceAlways) {
  if (!announceAlways && hasValue_ && v == value()) return;
  Ptr self = shared_from_this();  // a listener may drop the last outside handle
  double s = v;
  if (s < min) {
    s = min;
  } else if (max != 0 && max > min && s > max) {
    s = max;
  }
  keep(s, (min + s) * 100 / max);
  listeners_.call(s);
  callReach(s);
}

void Data::callReach(double at) {
  // NaN is no key (it would break the map's order, and a write of NaN lands on no number).
  if (std::isnan(at)) return;
  auto it = reach_.find(at);
  if (it == reach_.end()) return;
  Reach fn = it->second;  // the callback may replace itself
  fn();
}

Data::Ptr Data::setup(double newMax, Reach onMax, Reach onMin) {
  max = newMax;
  if (onMin && !std::isnan(min)) reach_[min] = std::move(onMin);
  if (onMax && !std::isnan(newMax)) reach_[newMax] = std::move(onMax);
  return reset();
}

Data::Ptr Data::addReach(double at, Reach fn) {
  if (!fn) return nullptr;
  const double key = at == -1 ? max : at;
  // NaN is equal to nothing, so no write could ever land on it.
  if (!std::isnan(key)) reach_[key] = std::move(fn);
  return shared_from_this();
}

Data::Ptr Data::addListener(Listener fn) {
  listeners_.add(std::move(fn));
  return shared_from_this();
}

Data::Ptr Data::reset() {
  value(initial);
  return shared_from_this();
}

std::optional<double> Data::increase(double n) {
  if (n == 0 || std::isnan(n)) return std::nullopt;
  Ptr self = shared_from_this();
  const double old = value();
  double t = old + n;
  if (t < min) {
    t = min;
  } else if (max > min && t > max) {
    t = max;
  }
  // The steps old ± 1, old ± 2, ... strictly between old and t. Only steps that hold a callback
  // matter, so the walk goes from one stored number to the next instead of one unit at a time
  // (which never ends toward an infinite target and takes |n| turns for a huge n). The map is
  // searched again after each call: a callback may add or replace callbacks further on.
  auto isStep = [old](double at, bool up) {
    const double k = std::round(up ? at - old : old - at);
    return k >= 1 && (up ? old + k : old - k) == at;
  };
  double at = old;
  if (t > old) {
    for (;;) {
      auto it = reach_.upper_bound(at);
      if (it == reach_.end() || !(it->first < t)) break;
      at = it->first;
      if (isStep(at, true)) callReach(at);
    }
  } else if (t < old) {
    for (;;) {
      auto it = reach_.lower_bound(at);
      if (it == reach_.begin()) break;
      --it;
      if (!(it->first > t)) break;
      at = it->first;
      if (isStep(at, false)) callReach(at);
    }
  }
  write(t, true);
  return t;
}

// ---- configuration and keyed store ----

void Data::loadConfig(const runtime::Value& tree) {
  if (!config.isNode()) config = runtime::Value::node();
  const auto& src = tree.asNode();
  if (!src) return;
  const auto& dst = config.asNode();
  const auto& list = src->list();
  for (std::size_t i = 0; i < list.size(); ++i) dst->setAt(i, list[i]);
  for (const auto& [key, v] : src->members()) dst->set(key, v);
}

runtime::Value Data::store(const std::string& key, runtime::Value v, bool temporary) {
  (temporary ? temp : data)[key] = v;
  return v;
}

runtime::Value Data::retrieve(const std::string& key, bool remove) {
  runtime::Value result;
  auto t = temp.find(key);
  if (t != temp.end() && runtime::truthy(t->second)) {
    result = t->second;
  } else if (auto d = data.find(key); d != data.end()) {
    result = d->second;
  }
  if (remove && t != temp.end()) temp.erase(t);
  return result;
}

}  // namespace plox

// ---- cookie ----
namespace plox {
namespace {

struct Cookie {
  std::shared_ptr<runtime::SharedObject> store;
  // Used when COOKIE_ID is no valid store name: the settings still work for this run.
  runtime::Value memory;
};

Cookie& cookie() {
  static auto* c = new Cookie;
  return *c;
}

const runtime::Value* cookieData() {
  Cookie& c = cookie();
  if (c.store) return &c.store->data();
  if (c.memory.isNode()) return &c.memory;
  return nullptr;
}

void copyLaunchParameters() {
  for (const auto& [name, text] : runtime::LaunchParameters::parameters()) Data::vars[name] = text;
}

}  // namespace

void Data::init() {
  if (!config.isNode()) config = runtime::Value::node();
  config.set("gameobjects", runtime::Value::node());
  copyLaunchParameters();
  Cookie& c = cookie();
  c.store = runtime::SharedObject::getLocal(COOKIE_ID);
  c.memory = runtime::Value();
  if (!c.store) {
    runtime::trace("[Data::init] the cookie \"" + COOKIE_ID +
                   "\" cannot be stored; settings last for this run only");
    c.memory = runtime::Value::node();
  }
}

runtime::Value Data::getCookie(const std::string& key) {
  const runtime::Value* d = cookieData();
  if (!d || !d->has(key)) return runtime::Value();
  return (*d)[key];
}

void Data::setCookie(const std::string& key, runtime::Value v) {
  const runtime::Value* d = cookieData();
  if (!d) {
    runtime::trace("[Data::setCookie] the cookie is not open: " + key + " not kept");
    return;
  }
  d->set(key, std::move(v));
  // Written through: a setting lost on a kill would be lost data.
  flush();
}

void Data::flush() {
  // A store that cannot be written keeps the values for this run; it traced why.
  if (auto& store = cookie().store) (void)store->flush();
}

bool Data::cookieOpen() { return cookieData() != nullptr; }

void Data::clear() {
  registry().clear();
  config = runtime::Value::node();
  vars.clear();
  temp.clear();
  data.clear();
  cookie() = Cookie{};
}

void Data::clearAll() {
  clear();
  COOKIE_ID = DEFAULT_COOKIE_ID;
}

}  // namespace plox
