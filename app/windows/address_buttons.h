#pragma once

#include <string>

#include "ui/control_declaration.h"
#include "ui/window.h"

namespace vaultara::app {

// The buttons that hand a vendor's addresses to the desktop: "&Email" (tip
// "Send E-mail to vendor") and "&URL" (tip "Launch Vendor URL"), 45 by 14
// dialog units at x, y.
ui::ControlDeclaration EmailButton(int x, int y);
ui::ControlDeclaration UrlButton(int x, int y);

// Disables each button while there is no highlighted row or its address is
// blank, so that nothing is handed on.
void ShowAddressButtons(ui::Window& window, int email_button, int url_button, bool has_row,
                        const std::string& email, const std::string& url);

}  // namespace vaultara::app
