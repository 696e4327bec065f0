// The desktop's signals that lock the program, sent on a private bus that
// stands for both the session bus and the system bus.
#include "ui/qt/session_watch.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QVariant>
#include <string>

#include "tests/ui_qt/private_bus.h"

namespace vaultara::ui::qt {
namespace {

// Lets the signals sent so far arrive: until the watch reports a lock, or a
// while has passed for one that must not.
bool LockedWithin(SessionWatch& watch, int milliseconds) {
  QDeadlineTimer deadline(milliseconds);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (watch.TakeLocked()) return true;
  }
  return false;
}

struct SignalCase {
  const char* path;
  const char* interface;
  const char* name;
  QVariantList arguments;
  bool locks;
};

TEST(SessionWatchTest, TheScreenSaverTheSessionsLockAndSleepLockNothingElseDoes) {
  PrivateBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a private bus with";
  const QString address = QString::fromStdString(bus.address());
  SessionWatch watch(address, address);
  ASSERT_TRUE(watch.listening());
  const SignalCase cases[] = {
      {"/org/freedesktop/ScreenSaver",
       "org.freedesktop.ScreenSaver",
       "ActiveChanged",
       {true},
       true},
      {"/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged", {true}, true},
      {"/org/gnome/ScreenSaver", "org.gnome.ScreenSaver", "ActiveChanged", {true}, true},
      {"/org/freedesktop/login1",
       "org.freedesktop.login1.Manager",
       "PrepareForSleep",
       {true},
       true},
      // The screen saver going off, the machine waking: no lock.
      {"/org/freedesktop/ScreenSaver",
       "org.freedesktop.ScreenSaver",
       "ActiveChanged",
       {false},
       false},
      {"/org/freedesktop/login1",
       "org.freedesktop.login1.Manager",
       "PrepareForSleep",
       {false},
       false},
      // Another interface's signal of the same name.
      {"/org/example/Other", "org.example.Other", "ActiveChanged", {true}, false},
  };
  for (const SignalCase& c : cases) {
    bus.Signal(c.path, c.interface, c.name, c.arguments);
    EXPECT_EQ(LockedWithin(watch, c.locks ? 5000 : 300), c.locks)
        << c.interface << " " << c.name << " " << c.arguments.front().toBool();
  }
  // Told once.
  EXPECT_FALSE(watch.TakeLocked());
}

TEST(SessionWatchTest, WithoutABusItListensToNothing) {
  SessionWatch watch{QString(), QString()};
  EXPECT_FALSE(watch.listening());
  EXPECT_FALSE(watch.TakeLocked());
}

}  // namespace
}  // namespace vaultara::ui::qt
