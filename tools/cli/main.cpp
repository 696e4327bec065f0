// vaultara-cli: the password file from the terminal (vaultara-cli --help).

#include <algorithm>
#include <cstdio>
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
  // A master password on standard input is read a byte at a time into
  // locked memory; unbuffered, the C library keeps no copy of it either.
  if (std::find(args.begin(), args.end(), "--password-stdin") != args.end()) {
    std::setvbuf(stdin, nullptr, _IONBF, 0);
  }
  return vaultara::cli::RunCli(args, std::cin, std::cout, std::cerr);
}
