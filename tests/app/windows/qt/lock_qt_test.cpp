// The lock once on real widgets: the desktop session locks (a signal on a
// private bus), every window of the program goes out of sight and the
// unlock window comes; its password brings the main window back as it was.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "tests/app/windows/main_window_fixture.h"
#include "tests/ui_qt/private_bus.h"
#include "tests/ui_qt/two_backends.h"
#include "ui/qt/session_watch.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
using M = MainWindow;
using Names = std::vector<std::string>;

using LockQtTest = MainWindowTestOn<qt::ScriptedQtBackend>;

TEST_F(LockQtTest, TheSessionLockHidesTheWindowsAndTheUnlockBringsThemBack) {
  qt::PrivateBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon to start a private bus with";
  auto watch = std::make_unique<qt::SessionWatch>(QString::fromStdString(bus.address()), QString());
  QSignalSpy heard(watch.get(), &qt::SessionWatch::Locking);
  backend_.WatchSession(std::move(watch));
  ASSERT_EQ(AddEntry("inbox", 0, 0), 0);
  ASSERT_EQ(AddEntry("savings", 0, 0), 0);

  // Before each step: the window waiting, whether the main window shows,
  // and its highlighted entry.
  struct Seen {
    std::string title;
    bool main_shown = false;
    std::string highlighted;
  };
  std::vector<Seen> seen;
  bool signal_heard = false;
  backend_.before_step = [&](ui::Window& w) {
    ui::Window* main = engine_.OpenWindows().front();
    Seen s{w.Shows(0), backend_.WindowWidget(*main)->isVisible(), ""};
    if (w.List(M::kList) != nullptr) s.highlighted = Highlighted(w, M::kList);
    seen.push_back(s);
    // Once the second entry is highlighted, the session locks.
    if (seen.size() == 4) {
      bus.Signal("/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver", "ActiveChanged",
                 {true});
      signal_heard = heard.wait(5000);
    }
  };
  backend_.Give({qt::Type(kPassword), qt::Click(LoginWindow::kOk), qt::ClickRow(M::kList, 1),
                 // Taken by the main window before the lock comes.
                 qt::Tab(M::kAllTab), qt::Type(kPassword), qt::Click(LoginWindow::kOk),
                 qt::Click(M::kClose)});
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_TRUE(signal_heard);
  ASSERT_EQ(seen.size(), 7u);
  EXPECT_EQ(seen[3].highlighted, "savings");
  EXPECT_EQ(seen[4].title, "Vaultara - Unlock Password File");
  EXPECT_FALSE(seen[4].main_shown);
  EXPECT_TRUE(seen[6].main_shown);
  EXPECT_EQ(seen[6].title, seen[3].title);
  EXPECT_EQ(seen[6].highlighted, "savings");
}

}  // namespace
}  // namespace vaultara::app
