// vaultara-cli: the password file from the terminal (vaultara-cli --help).

#include <iostream>
#include <string>
#include <vector>

#include "platform/process_hardening.h"
#include "tools/cli/cli_commands.h"
#include "tools/cli/clipboard.h"

int main(int argc, char** argv) {
  vaultara::platform::HardenProcess();
  const std::vector<std::string> args(argv, argv + argc);
  // The clip command starts the program again as the clipboard's clearer.
  if (args.size() == 4 && args[1] == vaultara::cli::kClipboardClearerMode) {
    return vaultara::cli::RunClipboardClearer(args[2], args[3]);
  }
  return vaultara::cli::RunCli(args, std::cin, std::cout, std::cerr);
}
