#pragma once
// Listener registry with IDs. A dispatch walks a snapshot of the listeners, so a listener may add
// or remove listeners (or destroy the dispatcher's owner's other listeners) safely: removed
// listeners are skipped, added ones wait for the next dispatch.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Event.hpp"
#include "runtime/core/Object.hpp"

namespace runtime {

using ListenerId = std::uint64_t;

class EventDispatcher : public Object {
 public:
  using Listener = std::function<void(Event&)>;

  EventDispatcher() = default;
  ~EventDispatcher() override;

  // Higher priority runs first; equal priorities run in the order they were added.
  ListenerId addEventListener(const std::string& type, Listener fn, bool useCapture = false,
                              int priority = 0);
  bool removeEventListener(ListenerId id);
  void removeEventListeners(const std::string& type);
  void removeAllEventListeners();
  bool hasEventListener(const std::string& type) const;

  // Plain dispatch: the target phase only. Display objects override this with capture and
  // bubbling through their ancestors. Returns false when the default was prevented.
  virtual bool dispatchEvent(Event& e);

  // Calls this object's listeners for `e` registered for the capture phase or the others.
  void notifyListeners(Event& e, bool capturePhase);

 protected:
  // After a listener was added (display objects sign up for frame broadcasts here).
  virtual void listenerAdded(const std::string& type) { (void)type; }

 private:
  struct Entry {
    ListenerId id;
    std::string type;
    Listener fn;
    bool capture;
    int priority;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace runtime
