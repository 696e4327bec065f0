#pragma once

#include <cstdint>
#include <vector>

#include "framework/window/toolbar_router.h"
#include "ui/control_declaration.h"

namespace vaultara::app {

// The main window's toolbar: a row of buttons above the tabs, each with a
// theme icon (drawn by the backend when the desktop's theme has none) and a
// tip. A button is pressed on its toolbar number, through the framework's
// toolbar routing: new, change and delete on the standard numbers, which
// the list's toolbar target turns into its own buttons; the main window's
// own actions on the numbers after the standard ones.
namespace main_toolbar {
inline constexpr int32_t kCopyUser = framework::toolbar::kHelp + 1;
inline constexpr int32_t kCopyPassword = framework::toolbar::kHelp + 2;
inline constexpr int32_t kOpenUrl = framework::toolbar::kHelp + 3;
inline constexpr int32_t kSearch = framework::toolbar::kHelp + 4;
// Kept for the lock of the file.
inline constexpr int32_t kLock = framework::toolbar::kHelp + 5;

// One button: its toolbar number, the theme's icon and the tip.
struct Button {
  int32_t number;
  const char* icon;
  const char* tip;
};
// The buttons left to right; a gap after "open URL" keeps the lock's place.
inline constexpr Button kButtons[] = {
    {framework::toolbar::kInsert, "document-new", "Add a new entry (Insert)"},
    {framework::toolbar::kChange, "document-properties",
     "Change the highlighted entry (Ctrl+Enter)"},
    {framework::toolbar::kDelete, "edit-delete", "Delete the highlighted entry (Delete)"},
    {kCopyUser, "contact-new", "Copy the user ID (Ctrl+B)"},
    {kCopyPassword, "dialog-password", "Copy the password (Ctrl+C)"},
    {kOpenUrl, "internet-web-browser", "Open the vendor's web address (Ctrl+U)"},
    {kSearch, "edit-find", "Search every field (Ctrl+F)"},
};
inline constexpr int kButtonCount = static_cast<int>(std::size(kButtons));
// Where the search box starts, in dialog units from the window's left.
inline constexpr int kSearchPromptX = 170;
// The height the toolbar takes above the tabs.
inline constexpr int kHeight = 18;

}  // namespace main_toolbar

// The toolbar's buttons as declared, in the order of kButtons.
std::vector<ui::ControlDeclaration> MainToolbarButtons();

}  // namespace vaultara::app
