#pragma once

#include <string>
#include <string_view>

namespace vaultara::cli {

// A text from a password file as a line of a listing or of show's form: a
// shared file may hold names with control characters in them, which a
// terminal would obey (an escape sequence moves the cursor, retitles the
// window, rewrites what was shown), and a line break would split one name
// into two lines. Each control character (C0, DEL, and C1 written as
// UTF-8) is shown as \xHH (\u00HH for C1) instead; everything else passes
// as it is. keep_layout keeps line breaks and tabs, for notes.
std::string TerminalText(std::string_view text, bool keep_layout = false);

}  // namespace vaultara::cli
