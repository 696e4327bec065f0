// The one place where the command-line tools talk to the terminal itself:
// the store and the libraries know nothing of terminals.
#include "tools/terminal/secret_prompt.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>

namespace vaultara::terminal {

namespace {

// The signals that end the process by default and that a person at the
// terminal can send while the prompt waits.
constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGQUIT, SIGHUP, SIGTERM};

// What the signal handler needs: the terminal and its settings before the
// prompt. Set before the handlers are installed, cleared after they are
// removed.
volatile sig_atomic_t g_tty = -1;
termios g_saved{};

// Puts the terminal back and lets the signal do what it would have done:
// the handler was installed with SA_RESETHAND, so the signal raised again
// (delivered once the handler returns) meets the default action.
extern "C" void RestoreTerminalAndRaise(int signal) {
  const int tty = g_tty;
  if (tty >= 0) {
    tcsetattr(tty, TCSANOW, &g_saved);
    (void)!write(tty, "\n", 1);
  }
  raise(signal);
}

// Turns echo off for its lifetime and puts the settings back however the
// prompt ends.
class QuietTerminal {
 public:
  QuietTerminal(int tty, const termios& saved) : tty_(tty) {
    g_saved = saved;
    g_tty = tty;
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
      struct sigaction action {};
      action.sa_handler = RestoreTerminalAndRaise;
      action.sa_flags = SA_RESETHAND;
      sigemptyset(&action.sa_mask);
      for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
      // A signal the process ignores (or handles itself) is left as it is.
      installed_[i] = sigaction(kEndingSignals[i], nullptr, &previous_[i]) == 0 &&
                      previous_[i].sa_handler == SIG_DFL &&
                      sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(tty_, TCSAFLUSH, &quiet);
  }
  ~QuietTerminal() {
    // The settings first: a signal until the handlers are gone restores
    // them again, which does no harm.
    tcsetattr(tty_, TCSAFLUSH, &g_saved);
    for (size_t i = 0; i < kEndingSignals.size(); ++i) {
      if (installed_[i]) sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
    g_tty = -1;
  }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

 private:
  int tty_;
  std::array<struct sigaction, kEndingSignals.size()> previous_{};
  std::array<bool, kEndingSignals.size()> installed_{};
};

}  // namespace

bool AskSecretOnTerminal(const std::string& prompt, platform::SecretString* answer, bool* ended) {
  answer->Clear();
  const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty < 0) return false;
  termios saved{};
  if (tcgetattr(tty, &saved) != 0) {
    close(tty);
    return false;
  }
  (void)!write(tty, prompt.data(), prompt.size());
  {
    QuietTerminal quiet(tty, saved);
    char c = 0;
    ssize_t got = 0;
    while ((got = read(tty, &c, 1)) == 1 && c != '\n' && c != '\r') answer->Append(c);
    c = 0;
    if (ended != nullptr) *ended = got != 1;
  }
  close(tty);
  return true;
}

std::optional<std::string> AskSecretOnTerminal(const std::string& prompt, bool* ended) {
  platform::SecretString answer;
  if (!AskSecretOnTerminal(prompt, &answer, ended)) return std::nullopt;
  return std::string(answer.view());
}

}  // namespace vaultara::terminal
