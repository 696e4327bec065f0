#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vaultara::platform {

// Runs a program on a terminal of its own (a pseudo-terminal), as a person
// does; the test plays the person through the terminal's other side. The
// environment variables named in unset are taken away from it.
class OnTerminal {
 public:
  OnTerminal(const std::string& program, const std::string& folder,
             const std::vector<std::string>& arguments,
             const std::vector<std::string>& unset = {"ZEPHYRON_OWNER", "VAULTARA_PASSWORD"}) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      std::vector<char*> argv = {const_cast<char*>(program.c_str())};
      for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      for (const std::string& name : unset) unsetenv(name.c_str());
      if (chdir(folder.c_str()) == 0) execv(program.c_str(), argv.data());
      _exit(127);
    }
    // Kept open so that the terminal's settings can be read after the tool
    // is gone.
    if (pid_ > 0) terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  }
  ~OnTerminal() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0) close(terminal_);
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0 && terminal_ >= 0; }
  pid_t pid() const { return pid_; }
  bool Echoes() const {
    termios settings{};
    return tcgetattr(terminal_, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
  }
  void Type(const std::string& keys) { (void)!write(master_, keys.data(), keys.size()); }
  // Waits up to ten seconds for done to hold, reading what the tool shows
  // meanwhile; false when it never does.
  bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 20) > 0) {
        char buffer[256];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) shown_.append(buffer, static_cast<size_t>(n));
      }
    }
    return true;
  }
  const std::string& shown() const { return shown_; }
  // The status waitpid gives once the tool has ended.
  int Wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int terminal_ = -1;
  bool exited_ = false;
  std::string shown_;
};

}  // namespace vaultara::platform
