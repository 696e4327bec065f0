#include "app/windows/main_window.h"

#include "app/windows/login_window.h"

namespace vaultara::app {

// Not built yet: only the login runs.
void RunMainWindow(ui::WindowEngine& engine, MainWindowContext& context) {
  Login(engine, context.globals.errors, context.opener, context.platform, context.settings_file,
        context.initial_file);
}

}  // namespace vaultara::app
