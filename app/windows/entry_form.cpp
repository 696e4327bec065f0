#include "app/windows/entry_form.h"

#include "framework/window/request_codes.h"

namespace vaultara::app {

using framework::Global;

// Not built yet: every request is abandoned.
uint8_t UpdateProduct(ui::WindowEngine& /*engine*/, GlobalObjects& /*globals*/,
                      platform::DesktopLauncher& /*desktop*/) {
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseCancelled;
  return Global().response;
}

}  // namespace vaultara::app
