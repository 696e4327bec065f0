#pragma once

#include <string>
#include <vector>

#include "framework/data/settings_manager.h"
#include "ui/window.h"

namespace vaultara::app {

// The size a resizable window had when it last closed, kept in the
// program's settings under section (its procedure's name), keys "Width" and
// "Height" in dialog units.
void RestoreWindowSize(ui::Window& window, framework::IniManager& settings,
                       const std::string& section);
void SaveWindowSize(const ui::Window& window, framework::IniManager& settings,
                    const std::string& section);

// Where a control stands, in dialog units.
struct ControlPlace {
  int x = 0, y = 0, width = 0, height = 0;
};
// Every control's place as the window has it now (by number, from 1 at
// index 0): taken once it opened, the places it was declared with, for
// laying it out again at another size.
std::vector<ControlPlace> PlacesOf(const ui::Window& window);

}  // namespace vaultara::app
