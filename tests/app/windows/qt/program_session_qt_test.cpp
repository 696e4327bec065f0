// A first session with the program on the desktop, from its main procedure
// to its exit code: the login creating the file, an entry added with a new
// vendor through real widgets, the tabs chosen with the mouse and the menu's
// Exit, read back from the widgets and then from the file.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/entry_form.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
#include "tests/app/windows/program_fixture.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
namespace key = ui::key;
using M = MainWindow;
using E = EntryForm;
using Names = std::vector<std::string>;

using ProgramSessionQtTest = ProgramTestOn<qt::ScriptedQtBackend>;

TEST_F(ProgramSessionQtTest, AFirstSessionOnRealWidgets) {
  const std::string created = PathOf("desk.vapwd");
  // The main window as the desktop shows it before each step: its title,
  // the list's rows and the details pane's text.
  std::vector<std::string> titles, details;
  std::vector<Names> lists;
  backend_.before_step = [&](ui::Window& w) {
    if (w.List(M::kList) == nullptr) return;
    titles.push_back(backend_.WindowWidget(w)->windowTitle().toStdString());
    lists.push_back(Column(w, M::kList));
    details.push_back(static_cast<QPlainTextEdit*>(backend_.ControlWidget(w, M::kDetails))
                          ->toPlainText()
                          .toStdString());
  };
  backend_.Give({qt::Type(kPassword), qt::Click(LoginWindow::kOk),
                 // The new file's password again.
                 qt::Type(kPassword), qt::Key(key::kEnter),
                 // A new entry whose vendor is added in the vendors the
                 // typed letter opens.
                 qt::Key(key::kInsert), qt::Type("Savings"), qt::Key(key::kTab), qt::Type("A"),
                 qt::Key(key::kInsert), qt::Type("Acme Bank"), qt::Click(VendorForm::kOk),
                 qt::Click(VendorBrowse::kSelect), qt::Key(key::kTab), qt::Key(key::kTab),
                 qt::Type("ann"), qt::Key(key::kTab), qt::Type("s3cret!"), qt::Key(key::kTab),
                 qt::Type("03/31/27"), qt::Click(E::kOk),
                 // The tabs: the new entry has a vendor, so "By Vendor" with
                 // none chosen lists nothing; then back, and Exit.
                 qt::Tab(M::kVendorTab), qt::Tab(M::kAllTab), qt::Menu(M::kExit)});
  EXPECT_EQ(RunProgram(created), 0);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_TRUE(backend_.messages.empty());

  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(titles[0], "Vaultara Password Manager - [" + created + "]");
  EXPECT_TRUE(lists[0].empty());
  EXPECT_EQ(lists[1], (Names{"Savings"}));
  EXPECT_NE(details[1].find("Acme Bank"), std::string::npos) << details[1];
  EXPECT_NE(details[1].find("03/31/27"), std::string::npos) << details[1];
  EXPECT_TRUE(lists[2].empty()) << "no vendor chosen: the entries without one";
  EXPECT_EQ(lists[3], (Names{"Savings"}));

  path_ = created;
  EXPECT_EQ(StoredColumn("Products", "PRO:NAME"), (Names{"\"Savings\""}));
  EXPECT_EQ(StoredColumn("Products", "PRO:VENSYSID"), (Names{"1"}));
  EXPECT_EQ(StoredColumn("Products", "PRO:TYPSYSID"), (Names{"0"}));
  EXPECT_EQ(StoredColumn("Products", "PRO:USERID"), (Names{"\"ann\""}));
  EXPECT_EQ(StoredColumn("Products", "PRO:EXPIREDATE"), (Names{"82638"}));
  EXPECT_EQ(StoredColumn("Vendors", "VEN:NAME"), (Names{"\"Acme Bank\""}));
  EXPECT_EQ(Setting("MRU", "File1"), created);
}

}  // namespace
}  // namespace vaultara::app
