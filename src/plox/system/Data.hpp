#pragma once
// The framework's store of values.
//
// Named values: numbers kept by name with a lower and an optional upper bound (max 0 = none), a
// percentage, change listeners and callbacks at exact values. A write that changes nothing does
// nothing; otherwise the value is bounded, the listeners get it, then the callback stored under
// exactly that value runs. Values are held masked in memory; every operation reads and writes
// plain numbers. The first named value made under a name stays registered for good.
//
// Beside them: the configuration `config` (a data tree), the launch parameters `vars`, a keyed
// store for handing results over (`store`/`retrieve`), and the cookie, the persistent store of
// the player's settings named by COOKIE_ID, written through on every change.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "runtime/core/Fn.hpp"
#include "runtime/core/Value.hpp"

namespace plox {

class Data : public std::enable_shared_from_this<Data> {
 public:
  using Listener = runtime::Fn<void(double)>;
  using Reach = runtime::Fn<void()>;
  using Ptr = std::shared_ptr<Data>;

  // ---- class-wide: named values by name (every one but add makes the name on first use) ----
  // They take the name first and so overload the instance operations of the same name.

  // A new named value; registered only when the name is free (otherwise returned unregistered).
  static Ptr add(const std::string& name, double max = 0, Reach onMax = nullptr,
                 Reach onMin = nullptr);
  static Ptr getInstance(const std::string& name);
  static Ptr setup(const std::string& name, double max = 0, Reach onMax = nullptr,
                   Reach onMin = nullptr);
  // nullptr (and no change) without a function.
  static Ptr addReach(const std::string& name, double value, Reach fn);
  static Ptr addListener(const std::string& name, Listener fn);
  static Ptr reset(const std::string& name);
  // Returns the value given, not the bounded one.
  static double set(const std::string& name, double value);
  static double get(const std::string& name);
  static double getPercent(const std::string& name);
  static std::optional<double> increase(const std::string& name, double n = 1);
  static bool exists(const std::string& name);

  // ---- class-wide: configuration, launch parameters, keyed store, cookie ----

  // The cookie's store name; set before start-up.
  static constexpr const char* DEFAULT_COOKIE_ID = "Plox";
  static inline std::string COOKIE_ID = DEFAULT_COOKIE_ID;
  static inline runtime::Value config = runtime::Value::node();
  static inline std::map<std::string, std::string> vars;
  static inline std::map<std::string, runtime::Value> temp;
  static inline std::map<std::string, runtime::Value> data;

  // Start-up: config's "gameobjects" becomes an empty map, the launch parameters are copied into
  // vars, the cookie is opened under COOKIE_ID.
  static void init();
  // Copies every top-level entry of the tree into config, replacing entries of the same key.
  static void loadConfig(const runtime::Value& tree);
  static runtime::Value store(const std::string& key, runtime::Value value, bool temporary = true);
  // The temporary value when it is true in a test, else the persistent one (or undefined); the
  // temporary key is dropped when `remove`.
  static runtime::Value retrieve(const std::string& key, bool remove = true);

  // Undefined when the key is not set (or the cookie is not open).
  static runtime::Value getCookie(const std::string& key);
  // Stored in the cookie and written to storage at once.
  static void setCookie(const std::string& key, runtime::Value value);
  static void flush();
  static bool cookieOpen();

  // Forgets every named value, the configuration, the keyed store and the open cookie (tests).
  static void clear();
  // clear(), and the cookie's name back to DEFAULT_COOKIE_ID (tests; `reset` is the named
  // values' own).
  static void clearAll();

  // ---- instance ----

  const std::string& name() const { return name_; }
  double value() const;
  // A write (see above).
  void value(double v);
  double percent() const;

  // Sets max, stores onMin at the current min and onMax at the new max (in that order, so onMax
  // wins when both are 0), then resets.
  Ptr setup(double newMax = 0, Reach onMax = nullptr, Reach onMin = nullptr);
  // Stored under `at`, or under the current max for -1; one function per number. nullptr without
  // a function.
  Ptr addReach(double at = -1, Reach fn = nullptr);
  Ptr addListener(Listener fn);
  Ptr reset();
  // Adds n, bounded; the callbacks stored at the whole steps between the old value and the new
  // one run in step order (the value unchanged meanwhile), then the new value is written and
  // always announced. Nothing for 0 or NaN.
  std::optional<double> increase(double n = 1);

  double initial = 0;
  double min = 0;
  double max = 0;

  struct Token;
  Data(const Token&, std::string name);
  Data(const Data&) = delete;
  Data& operator=(const Data&) = delete;

 private:
  static Ptr make(const std::string& name, double max, Reach onMax, Reach onMin);
  void write(double v, bool announceAlways);
  // Stores the value and its percentage under a fresh mask.
  void keep(double v, double percent);
  void callReach(double at);

  std::string name_;
  // The value and the percentage XOR a key that changes on every write: no plain copy of the
  // number sits in memory (with max 100 the percentage would be one).
  std::uint64_t masked_ = 0;
  std::uint64_t maskedPercent_ = 0;
  std::uint64_t mask_ = 0;
  bool hasValue_ = false;
  runtime::FnRegistry<void(double)> listeners_;
  std::map<double, Reach> reach_;
};

}  // namespace plox
