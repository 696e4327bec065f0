#pragma once

#include <cstdint>

namespace vaultara::framework {

// A part of a window that takes part in its events: a browse list, the
// history list of the message window, and the like. The procedure window
// calls these operations in this order of slots; a component belongs to
// whoever made it, and Dispose is its last call from the window.
class WindowComponent {
 public:
  virtual ~WindowComponent() = default;

  // The window has removed the component at its shutdown.
  virtual void Dispose() = 0;
  // Loads what the component shows again; force reloads even what seems
  // current.
  virtual void Refresh(bool force) = 0;
  // Whether the component wants a refresh after the event just handled.
  virtual bool NeedsRefresh() = 0;
  // Registers the alert keys the component reacts to.
  virtual void RegisterAlerts() = 0;
  // Takes part in the current event after the window's own handlers: a level,
  // LevelBenign to let the next component and the engine go on.
  virtual int32_t HandleEvent() = 0;
  // Copies what its controls show into their variables.
  virtual void PushControls() = 0;
  // Shows its values after every component has been refreshed.
  virtual void ShowValues() = 0;
};

}  // namespace vaultara::framework
