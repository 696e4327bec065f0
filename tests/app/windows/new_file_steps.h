#pragma once

#include <string>

#include "app/windows/new_file_window.h"
#include "ui/headless/headless_backend.h"
#include "ui/key_codes.h"
#include "ui/window.h"

namespace vaultara::app {

// Whether a window is the login's new-file window.
inline bool IsNewFileWindow(const ui::Window& window) {
  return window.Shows(0) == "Vaultara - New Password File";
}

// A step after OK in the login, for sessions that do not care whether the
// file existed: when the login asks to confirm a new file, the password typed
// again and Enter; on any other window, nothing.
inline ui::HeadlessBackend& ConfirmIfNew(ui::HeadlessBackend& backend,
                                         const std::string& password) {
  return backend.Then([password](ui::Window& w) {
    if (!IsNewFileWindow(w)) return;
    w.TypeText(password);
    w.PressKey(ui::key::kEnter);
  });
}

}  // namespace vaultara::app
