/*
 * Declares the vendor's "&Email" and "&URL" buttons with their tips, all 45 by 14 units. It also
 * keeps each button enabled only while a row is highlighted and the address that button hands on
 * is not blank.
 */
#include "app/windows/address_buttons.h"

#include "app/windows/declared_control.h"

namespace vaultara::app {

namespace {

ui::ControlDeclaration AddressButton(const char* text, const char* tip, int x, int y) {
  ui::ControlDeclaration button = Declared(ui::ControlKind::kButton, text, x, y, 45, 14);
  button.tip = tip;
  return button;
}

}  // namespace

ui::ControlDeclaration EmailButton(int x, int y) {
  return AddressButton("&Email", "Send E-mail to vendor", x, y);
}

ui::ControlDeclaration UrlButton(int x, int y) {
  return AddressButton("&URL", "Launch Vendor URL", x, y);
}

void ShowAddressButtons(ui::Window& window, int email_button, int url_button, bool has_row,
                        const std::string& email, const std::string& url) {
  // With has_row false, both buttons are disabled whatever the addresses hold.
  window.SetDisabled(email_button, !has_row || email.empty());
  window.SetDisabled(url_button, !has_row || url.empty());
}

}  // namespace vaultara::app
