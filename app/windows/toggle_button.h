#pragma once

#include <string>

#include "ui/control_declaration.h"
#include "ui/window.h"

namespace vaultara::app {

// A button that stands for a yes-or-no choice, its text starting with "[x] "
// when on and "[ ] " when off; each press turns it over. (The window engine
// has no check boxes.)
std::string ToggleText(const std::string& caption, bool on);
// Such a button at x, y, 90 by 13 dialog units.
ui::ControlDeclaration ToggleButton(const std::string& caption, bool on, int x, int y);
bool ToggleIsOn(const ui::Window& window, int control);
// Turns the button over and returns what it is now.
bool Toggle(ui::Window& window, int control);

}  // namespace vaultara::app
