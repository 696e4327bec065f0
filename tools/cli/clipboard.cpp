#include "tools/cli/clipboard.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/secret.h"

namespace vaultara::cli {

namespace {

// One clipboard tool: how to put text on the clipboard (from standard
// input), marked as a secret when the tool can, read it back and clear it.
struct ClipboardTool {
  std::vector<std::string> copy;
  std::vector<std::string> secret_copy;  // empty: the tool cannot mark it
  std::vector<std::string> paste;
  std::vector<std::string> clear;  // empty: copy an empty text
};

// The tools by name. X11's tools offer one target at a time, so they cannot
// offer the text beside the password managers' hint: on X11 the copy is
// not marked.
std::optional<ClipboardTool> ToolNamed(const std::string& name) {
  if (name == "wl-copy") {
    return ClipboardTool{{"wl-copy"},
                         {"wl-copy", "--sensitive"},
                         {"wl-paste", "--no-newline"},
                         {"wl-copy", "--clear"}};
  }
  if (name == "xclip") {
    return ClipboardTool{{"xclip", "-selection", "clipboard", "-in"},
                         {},
                         {"xclip", "-selection", "clipboard", "-out"},
                         {}};
  }
  if (name == "xsel") {
    return ClipboardTool{{"xsel", "--clipboard", "--input"},
                         {},
                         {"xsel", "--clipboard", "--output"},
                         {"xsel", "--clipboard", "--delete"}};
  }
  return std::nullopt;
}

// An environment variable, when set and not empty.
const char* Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

bool OnPath(const std::string& program) {
  const char* path = Variable("PATH");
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

std::optional<std::string> FindToolName() {
  const bool wayland = Variable("WAYLAND_DISPLAY") != nullptr;
  const bool x11 = Variable("DISPLAY") != nullptr;
  if (wayland && OnPath("wl-copy") && OnPath("wl-paste")) return "wl-copy";
  if (x11 && OnPath("xclip")) return "xclip";
  if (x11 && OnPath("xsel")) return "xsel";
  return std::nullopt;
}

// Writes all of text to fd; false when the reader went away. A reader gone
// is told by the write's error, not by SIGPIPE, which is ignored meanwhile.
bool WriteAll(int fd, const std::string& text) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previous);
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    at += static_cast<size_t>(n);
  }
  sigaction(SIGPIPE, &previous, nullptr);
  return at == text.size();
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  const bool written = pid > 0 && WriteAll(to_child[1], input);
  close(to_child[1]);
  if (output != nullptr) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(from_child[0], buffer, sizeof buffer)) > 0) {
      output->append(buffer, static_cast<size_t>(n));
    }
    platform::WipeMemory(buffer, sizeof buffer);
  }
  close(from_child[0]);
  return written && WaitFor(pid) == 0;
}

// The clipboard set to text, marked as a secret when the tool knows how
// (an older wl-copy refuses --sensitive: it copies unmarked).
bool Copy(const ClipboardTool& tool, const std::string& text) {
  if (!tool.secret_copy.empty() && RunTool(tool.secret_copy, text, nullptr)) return true;
  return RunTool(tool.copy, text, nullptr);
}

void Clear(const ClipboardTool& tool) {
  if (tool.clear.empty()) {
    RunTool(tool.copy, {}, nullptr);
  } else {
    RunTool(tool.clear, {}, nullptr);
  }
}

void SleepSeconds(int seconds) {
  timespec left{seconds, 0};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// What the clearer and the tools it runs may know of this process's
// environment: how to reach the desktop and find the tools, nothing else.
std::vector<std::string> DesktopEnvironment() {
  std::vector<std::string> kept;
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "PATH"}) {
    if (const char* value = Variable(name)) kept.push_back(std::string(name) + "=" + value);
  }
  // Without XAUTHORITY an X client looks for its cookie in $HOME, which is
  // not passed on: name the file it would find.
  const char* home = Variable("HOME");
  if (Variable("DISPLAY") != nullptr && Variable("XAUTHORITY") == nullptr && home != nullptr) {
    kept.push_back("XAUTHORITY=" + std::string(home) + "/.Xauthority");
  }
  return kept;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Starts the clearer with the text on its standard input and gives its
// exit status (-1 when it could not start).
int StartClearer(const std::string& tool, int seconds, const std::string& text) {
  int input[2];
  if (pipe2(input, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  // A session of its own, so that the terminal's hang-up does not end it,
  // and the signals as a new program has them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  sigset_t none, defaults;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  sigemptyset(&defaults);
  for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGTERM}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);

  std::vector<std::string> arguments = {"vaultara-cli", std::string(kClipboardClearerMode), tool,
                                        std::to_string(seconds)};
  std::vector<std::string> environment = DesktopEnvironment();
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  pid_t pid = 0;
  const int failed =
      posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(input[0]);
  if (failed != 0) {
    close(input[1]);
    return -1;
  }
  WriteAll(input[1], text);
  close(input[1]);
  return WaitFor(pid);
}

}  // namespace

std::string CopyToClipboard(const std::string& text, int seconds) {
  const std::optional<std::string> tool = FindToolName();
  if (!tool) {
    return "no clipboard tool: install wl-clipboard (wl-copy) on Wayland, or xclip or xsel on X11";
  }
  const int status = StartClearer(*tool, seconds, text);
  if (status == -1) return "the clipboard's clearer could not be started";
  if (status != 0) return *tool + " failed";
  return {};
}

int RunClipboardClearer(const std::string& tool_name, const std::string& seconds_text) {
  const std::optional<ClipboardTool> tool = ToolNamed(tool_name);
  int seconds = 0;
  const char* end = seconds_text.data() + seconds_text.size();
  if (!tool || std::from_chars(seconds_text.data(), end, seconds).ptr != end || seconds < 0) {
    return 2;
  }
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = read(STDIN_FILENO, buffer, sizeof buffer)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  platform::WipeMemory(buffer, sizeof buffer);
  const int null = open("/dev/null", O_RDONLY);
  dup2(null, STDIN_FILENO);
  if (!Copy(*tool, text)) {
    platform::WipeString(text);
    return 1;
  }
  // The command that started it waits for this process only: the clearing
  // goes on in a child.
  const pid_t child = fork();
  if (child < 0) Clear(*tool);
  if (child != 0) {
    platform::WipeString(text);
    return child > 0 ? 0 : 1;
  }
  SleepSeconds(seconds);
  std::string now;
  if (RunTool(tool->paste, {}, &now) && now == text) Clear(*tool);
  platform::WipeString(now);
  platform::WipeString(text);
  _exit(0);
}

}  // namespace vaultara::cli
