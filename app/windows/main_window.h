#pragma once

#include <string>

#include "app/global_objects.h"
#include "app/password_file_opener.h"
#include "app/windows/recent_files.h"
#include "platform/desktop_launcher.h"
#include "platform/platform.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// What the main window is given by the program: the global objects (started),
// the opener its logins prove passwords with, the platform, the desktop that
// receives e-mail and web addresses, the settings file of the recent files,
// and the file name the first login offers (empty: the most recent one).
struct MainWindowContext {
  GlobalObjects& globals;
  PasswordFileOpener& opener;
  platform::Platform& platform;
  platform::DesktopLauncher& desktop;
  std::string settings_file = RecentFiles::DefaultSettingsFile();
  std::string initial_file;
};

// The program's main window ("PRObu"): runs the login, then lists the
// password entries of the file until the user closes it. Returns at once
// when no password file could be opened.
void RunMainWindow(ui::WindowEngine& engine, MainWindowContext& context);

}  // namespace vaultara::app
