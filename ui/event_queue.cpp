/*
 * Guards a first-in-first-out deque of events with one mutex, so Post from any thread and Take or
 * Empty from the window's loop never interleave.
 */
#include "ui/event_queue.h"

namespace vaultara::ui {

void EventQueue::Post(const Event& event) {
  std::lock_guard lock(mutex_);
  events_.push_back(event);
}

std::optional<Event> EventQueue::Take() {
  std::lock_guard lock(mutex_);
  if (events_.empty()) return std::nullopt;
  // The front event is copied out before pop_front destroys it.
  Event e = events_.front();
  events_.pop_front();
  return e;
}

bool EventQueue::Empty() const {
  std::lock_guard lock(mutex_);
  return events_.empty();
}

}  // namespace vaultara::ui
