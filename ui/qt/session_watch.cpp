/*
 * Watches D-Bus for events that should lock the program and keeps them as one flag. A constructor
 * joins the session and system buses (the shared ones or private ones at given addresses), and
 * each ListenOn method subscribes slots there, asking login1 for this process's own session before
 * subscribing to its Lock. Every slot that hears a lock goes through Heard, which sets the flag
 * and emits Locking; TakeLocked reads the flag and clears it.
 */
#include "ui/qt/session_watch.h"

#include <unistd.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <cstdlib>
#include <utility>

namespace vaultara::ui::qt {
namespace {

constexpr const char* kLogin = "org.freedesktop.login1";
constexpr const char* kLoginPath = "/org/freedesktop/login1";
// How long the system bus may take to name this process's session.
constexpr int kAskMilliseconds = 500;

}  // namespace

SessionWatch::SessionWatch() {
  // A session bus the session does not name is not started for us.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
      address != nullptr && *address != '\0') {
    ListenOnSession(QDBusConnection::sessionBus());
  }
  ListenOnSystem(QDBusConnection::systemBus());
}

SessionWatch::SessionWatch(const QString& session_address, const QString& system_address) {
  if (!session_address.isEmpty()) {
    session_name_ = "vaultara-session-watch";
    // A named connection lets the destructor disconnect it; the default constructor leaves the
    // names empty.
    ListenOnSession(QDBusConnection::connectToBus(session_address, session_name_));
  }
  if (!system_address.isEmpty()) {
    system_name_ = "vaultara-system-watch";
    ListenOnSystem(QDBusConnection::connectToBus(system_address, system_name_));
  }
}

SessionWatch::~SessionWatch() {
  // Only the private connections made here are disconnected; the shared buses stay open.
  if (!session_name_.isEmpty()) QDBusConnection::disconnectFromBus(session_name_);
  if (!system_name_.isEmpty()) QDBusConnection::disconnectFromBus(system_name_);
}

void SessionWatch::ListenOnSession(QDBusConnection bus) {
  if (!bus.isConnected()) return;
  // Any path: desktops publish the screen saver under more than one.
  for (const char* screen_saver : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
    // The connect comes before "|| listening_" so that it always runs; the other order would skip
    // it once listening_ is true.
    listening_ = bus.connect(QString(), QString(), screen_saver, "ActiveChanged", this,
                             SLOT(ScreenSaverActive(bool))) ||
                 listening_;
  }
}

void SessionWatch::ListenOnSystem(QDBusConnection bus) {
  if (!bus.isConnected()) return;
  listening_ = bus.connect(QString(), kLoginPath, "org.freedesktop.login1.Manager",
                           "PrepareForSleep", this, SLOT(PrepareForSleep(bool))) ||
               listening_;
  // This process's own login session: another user's lock is no concern.
  QDBusMessage ask = QDBusMessage::createMethodCall(
      kLogin, kLoginPath, "org.freedesktop.login1.Manager", "GetSessionByPID");
  ask << static_cast<uint>(getpid());
  // Waits at most 500 ms. With no valid reply, sleep is still watched but this session's Lock is
  // not.
  const QDBusReply<QDBusObjectPath> session = bus.call(ask, QDBus::Block, kAskMilliseconds);
  if (!session.isValid()) return;
  listening_ = bus.connect(QString(), session.value().path(), "org.freedesktop.login1.Session",
                           "Lock", this, SLOT(SessionLocked())) ||
               listening_;
}

// Two locks before one call still give a single true.
bool SessionWatch::TakeLocked() { return std::exchange(locked_, false); }

void SessionWatch::Heard() {
  locked_ = true;
  // The flag is set before the signal, so a receiver of Locking sees TakeLocked answer true.
  emit Locking();
}

void SessionWatch::ScreenSaverActive(bool active) {
  if (active) Heard();
}

void SessionWatch::SessionLocked() { Heard(); }

void SessionWatch::PrepareForSleep(bool sleeping) {
  if (sleeping) Heard();
}

}  // namespace vaultara::ui::qt
