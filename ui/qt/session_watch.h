#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace vaultara::ui::qt {

// Listens on the desktop's D-Bus for what should lock the program: the
// session's screen saver turning on (org.freedesktop.ScreenSaver and
// org.gnome.ScreenSaver, ActiveChanged(true), on the session bus), this
// login session being locked (org.freedesktop.login1.Session Lock) and the
// machine about to sleep (org.freedesktop.login1.Manager,
// PrepareForSleep(true)), both on the system bus. A bus that cannot be
// reached is left out: without a session bus the program locks by its idle
// time alone. The signals arrive as Qt events of the thread that made the
// watch, so that a window waiting for input wakes up to them.
class SessionWatch : public QObject {
  Q_OBJECT

 public:
  // The buses of the desktop session: the session bus only when the session
  // names one (DBUS_SESSION_BUS_ADDRESS: no bus is started for the program),
  // and the system bus.
  SessionWatch();
  // The buses at these addresses instead (a test's private bus); an empty
  // address leaves that bus out.
  SessionWatch(const QString& session_address, const QString& system_address);
  ~SessionWatch() override;

  // Whether the session locked, or the machine went to sleep, since the
  // last call.
  bool TakeLocked();
  // Whether any signal is listened to.
  bool listening() const { return listening_; }

 signals:
  // A lock was heard (TakeLocked answers true until asked).
  void Locking();

 private slots:
  void ScreenSaverActive(bool active);
  void SessionLocked();
  void PrepareForSleep(bool sleeping);

 private:
  void ListenOnSession(QDBusConnection bus);
  void ListenOnSystem(QDBusConnection bus);
  void Heard();

  bool locked_ = false;
  bool listening_ = false;
  QString session_name_, system_name_;  // private connections made here
};

}  // namespace vaultara::ui::qt
