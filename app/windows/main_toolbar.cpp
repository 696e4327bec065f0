/*
 * Declares the toolbar's buttons in kButtons' order, each with its theme icon and tip, and skipped
 * when tabbing.
 */
#include "app/windows/main_toolbar.h"

#include <string>

#include "app/windows/declared_control.h"

namespace vaultara::app {

std::vector<ui::ControlDeclaration> MainToolbarButtons() {
  std::vector<ui::ControlDeclaration> buttons;
  int x = 4;
  for (const main_toolbar::Button& b : main_toolbar::kButtons) {
    ui::ControlDeclaration c = Declared(ui::ControlKind::kButton, "", x, 2, 16, 14);
    c.icon = std::string(ui::icon::kThemePrefix) + b.icon;
    c.tip = b.tip;
    c.settings = ui::setting::kSkip;
    buttons.push_back(std::move(c));
    // Buttons are 16 wide on an 18 step. Open URL's gap makes Search start 40 on: 94, then 134.
    x += 18;
    // The lock's place.
    if (b.number == main_toolbar::kOpenUrl) x += 22;
  }
  return buttons;
}

}  // namespace vaultara::app
