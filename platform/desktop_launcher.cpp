#include "platform/desktop_launcher.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace vaultara::platform {
namespace {

class XdgOpenLauncher : public DesktopLauncher {
 public:
  void Open(const std::string& address) override {
    // xdg-open would take an address that starts with a dash for one of its
    // options, and an empty one for a request for its usage.
    if (address.empty() || address.front() == '-') return;
    // Everything the child needs is made before the fork: between fork and
    // exec a child of a threaded process may only make async-signal-safe
    // calls. The child starts a grandchild and ends at once, so the
    // grandchild belongs to init and nobody waits for it.
    char program[] = "xdg-open";
    std::string argument = address;
    char* argv[] = {program, argument.data(), nullptr};
    const pid_t child = fork();
    if (child < 0) return;
    if (child == 0) {
      if (fork() == 0) {
        setsid();
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
          dup2(null, STDIN_FILENO);
          dup2(null, STDOUT_FILENO);
          dup2(null, STDERR_FILENO);
        }
        execvp(program, argv);
        _exit(127);
      }
      _exit(0);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
};

}  // namespace

DesktopLauncher& RealDesktopLauncher() {
  static XdgOpenLauncher launcher;
  return launcher;
}

}  // namespace vaultara::platform
