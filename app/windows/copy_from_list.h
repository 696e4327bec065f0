#pragma once

#include <string>

#include "ui/window_engine.h"

namespace vaultara::app {

// Puts a field of an entry (a password, a user id, a web address) on the
// clipboard as the backend keeps secrets there: marked secret, taken back
// after the clipboard time of the program's settings, or at the exit,
// unless something else was copied since. A blank text copies nothing and
// beeps; false then.
bool CopyToClipboard(ui::WindowEngine& engine, const std::string& text);

// Takes what the program copied off the clipboard now, unless something
// else was copied since: for a lock of the file.
void ForgetCopiedSecret(ui::WindowEngine& engine);

}  // namespace vaultara::app
