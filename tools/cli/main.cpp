// vaultara-cli: the password file from the terminal (vaultara-cli --help).

#include <iostream>
#include <string>
#include <vector>

#include "platform/process_hardening.h"
#include "tools/cli/cli_commands.h"

int main(int argc, char** argv) {
  vaultara::platform::HardenProcess();
  const std::vector<std::string> args(argv, argv + argc);
  return vaultara::cli::RunCli(args, std::cin, std::cout, std::cerr);
}
