#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/scratch_folder.h"
#include "tests/platform/tool_run.h"

namespace vaultara::cli {

// Runs vaultara-cli itself, as a user does from a shell: in a scratch
// folder that is also $HOME, the master password in VAULTARA_PASSWORD, no
// terminal.
class CliRunFixture : public platform::ScratchFolder {
 protected:
  using Result = platform::ToolResult;

  // Runs the tool with arguments (quoted for the shell) in the scratch
  // folder, standard input from input, in the C locale (whose short date
  // form the program shows as 03/31/2027).
  Result Cli(const std::string& arguments, const std::string& input = "",
             const std::string& environment = "VAULTARA_PASSWORD=pw1") {
    return platform::RunTool(VAULTARA_CLI_PATH, PathOf(""), arguments, input,
                             "LC_ALL=C HOME='" + PathOf("") + "' " + environment);
  }
  std::string Read(const std::string& name) { return platform::FileText(PathOf(name)); }
  // Runs a command that must succeed and gives its output.
  std::string Ok(const std::string& arguments, const std::string& input = "") {
    const Result r = Cli(arguments, input);
    EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
    return r.out;
  }
};

}  // namespace vaultara::cli
