#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace vaultara::platform {

// What a command-line tool run by a test did.
struct ToolResult {
  int status;
  std::string out;
  std::string err;
};

// The whole of a file as text (empty when it cannot be read).
inline std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs program with arguments (already quoted for the shell) in folder,
// standard input from the text given, with the environment assignments
// given before it, in a session of its own: no terminal to ask on. Its
// output lands in folder's files stdout and stderr.
inline ToolResult RunTool(const std::string& program, const std::string& folder,
                          const std::string& arguments, const std::string& input,
                          const std::string& environment) {
  std::ofstream(folder + "/stdin") << input;
  const std::string command = "cd '" + folder + "' && " + environment + " /usr/bin/setsid '" +
                              program + "' " + arguments + " <stdin >stdout 2>stderr";
  const int raw = std::system(command.c_str());
  return ToolResult{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, FileText(folder + "/stdout"),
                    FileText(folder + "/stderr")};
}

}  // namespace vaultara::platform
