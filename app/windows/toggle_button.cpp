/*
 * Keeps a yes-or-no state in a button's text, as a four-character mark before the caption; the
 * state lives only in that text.
 */
#include "app/windows/toggle_button.h"

#include "app/windows/declared_control.h"

namespace vaultara::app {
namespace {
constexpr size_t kMarkLength = 4;
}

std::string ToggleText(const std::string& caption, bool on) {
  return (on ? "[x] " : "[ ] ") + caption;
}

ui::ControlDeclaration ToggleButton(const std::string& caption, bool on, int x, int y) {
  return Declared(ui::ControlKind::kButton, ToggleText(caption, on), x, y, 90, 13);
}

bool ToggleIsOn(const ui::Window& window, int control) {
  // rfind at position 0 tests only for the prefix.
  return window.Text(control).rfind("[x] ", 0) == 0;
}

bool Toggle(ui::Window& window, int control) {
  const bool on = !ToggleIsOn(window, control);
  const std::string text = window.Text(control);
  // Drops the first four characters whatever they are, so "[ ] Upper" becomes "[x] Upper"; text
  // shorter than the mark is kept whole.
  window.SetText(control,
                 ToggleText(text.size() >= kMarkLength ? text.substr(kMarkLength) : text, on));
  return on;
}

}  // namespace vaultara::app
