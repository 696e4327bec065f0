#pragma once

#include <cstdint>

#include "app/global_objects.h"
#include "platform/desktop_launcher.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The procedure that adds, changes, shows or deletes one password entry
// ("Update Product"; procedure "PROfe"): runs the form with the global
// request and leaves its response in the global response (and returns it).
// The desktop is the one the vendor browse of its look-up hands addresses
// to.
uint8_t UpdateProduct(ui::WindowEngine& engine, GlobalObjects& globals,
                      platform::DesktopLauncher& desktop = platform::RealDesktopLauncher());

}  // namespace vaultara::app
