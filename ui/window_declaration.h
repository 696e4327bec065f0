#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/control_declaration.h"

namespace vaultara::ui {

// A window as declared: its own settings and its controls in order.
struct WindowDeclaration {
  std::string title;
  std::string font = "MS Sans Serif";
  int font_size = 8;
  std::string icon;
  int x = kAuto, y = kAuto, width = 0, height = 0;
  uint32_t settings = 0;  // setting::kImmediate makes opening follow with sized
  std::vector<ControlDeclaration> controls;
};

}  // namespace vaultara::ui
