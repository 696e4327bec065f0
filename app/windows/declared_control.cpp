#include "app/windows/declared_control.h"

#include <utility>

namespace vaultara::app {

ui::ControlDeclaration Declared(ui::ControlKind kind, std::string text, int x, int y, int width,
                                int height) {
  ui::ControlDeclaration c;
  c.kind = static_cast<int>(kind);
  c.text = std::move(text);
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  return c;
}

}  // namespace vaultara::app
