#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace vaultara::cli {

// Runs vaultara-cli with its arguments (args[0] is the program's name) and
// returns the exit status: 0 success, 1 failure (one line on err), 2 misuse
// (an unknown command or option, a missing operand).
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
           std::ostream& err, platform::Platform& platform = platform::RealPlatform());

}  // namespace vaultara::cli
