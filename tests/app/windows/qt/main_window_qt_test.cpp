// The main window on the desktop: the login, then tabs chosen with the
// mouse and a filter typed, sent as Qt key and mouse events to real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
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
  // While the program waits for the person, another program may commit:
  // what a step read kept the file's lock only until the window waited.
  std::vector<platform::SysError> probes;
  backend_.before_step = [&](ui::Window& w) {
    probes.push_back(ProbeCommit());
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
  EXPECT_EQ(probes, std::vector<platform::SysError>(probes.size(), platform::syserr::kOk));
  // The category entry stands above the list on "By Category".
  EXPECT_GT(tops[1], tops[0]);
  EXPECT_EQ(tops[2], tops[0]);
}

TEST_F(MainWindowQtTest, SearchCopyAndTheToolbarOnTheDesktop) {
  for (const char* name : {"Cr\xe9"
                           "dit Mutuel",
                           "inbox", "credit card"}) {
    ASSERT_EQ(AddRecord(g_.pro_guard, g_.pro,
                        [&] {
                          g_.dictionary.pro.SetText("PRO:NAME", name);
                          g_.dictionary.pro.SetText("PRO:PASSWORD", "pin 1234");
                        }),
              0);
  }
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  std::vector<Names> lists;
  std::string copied, secret;
  bool icons = true;
  backend_.before_step = [&](ui::Window& w) {
    if (!w.Shows(0).starts_with("Vaultara Password Manager")) return;
    lists.push_back(Column(w, M::kList));
    if (clipboard->mimeData() != nullptr) {
      copied = clipboard->text().toStdString();
      secret = clipboard->mimeData()->data("x-kde-passwordManagerHint").toStdString();
    }
    for (int c = M::kToolFirst; c <= M::kToolLast; ++c) {
      auto* button = qobject_cast<QPushButton*>(backend_.ControlWidget(w, c));
      icons = icons && button != nullptr && !button->icon().isNull();
    }
    if (const char* folder = std::getenv("VAULTARA_SCREENSHOTS"); folder != nullptr && *folder) {
      const QString path = QDir(folder).filePath(QString("main-search-%1.png").arg(lists.size()));
      backend_.WindowWidget(w)->grab().save(path);
    }
  };
  // "cre" finds both spellings; Ctrl+C on the list copies the highlighted
  // entry's password; Escape in the box lists everything again.
  backend_.Give({qt::Type(kPassword), qt::Click(LoginWindow::kOk), qt::Key(ui::key::kCtrl + 'F'),
                 qt::Type("cre"), qt::Click(M::kList), qt::Key(ui::key::kCtrl + 'C'),
                 qt::Click(M::kSearch), qt::Key(ui::key::kEscape), qt::Click(M::kClose)});
  EXPECT_EQ(Run(), framework::ResponseCancelled);
  EXPECT_EQ(backend_.steps_left(), 0u);
  ASSERT_GE(lists.size(), 7u);
  Names found = lists[2];
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (Names{"Cr\xe9"
                          "dit Mutuel",
                          "credit card"}));
  EXPECT_EQ(copied, "pin 1234");
  EXPECT_EQ(secret, "secret");
  EXPECT_EQ(lists.back().size(), 3u);
  EXPECT_TRUE(icons);
  clipboard->clear();
}

}  // namespace
}  // namespace vaultara::app
