// Pictures of every window of the program as the desktop draws them, taken
// during one session over a small password file, for a person to look at:
// written when VAULTARA_SCREENSHOTS names a folder (scripts/screenshots.sh),
// skipped otherwise.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <map>
#include <string>

#include "app/entry_dates.h"
#include "app/windows/category_browse.h"
#include "app/windows/entry_form.h"
#include "app/windows/generator_window.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "app/windows/settings_window.h"
#include "app/windows/vendor_browse.h"
#include "data/pictures/system_formats.h"
#include "tests/app/windows/program_fixture.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
namespace key = ui::key;
using M = MainWindow;

class ProgramScreenshotsTest : public ProgramTestOn<qt::ScriptedQtBackend> {
 protected:
  void SetUp() override {
    ProgramTestOn::SetUp();
    const char* folder = std::getenv("VAULTARA_SCREENSHOTS");
    if (!folder || !*folder) GTEST_SKIP() << "VAULTARA_SCREENSHOTS names no folder";
    pictures_ = QDir(folder);
    ASSERT_TRUE(pictures_.mkpath("."));
    // Dates as the program shows them (with four digits of year), not as
    // the test's defaults have them.
    data::ProfileInternationalSettings international(platform::RealPlatform());
    LoadProgramDateFormats(international);
  }

  void Save(QWidget* widget, const std::string& name) {
    ASSERT_NE(widget, nullptr);
    const QString path = pictures_.filePath(QString::fromStdString(name) + ".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
  }
  // The next step of the session; the window that waits for it is saved
  // first under the name given.
  void Step(const qt::Step& step, const std::string& picture = {}) {
    if (!picture.empty()) pictures_at_[script_.size()] = picture;
    script_.push_back(step);
  }

  // Two categories, two vendors (one with an address of several lines) and
  // four entries, one of them with every field filled in.
  void AddSample() {
    ASSERT_EQ(AddCategory("Banking", "Accounts and cards"), 0);
    ASSERT_EQ(AddCategory("Mail", "Mailboxes"), 0);
    ASSERT_EQ(g_.ven_guard.Open(), 0);
    ASSERT_EQ(g_.ven.PrimeNewRecord(), 0);
    DictionaryTable& ven = g_.dictionary.ven;
    ven.SetText("VEN:NAME", "Acme Bank");
    ven.SetText("VEN:ADDRESS", "1 High Street\r\nSpringfield");
    ven.SetText("VEN:PHONE", "555-0100");
    ven.SetText("VEN:EMAIL", "help@acme.example");
    ven.SetText("VEN:URL", "https://acme.example");
    ASSERT_EQ(g_.ven.Insert(), 0);
    g_.ven_guard.Close();
    ASSERT_EQ(AddVendor("Postbox", "", "https://postbox.example"), 0);
    ASSERT_EQ(g_.pro_guard.Open(), 0);
    ASSERT_EQ(g_.pro.PrimeNewRecord(), 0);
    DictionaryTable& pro = g_.dictionary.pro;
    pro.SetText("PRO:NAME", "Savings account");
    pro.SetLong("PRO:TYPSYSID", 1);
    pro.SetLong("PRO:VENSYSID", 1);
    pro.SetText("PRO:USERID", "ann.example");
    pro.SetText("PRO:PASSWORD", "c0rrect-h0rse");
    pro.SetLong("PRO:EXPIREDATE", 82638);
    ASSERT_EQ(g_.pro.Insert(), 0);
    g_.pro_guard.Close();
    ASSERT_EQ(AddEntry("Checking", 1, 1), 0);
    ASSERT_EQ(AddEntry("Inbox", 2, 2), 0);
    ASSERT_EQ(AddEntry("Door code", 0, 0), 0);
  }

  QDir pictures_;
  qt::Script script_;
  std::map<size_t, std::string> pictures_at_;
};

TEST_F(ProgramScreenshotsTest, EveryWindowOfTheProgram) {
  AddSample();
  Step(qt::Type(kPassword), "login");
  Step(qt::Click(LoginWindow::kOk));
  Step(qt::ClickRow(M::kList, 3));  // Savings account
  Step(qt::Tab(M::kCategoryTab), "main_window");
  Step(qt::Click(M::kCategory));
  Step(qt::Key(key::kShift + key::kHome));
  Step(qt::Type("b"));
  Step(qt::Tab(M::kVendorTab), "main_window_by_category");
  Step(qt::Click(M::kVendor));
  Step(qt::Key(key::kShift + key::kHome));
  Step(qt::Type("p"));
  Step(qt::Tab(M::kAllTab), "main_window_by_vendor");
  Step(qt::ClickRow(M::kList, 3));
  Step(qt::Key(key::kCtrl + key::kEnter));
  Step(qt::Key(key::kEscape), "entry_form");
  Step(qt::Menu(M::kCategories));
  Step(qt::Key(key::kCtrl + key::kEnter), "category_browse");
  Step(qt::Key(key::kEscape), "category_form");
  Step(qt::Click(CategoryBrowse::kClose));
  Step(qt::Menu(M::kVendors));
  Step(qt::Key(key::kCtrl + key::kEnter), "vendor_browse");
  Step(qt::Key(key::kEscape), "vendor_form");
  Step(qt::Click(VendorBrowse::kClose));
  Step(qt::Menu(M::kAbout));
  Step(qt::Key(key::kEnter), "about_box");
  // The search box over every field, then the generator and the settings.
  Step(qt::Key(key::kCtrl + 'F'));
  Step(qt::Type("acc"));
  Step(qt::Key(key::kEscape), "main_window_search");
  Step(qt::Key(key::kCtrl + key::kEnter));
  Step(qt::Click(EntryForm::kGeneratePassword));
  Step(qt::Click(GeneratorWindow::kCancel), "generator");
  Step(qt::Key(key::kEscape));
  Step(qt::Menu(M::kSettings));
  Step(qt::Click(SettingsWindow::kCancel), "settings");
  Step(qt::Menu(M::kOpenAnother));
  Step(qt::Click(LoginWindow::kCancel));
  backend_.message_answers.push_back(ui::button::kNo);

  size_t step = 0;
  backend_.before_step = [&](ui::Window& w) {
    if (auto picture = pictures_at_.find(step); picture != pictures_at_.end()) {
      Save(backend_.WindowWidget(w), picture->second);
    }
    ++step;
  };
  backend_.Give(script_);
  icon_file_ = VAULTARA_ICON;
  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(backend_.steps_left(), 0u);
  ASSERT_FALSE(backend_.messages.empty());
  auto box = ui::qt::QtBackend::MakeMessageBox(backend_.messages.back(), nullptr);
  box->show();
  Save(box.get(), "message_box");
  // Help's viewer on the manual's first page, as built beside the program.
  auto help =
      ui::qt::QtBackend::MakeHelpViewer(std::string(VAULTARA_MANUAL) + "/index.html", nullptr);
  help->show();
  Save(help.get(), "help_viewer");
}

}  // namespace
}  // namespace vaultara::app
