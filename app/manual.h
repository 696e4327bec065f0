#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vaultara::app {

// The user manual: one HTML page per window and a first-session page
// ("index.html"), built from docs/manual/ beside the desktop program
// ("manual/" in the build tree) and installed under
// share/doc/vaultara/manual/.

// The page that describes the window with this title: a window is known by
// the start of its title, as the main window's title goes on with the file's
// name. Any other title, and an empty one, gets the first-session page.
std::string ManualPage(std::string_view window_title);

// The path of that page in the manual's folder; empty when the folder is
// (no manual).
std::string ManualPageIn(const std::string& folder, std::string_view window_title);

// The folder of the manual for a program at this path: "manual" beside it,
// else share/doc/vaultara/manual under the prefix it is installed in; empty
// when neither holds the first-session page.
std::string ManualFolderFor(const std::filesystem::path& program);

// The folder of the manual for the running program (as ManualFolderFor).
std::string ManualFolder();

}  // namespace vaultara::app
