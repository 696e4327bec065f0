#include "tools/cli/secret_input.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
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

platform::SecretString SecretInput::NextSecretLine(const std::string& what) {
  // A byte at a time, so that the line is nowhere else in this process.
  platform::SecretString line;
  char c = 0;
  bool any = false;
  while (in_.get(c)) {
    any = true;
    if (c == '\n') break;
    line.Append(c);
  }
  c = 0;
  if (!any) throw CliFailure("standard input ended before " + what);
  if (!line.empty() && line.view().back() == '\r') line.PopBack();
  return line;
}

namespace {

// The value of the environment variable, taken out of the environment: its
// bytes are wiped where they stood and the variable removed, so that no
// program started later (a clipboard tool) inherits it and no later look
// at this process's environment finds it. False when it is not set.
bool TakeFromEnvironment(const char* variable, platform::SecretString* value) {
  char* text = std::getenv(variable);
  if (text == nullptr) return false;
  const size_t n = std::strlen(text);
  value->Assign(std::string_view(text, n));
  platform::WipeMemory(text, n);
  unsetenv(variable);
  return true;
}

}  // namespace

platform::SecretString SecretInput::Ask(const std::string& prompt) {
  bool ended = false;
  platform::SecretString answer;
  if (!terminal::AskSecretOnTerminal(prompt, &answer, &ended)) {
    throw CliFailure("there is no terminal to ask on");
  }
  if (ended) {
    throw CliFailure("the input ended (Ctrl-D) before a password was typed; nothing is changed");
  }
  return answer;
}

platform::SecretString SecretInput::MasterPassword(const std::string& file) {
  if (password_stdin_) return NextSecretLine("the master password");
  if (Interactive()) return Ask("Master password for " + file + ": ");
  platform::SecretString password;
  if (TakeFromEnvironment("VAULTARA_PASSWORD", &password)) return password;
  throw CliFailure(
      "no master password: standard input is not a terminal; set VAULTARA_PASSWORD or give "
      "--password-stdin");
}

platform::SecretString SecretInput::NewMasterPassword(const std::string& file,
                                                      const char* variable) {
  platform::SecretString password;
  if (password_stdin_) {
    password = NextSecretLine("the new master password");
  } else if (Interactive()) {
    password = Ask("New master password for " + file + ": ");
    if (Ask("The same again: ") != password) throw CliFailure("the two passwords differ");
  } else if (!TakeFromEnvironment(variable, &password)) {
    throw CliFailure("no new master password: standard input is not a terminal; set " +
                     std::string(variable) + " or give --password-stdin");
  }
  if (password.empty()) throw CliFailure("a master password cannot be empty");
  return password;
}

std::string SecretInput::EntryPassword(const std::string& entry) {
  return std::string(
      (Interactive() ? Ask("Password for " + entry + ": ") : NextSecretLine("the entry's password"))
          .view());
}

}  // namespace vaultara::cli
