#pragma once

#include <string>

namespace vaultara::cli {

// Puts text on the desktop's clipboard through the first of wl-copy (on
// Wayland), xclip and xsel (on X11) that is installed, and leaves a detached
// child that clears it after seconds, only if it still holds text then.
// Returns an empty text on success, else what went wrong (naming the tools
// when none is installed).
std::string CopyToClipboard(const std::string& text, int seconds);

}  // namespace vaultara::cli
