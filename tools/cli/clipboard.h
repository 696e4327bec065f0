#pragma once

#include <string>
#include <string_view>

namespace vaultara::cli {

// Puts text on the desktop's clipboard through the first of wl-copy (on
// Wayland), xclip and xsel (on X11) that is installed, marked as a password
// where the tool can say so (wl-copy's --sensitive), and leaves a clearer
// that takes it off after seconds, only if the clipboard still holds it
// then. Returns an empty text on success, else what went wrong (naming the
// tools when none is installed).
//
// The clearer is this program started again in the clearer mode below
// (through /proc/self/exe, so only a program whose main hands that mode to
// RunClipboardClearer may call this), in a session of its own, with the
// text on its standard input and an environment of DISPLAY,
// WAYLAND_DISPLAY, XAUTHORITY, XDG_RUNTIME_DIR and PATH alone: it holds
// nothing of this process (its master password, its environment) but the
// text, and neither do the tools it runs, which may serve the clipboard long
// after this process ended.
std::string CopyToClipboard(const std::string& text, int seconds);

// The first argument that starts the program as a clearer: the tool's name
// and the seconds follow.
inline constexpr std::string_view kClipboardClearerMode = "--clipboard-clearer-mode";

// The clearer: reads the text from standard input, copies it with the tool
// named, and returns 0 once it is on the clipboard (1 when it is not, 2 on a
// bad argument), leaving a child that clears it after seconds. It holds a
// password: main hardens the process before it is called, as for a command.
int RunClipboardClearer(const std::string& tool, const std::string& seconds);

}  // namespace vaultara::cli
