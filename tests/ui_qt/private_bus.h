#pragma once

// A D-Bus bus of a test's own: dbus-daemon started with the session
// configuration on a socket of its own, ended with the test. Nothing else
// on the machine sends on it.

#include <fcntl.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <cstdio>
#include <string>

namespace vaultara::ui::qt {

class PrivateBus {
 public:
  PrivateBus() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], STDOUT_FILENO);
      // Its complaints about limits it may not raise are of no interest.
      if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDERR_FILENO);
      close(out[0]);
      close(out[1]);
      execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--print-address=1",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // The daemon prints its address once it listens; nothing when it
    // cannot be started.
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    address_ = line;
  }
  ~PrivateBus() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Empty when no dbus-daemon could be started.
  const std::string& address() const { return address_; }

  // Sends a signal with these arguments from a connection of its own.
  void Signal(const char* path, const char* interface, const char* name,
              const QVariantList& arguments = {}) const {
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(address_), "private-bus-sender");
    QDBusMessage message = QDBusMessage::createSignal(path, interface, name);
    message.setArguments(arguments);
    bus.send(message);
  }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace vaultara::ui::qt
