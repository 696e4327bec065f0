/*
 * Wraps the backend's clipboard: an empty or all-space text beeps and copies nothing, and
 * ForgetCopiedSecret leaves the take-back to the backend.
 */
#include "app/windows/copy_from_list.h"

#include "ui/backend.h"

namespace vaultara::app {

bool CopyToClipboard(ui::WindowEngine& engine, const std::string& text) {
  if (text.find_first_not_of(' ') == std::string::npos) {
    engine.Beep();
    return false;
  }
  engine.backend().PutOnClipboard(text);
  return true;
}

void ForgetCopiedSecret(ui::WindowEngine& engine) { engine.backend().TakeBackClipboard(); }

}  // namespace vaultara::app
