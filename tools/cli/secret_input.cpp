#include "tools/cli/secret_input.h"

#include <unistd.h>

#include <cstdlib>
#include <istream>
#include <optional>
#include <utility>

#include "platform/secret.h"
#include "tools/cli/cli_failure.h"
#include "tools/terminal/secret_prompt.h"

namespace vaultara::cli {

SecretInput::SecretInput(std::istream& in, bool password_stdin)
    : in_(in), password_stdin_(password_stdin) {}

bool SecretInput::Interactive() const { return isatty(STDIN_FILENO) != 0; }

std::string SecretInput::NextLine(const std::string& what) {
  std::string line;
  if (!std::getline(in_, line)) throw CliFailure("standard input ended before " + what);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

namespace {

// The value of the environment variable, taken out of the environment: its
// bytes are wiped where they stood and the variable removed, so that no
// program started later (a clipboard tool) inherits it and no later look
// at this process's environment finds it. nullopt when it is not set.
std::optional<std::string> TakeFromEnvironment(const char* variable) {
  char* value = std::getenv(variable);
  if (value == nullptr) return std::nullopt;
  std::string taken(value);
  platform::WipeMemory(value, taken.size());
  unsetenv(variable);
  return taken;
}

}  // namespace

std::string SecretInput::Ask(const std::string& prompt) {
  bool ended = false;
  std::optional<std::string> answer = terminal::AskSecretOnTerminal(prompt, &ended);
  if (!answer) throw CliFailure("there is no terminal to ask on");
  if (ended) {
    platform::WipeString(*answer);
    throw CliFailure("the input ended (Ctrl-D) before a password was typed; nothing is changed");
  }
  return *answer;
}

std::string SecretInput::MasterPassword(const std::string& file) {
  if (password_stdin_) return NextLine("the master password");
  if (Interactive()) return Ask("Master password for " + file + ": ");
  if (std::optional<std::string> taken = TakeFromEnvironment("VAULTARA_PASSWORD")) {
    return std::move(*taken);
  }
  throw CliFailure(
      "no master password: standard input is not a terminal; set VAULTARA_PASSWORD or give "
      "--password-stdin");
}

std::string SecretInput::NewMasterPassword(const std::string& file, const char* variable) {
  std::string password;
  if (password_stdin_) {
    password = NextLine("the new master password");
  } else if (Interactive()) {
    password = Ask("New master password for " + file + ": ");
    std::string again = Ask("The same again: ");
    const bool same = again == password;
    platform::WipeString(again);
    if (!same) {
      platform::WipeString(password);
      throw CliFailure("the two passwords differ");
    }
  } else if (std::optional<std::string> taken = TakeFromEnvironment(variable)) {
    password = std::move(*taken);
  } else {
    throw CliFailure("no new master password: standard input is not a terminal; set " +
                     std::string(variable) + " or give --password-stdin");
  }
  if (password.empty()) throw CliFailure("a master password cannot be empty");
  return password;
}

std::string SecretInput::EntryPassword(const std::string& entry) {
  if (Interactive()) return Ask("Password for " + entry + ": ");
  return NextLine("the entry's password");
}

}  // namespace vaultara::cli
