#include "tools/cli/clipboard.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/secret.h"

namespace vaultara::cli {

namespace {

// One clipboard tool: how to put text on the clipboard (from standard
// input), read it back and clear it.
struct ClipboardTool {
  std::vector<std::string> copy;
  std::vector<std::string> paste;
  std::vector<std::string> clear;  // empty: copy an empty text
};

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= folders.size()) {
    const size_t end = std::min(folders.find(':', at), folders.size());
    const std::string candidate = folders.substr(at, end - at) + "/" + program;
    if (end > at && access(candidate.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

std::optional<ClipboardTool> FindTool() {
  const bool wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
  const bool x11 = std::getenv("DISPLAY") != nullptr;
  if (wayland && OnPath("wl-copy") && OnPath("wl-paste")) {
    return ClipboardTool{{"wl-copy"}, {"wl-paste", "--no-newline"}, {"wl-copy", "--clear"}};
  }
  if (x11 && OnPath("xclip")) {
    return ClipboardTool{{"xclip", "-selection", "clipboard", "-in"},
                         {"xclip", "-selection", "clipboard", "-out"},
                         {}};
  }
  if (x11 && OnPath("xsel")) {
    return ClipboardTool{{"xsel", "--clipboard", "--input"},
                         {"xsel", "--clipboard", "--output"},
                         {"xsel", "--clipboard", "--delete"}};
  }
  return std::nullopt;
}

// Runs argv with input on its standard input and, when output is given,
// its standard output collected there. True when it exits with 0. Standard
// error is dropped: the tools' chatter is not the user's business.
bool RunTool(const std::vector<std::string>& argv, const std::string& input, std::string* output) {
  int to_child[2], from_child[2];
  if (pipe2(to_child, O_CLOEXEC) != 0) return false;
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    close(to_child[0]);
    close(to_child[1]);
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(to_child[0], STDIN_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(output != nullptr ? from_child[1] : null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(to_child[0]);
  close(from_child[1]);
  bool written = pid > 0;
  size_t at = 0;
  while (written && at < input.size()) {
    const ssize_t n = write(to_child[1], input.data() + at, input.size() - at);
    if (n <= 0) written = false;
    if (n > 0) at += static_cast<size_t>(n);
  }
  close(to_child[1]);
  if (output != nullptr) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(from_child[0], buffer, sizeof buffer)) > 0) {
      output->append(buffer, static_cast<size_t>(n));
    }
  }
  close(from_child[0]);
  if (pid <= 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In a grandchild of its own session, so that the command returns at once
// and the clearing outlives it and its terminal: waits, then clears the
// clipboard if it still holds text.
void ClearLater(const ClipboardTool& tool, const std::string& text, int seconds) {
  const pid_t child = fork();
  if (child != 0) {
    if (child > 0) waitpid(child, nullptr, 0);
    return;
  }
  setsid();
  if (fork() != 0) _exit(0);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, STDIN_FILENO);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  sleep(static_cast<unsigned>(seconds));
  std::string now;
  if (RunTool(tool.paste, {}, &now) && now == text) {
    if (tool.clear.empty()) {
      RunTool(tool.copy, {}, nullptr);
    } else {
      RunTool(tool.clear, {}, nullptr);
    }
  }
  platform::WipeString(now);
  _exit(0);
}

}  // namespace

std::string CopyToClipboard(const std::string& text, int seconds) {
  const std::optional<ClipboardTool> tool = FindTool();
  if (!tool) {
    return "no clipboard tool: install wl-clipboard (wl-copy) on Wayland, or xclip or xsel on X11";
  }
  if (!RunTool(tool->copy, text, nullptr)) return tool->copy[0] + " failed";
  ClearLater(*tool, text, seconds);
  return {};
}

}  // namespace vaultara::cli
