// vaultara-cli: the password file from the terminal (vaultara-cli --help).

#include <iostream>
#include <string>
#include <vector>

#include "tools/cli/cli_commands.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  return vaultara::cli::RunCli(args, std::cin, std::cout, std::cerr);
}
