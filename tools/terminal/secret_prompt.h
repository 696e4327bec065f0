#pragma once

#include <optional>
#include <string>

#include "platform/secret.h"

namespace vaultara::terminal {

// Writes prompt on the controlling terminal and reads one line there without
// echoing what is typed. nullopt when the process has no terminal.
//
// The terminal's settings are put back on every way out: the answer, the
// end of input, an exception, and a signal that ends the process while it
// waits (Ctrl-C, Ctrl-\, a hang-up, kill). A signal the process ignores
// stays ignored.
//
// *ended, when given, tells whether the terminal's input ended (Ctrl-D)
// before the line did.
std::optional<std::string> AskSecretOnTerminal(const std::string& prompt, bool* ended = nullptr);

// The same, the answer read straight into locked memory (a master
// password); false when the process has no terminal.
bool AskSecretOnTerminal(const std::string& prompt, platform::SecretString* answer, bool* ended);

}  // namespace vaultara::terminal
