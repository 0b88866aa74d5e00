#pragma once
// Answers of asynchronous requests, by key, and join counters.
//
// Class-wide, a registry of waiting functions keyed by a request name: a caller registers its
// function under the key, the code that gets the answer resolves the key, and every waiting
// function is called with the answer. `add` tells whether the key was registered already, so a
// caller can join a request under way instead of sending a second one. Functions are keyed by
// the function itself (adding one twice is once); no call order is promised.
//
// An instance is a join counter: it hands out result functions (`listener`) and calls its one
// function with every result, in the order they came, once all have answered. It never fires
// before its first tick in the frame loop's update phase, so answers given at once, inside the
// request calls, are joined too; once fired, a late result does not fire it again.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Fn.hpp"
#include "runtime/core/Value.hpp"

namespace plox {

class Callback : public std::enable_shared_from_this<Callback> {
 public:
  using Ptr = std::shared_ptr<Callback>;
  // Called with the answer, or with undefined when the answer is nothing, 0, not-a-number,
  // false or an empty text (a call "without argument").
  using Function = runtime::Fn<void(const runtime::Value& data)>;
  // Called with the list of results.
  using Joined = runtime::Fn<void(const runtime::Value& results)>;

  // ---- class-wide: the registry ----

  // With clearFirst the key is forgotten first. Returns whether the key was registered before
  // this call; registers it (with no functions) when it was not; adds the function when given.
  static bool add(const std::string& key, const Function& fn = nullptr, bool clearFirst = false);
  // Nothing for a key that is not registered; else every function of the key is called (see
  // Function), then the key is forgotten when `clear` is true.
  static void resolve(const std::string& key, const runtime::Value& data = runtime::Value(),
                      bool clear = false);
  // Forgets the key and its functions.
  static void clear(const std::string& key);
  static bool has(const std::string& key);
  // "ERROR!" and the error to the debug trace: the error handler of backend requests.
  static void onError(const runtime::Value& error);
  // "key" and the key to the debug trace, for every registered key.
  static void traceMe();
  // Stops the counter that getInstance last made for the same function (it will never call
  // back), makes a new one for the function, records it and returns it.
  static Ptr getInstance(const Joined& fn);

  // Forgets every key and every recorded counter (tests).
  static void reset();

  // ---- instance: the join counter ----

  // A counter for the function, cleared.
  static Ptr create(const Joined& fn);

  // A result function: counts one more awaited result and makes sure the counter checks at
  // its first tick. Called with a value (nothing: counted but not listed).
  Function listener();
  // Cleared: not playing, count 0, no results, out of the frame loop; it will not fire.
  void stop();

  Joined callback;
  // Result functions handed out and not yet answered.
  std::uint32_t count = 0;
  // Set at the counter's first tick.
  bool isPlaying = false;
  // The results in the order they arrived.
  std::vector<runtime::Value> data;

  explicit Callback(Joined fn);

 private:
  void onStart();
  void check();
  runtime::Fn<void()> startStep();
  runtime::FnKey startKey() const;
  // Fires once; stop() makes it ready again.
  bool fired_ = false;
};

}  // namespace plox
