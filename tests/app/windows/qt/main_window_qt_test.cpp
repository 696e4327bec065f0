// The main window on the desktop: the login, then tabs chosen with the
// mouse and a filter typed, sent as Qt key and mouse events to real widgets.
#include <gtest/gtest.h>

#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "tests/app/windows/main_window_fixture.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
using M = MainWindow;
using Names = std::vector<std::string>;

using MainWindowQtTest = MainWindowTestOn<qt::ScriptedQtBackend>;

TEST_F(MainWindowQtTest, TabsAndTheFilterNarrowTheListOfEntries) {
  ASSERT_EQ(AddCategory("Banking"), 0);
  ASSERT_EQ(AddEntry("savings", 1, 0), 0);
  ASSERT_EQ(AddEntry("Checking", 1, 0), 0);
  ASSERT_EQ(AddEntry("inbox", 0, 0), 0);
  // What the main window's list shows before each step, and where it
  // stands on screen.
  std::vector<Names> lists;
  std::vector<int> tops;
  backend_.before_step = [&](ui::Window& w) {
    if (!w.Shows(0).starts_with("Vaultara Password Manager")) return;
    lists.push_back(Column(w, M::kList));
    tops.push_back(backend_.ControlWidget(w, M::kList)->y());
    // Pictures for a person to look at, when VAULTARA_SCREENSHOTS names a
    // folder (scripts/screenshots.sh).
    if (const char* folder = std::getenv("VAULTARA_SCREENSHOTS"); folder != nullptr && *folder) {
      const QString path = QDir(folder).filePath(QString("main-window-%1.png").arg(lists.size()));
      backend_.WindowWidget(w)->grab().save(path);
    }
  };
  backend_.Give({qt::Type(kPassword), qt::Click(LoginWindow::kOk), qt::Tab(M::kCategoryTab),
                 qt::Tab(M::kAllTab), qt::Click(M::kLocator), qt::Type("s"), qt::Key(ui::key::kTab),
                 qt::Click(M::kClose)});
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  ASSERT_EQ(lists.size(), 6u);
  EXPECT_EQ(lists[0], (Names{"Checking", "inbox", "savings"}));  // on "All Passwords"
  EXPECT_EQ(lists[1], (Names{"inbox"}));                         // "By Category": none chosen
  EXPECT_EQ(lists[2], (Names{"Checking", "inbox", "savings"}));
  EXPECT_EQ(lists.back(), (Names{"savings"}));
  // The category entry stands above the list on "By Category".
  EXPECT_GT(tops[1], tops[0]);
  EXPECT_EQ(tops[2], tops[0]);
}

}  // namespace
}  // namespace vaultara::app
