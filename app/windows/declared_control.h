#pragma once

#include <string>

#include "ui/control_declaration.h"

namespace vaultara::app {

// A control of kind with text at x, y of width by height dialog units.
ui::ControlDeclaration Declared(ui::ControlKind kind, std::string text, int x, int y, int width,
                                int height);

}  // namespace vaultara::app
