#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/key_derivation.h"
#include "platform/platform.h"

namespace vaultara::app {

// Rewrites every table of the password file at path (the program's text) under
// new_password into a new file beside it (path + ".passwd-new"), checks the
// new file (its integrity, and that it opens with the new password and
// holds as many records as the old), and only then puts it in the old
// file's place with one rename. Until that rename the old file is not
// written at all, so an interruption at any point leaves either the old file
// as it was or the complete new one. A new file left behind by an
// interrupted run is replaced.
//
// The old file is opened with others denied writing from the copy until the
// rename. The new file is written as one transaction, and is always a
// protected file, an older one's too: it gets an envelope of its own,
// derived from the new password with the given parameters (measured on this
// machine when absent). It takes the old file's owner and mode. Returns an
// empty text on success, else what went wrong.
//
// The new file keeps its text as the old one did, or in UTF-8 when to_utf8
// is set: every text field and memo of a Windows-1252 file is then turned
// into UTF-8, and a text that would no longer fit its field (a character
// beyond ASCII takes two to four bytes) stops the rewrite, naming the
// record and the field, the old file unchanged.
std::string ChangeMasterPassword(
    platform::Platform& platform, const std::string& path, std::string_view old_password,
    std::string_view new_password,
    std::optional<platform::Argon2Parameters> protection = std::nullopt, bool to_utf8 = false);

}  // namespace vaultara::app
