/*
 * Stores listeners in one priority-ordered list of shared entries and calls those matching an
 * event's type and phase. Dispatching copies the matching entries first, and every removal path
 * marks an entry as removed as well as dropping it, so a running dispatch learns of the change
 * through the shared flag. That is also how it survives the dispatcher's own destruction.
 */
#include "runtime/core/EventDispatcher.hpp"

#include <algorithm>

namespace runtime {
namespace {
// One counter serves all dispatchers and starts at 1, so 0 is not handed out as an ID.
ListenerId nextListenerId() {
  static ListenerId next = 0;
  return ++next;
}
}  // namespace

EventDispatcher::~EventDispatcher() {
  // A dispatch in progress holds its own references; mark the entries so it stops calling them.
  for (auto& e : entries_) e->removed = true;
}

ListenerId EventDispatcher::addEventListener(const std::string& type, Listener fn, bool useCapture,
                                             int priority) {
  auto entry =
      std::make_shared<Entry>(Entry{nextListenerId(), type, std::move(fn), useCapture, priority});
  // Keep the list ordered by priority, stable for equal priorities.
  auto pos = std::find_if(entries_.begin(), entries_.end(),
                          [&](const std::shared_ptr<Entry>& e) { return e->priority < priority; });
  // With priorities 5, 3, 3, 0 a new 3 goes before the 0, after its equals.
  entries_.insert(pos, entry);
  // Called after the insert, so an override already finds the listener registered.
  listenerAdded(type);
  return entry->id;
}

bool EventDispatcher::removeEventListener(ListenerId id) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const std::shared_ptr<Entry>& e) { return e->id == id; });
  if (it == entries_.end()) return false;
  (*it)->removed = true;
  entries_.erase(it);
  return true;
}

void EventDispatcher::removeEventListeners(const std::string& type) {
  std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
    if (e->type != type) return false;
    e->removed = true;
    return true;
  });
}

void EventDispatcher::removeAllEventListeners() {
  for (auto& e : entries_) e->removed = true;
  entries_.clear();
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const std::shared_ptr<Entry>& e) { return e->type == type; });
}

bool EventDispatcher::dispatchEvent(Event& e) {
  e.setTarget(this);
  e.setPhase(Event::AT_TARGET);
  notifyListeners(e, false);
  // Reads only the event, since a listener may have destroyed this dispatcher.
  return !e.isDefaultPrevented();
}

void EventDispatcher::notifyListeners(Event& e, bool capturePhase) {
  std::vector<std::shared_ptr<Entry>> snapshot;
  for (const auto& entry : entries_) {
    if (entry->type == e.type() && entry->capture == capturePhase) snapshot.push_back(entry);
  }
  e.setCurrentTarget(this);
  // `this` may die inside a listener: only the snapshot is touched after the first call.
  for (const auto& entry : snapshot) {
    // An earlier listener in this walk may have removed it.
    if (entry->removed) continue;
    entry->fn(e);
    if (e.immediatePropagationStopped()) break;
  }
}

}  // namespace runtime
