#pragma once

#include <deque>
#include <mutex>
#include <optional>

#include "ui/event_codes.h"

namespace vaultara::ui {

// The events waiting for one window, first in first out. Posting is safe from
// any thread (a helper thread posts back to the window's own thread); taking
// is done by the window's loop.
class EventQueue {
 public:
  void Post(const Event& event);
  // The oldest event, removed; nullopt when none waits.
  std::optional<Event> Take();
  bool Empty() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Event> events_;
};

}  // namespace vaultara::ui
