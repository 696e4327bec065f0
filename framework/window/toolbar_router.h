#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/window/window_component.h"

namespace vaultara::framework {

class ProcedureWindow;

// The standard toolbar's buttons, by their fixed control numbers; 3000 to
// 3019 are the toolbar's range.
namespace toolbar {
inline constexpr int32_t kFirst = 3000;
inline constexpr int32_t kInsert = 3001;
inline constexpr int32_t kChange = 3002;
inline constexpr int32_t kDelete = 3003;
inline constexpr int32_t kSelect = 3004;
inline constexpr int32_t kBottom = 3005;
inline constexpr int32_t kTop = 3006;
inline constexpr int32_t kPageDown = 3007;
inline constexpr int32_t kPageUp = 3008;
inline constexpr int32_t kDown = 3009;
inline constexpr int32_t kUp = 3010;
inline constexpr int32_t kLocate = 3011;
inline constexpr int32_t kHistory = 3012;
inline constexpr int32_t kHelp = 3013;
inline constexpr int32_t kLast = 3019;
}  // namespace toolbar

// One part of a window that the toolbar can serve: the form, or one of the
// window's browse lists. It enables the toolbar's buttons and sets their
// tips for itself, and turns a pressed toolbar button into its own action.
// A window without toolbar controls is served all the same: enabling and
// tips then reach no control.
class ToolbarTarget {
 public:
  virtual ~ToolbarTarget() = default;

  // Enables and disables the toolbar's buttons for this part.
  virtual void ShowButtonStates() = 0;
  // Sets the tips of this part's tip table, then ShowButtonStates.
  virtual void ApplyTips();
  // Whether this part takes the toolbar now (after applying its tips).
  virtual bool ClaimToolbar() = 0;
  // Acts on the toolbar button just accepted in window; a form stores the
  // button in *navigation when it saves and moves on.
  virtual void HandleToolbarEvent(int32_t* navigation, ProcedureWindow& window) = 0;

  int32_t Control = 0;  // the browse's list control; -1 for the form
  int32_t HelpButton = 0;
  int32_t InsertButton = 0;
  int32_t ChangeButton = 0;
  int32_t DeleteButton = 0;
  int32_t SelectButton = 0;
  int32_t LocateButton = 0;
  // The window served; set when the target is registered.
  ProcedureWindow* Window = nullptr;

 protected:
  // The packed tip table for this part's state.
  virtual std::string_view TipTable() const = 0;
  // Enables or disables a toolbar button, or a range of them.
  void Enable(int32_t first, int32_t last, bool enabled) const;
  // Whether the part's own button exists and is not disabled.
  bool Usable(int32_t button) const;
  // Presses F1 in the window, as the help button asks.
  void PressHelp() const;
  // Posts accepted to one of the part's own buttons (when it has it).
  void PressOwn(int32_t button) const;
};

// The form as a toolbar target: saving and moving on, the history button.
class FormToolbarTarget : public ToolbarTarget {
 public:
  void ShowButtonStates() override;
  bool ClaimToolbar() override;
  void HandleToolbarEvent(int32_t* navigation, ProcedureWindow& window) override;

  uint8_t Request = 0;   // the window's request when it started
  bool History = false;  // the window has a history key

 protected:
  std::string_view TipTable() const override;
};

// A browse list as a toolbar target: scrolling its list and pressing its
// own buttons.
class BrowseToolbarTarget : public ToolbarTarget {
 public:
  void ShowButtonStates() override;
  // Only while its list can be seen, so that the browse on the tab shown
  // takes the toolbar.
  bool ClaimToolbar() override;
  void HandleToolbarEvent(int32_t* navigation, ProcedureWindow& window) override;

  WindowComponent* Browse = nullptr;

 protected:
  std::string_view TipTable() const override;
};

// Decides which part of a window the toolbar serves, and hands it the
// toolbar's buttons. The targets belong to the caller and must outlive the
// router's use of them.
class ToolbarRouter {
 public:
  // Starts with no target, serving window.
  void Initialise(ProcedureWindow& window);
  void Kill();
  // The current target's button states.
  void ShowButtonStates();
  // Hands the accepted toolbar button to the current target.
  void HandleEvent(int32_t* navigation, ProcedureWindow& window);
  // Registers target under control (its list, -1 for the form), kept in
  // order of control number.
  void RegisterTarget(ToolbarTarget& target, int32_t control);
  // Makes the target of control current and applies its tips; with 0, every
  // target is asked to claim the toolbar and the last that does wins.
  void ChooseTarget(int32_t control);

  ToolbarTarget* Current() const { return current_; }

  std::vector<std::pair<int32_t, ToolbarTarget*>> LIST;

 private:
  ProcedureWindow* window_ = nullptr;
  ToolbarTarget* current_ = nullptr;
};

// A packed tip table: a one-byte count, then for each tip its control as an
// unsigned 16-bit little-endian number and its text after a length byte.
std::string PackTips(const std::vector<std::pair<int32_t, std::string_view>>& tips);

}  // namespace vaultara::framework
