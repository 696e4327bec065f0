// The login on the desktop: the same person's failed and successful logins,
// sent as Qt key and mouse events to real widgets, and its Help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <string>

#include "app/manual.h"
#include "tests/app/windows/login_fixture.h"
#include "tests/ui_qt/two_backends.h"

namespace vaultara::app {
namespace {

namespace qt = ui::qt;
using L = LoginWindow;

class LoginWindowQtTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    login_ = std::make_unique<LoginSetup>(desktop_, folder_);
  }
  void TearDown() override {
    login_.reset();
    ScratchFolder::TearDown();
  }
  qt::ScriptedQtBackend desktop_;
  std::unique_ptr<LoginSetup> login_;
};

TEST_F(LoginWindowQtTest, CreatingAFileThenAWrongAndARightPasswordThroughRealWidgets) {
  const std::string file = PathOf("desk.vapwd");
  std::string file_shown, password_shown, confirm_title;
  desktop_.before_step = [&](ui::Window& w) {
    if (w.Shows(0) == "Vaultara - New Password File") confirm_title = w.Shows(0);
    if (w.Shows(0) != "Vaultara - Open Password File" || w.FocusedControl() != L::kPassword) return;
    file_shown =
        static_cast<QLineEdit*>(desktop_.ControlWidget(w, L::kFileName))->text().toStdString();
    password_shown =
        static_cast<QLineEdit*>(desktop_.ControlWidget(w, L::kPassword))->text().toStdString();
  };
  // The name typed over the one offered; the new file's password twice.
  desktop_.Give({qt::Key(ui::key::kShift + ui::key::kTab), qt::Key(ui::key::kShift + ui::key::kTab),
                 qt::Type(file), qt::Key(ui::key::kTab), qt::Key(ui::key::kTab), qt::Type("s3cret"),
                 qt::Click(L::kOk), qt::Type("s3cret"), qt::Key(ui::key::kEnter)});
  EXPECT_TRUE(login_->Run());
  EXPECT_EQ(desktop_.steps_left(), 0u);
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(file_shown, file);
  EXPECT_EQ(confirm_title, "Vaultara - New Password File");

  // A wrong password, Enter on the message, and the right one typed at once
  // over the wrong one.
  desktop_.message_answers.push_back(ui::button::kOk);
  desktop_.Give(
      {qt::Type("wrong"), qt::Key(ui::key::kEnter), qt::Type("s3cret"), qt::Key(ui::key::kEnter)});
  EXPECT_TRUE(login_->Run());
  EXPECT_EQ(desktop_.steps_left(), 0u);
  ASSERT_EQ(desktop_.messages.size(), 1u);
  EXPECT_EQ(desktop_.messages[0].title, "Invalid Password");
  EXPECT_EQ(password_shown.find("s3cret"), std::string::npos);
  EXPECT_EQ(login_->Recent(1), file);
  EXPECT_EQ(login_->Recent(2), "");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_),
                          std::filesystem::directory_iterator()),
            2);  // the file and the settings' folder: nothing named after a password
}

// Help's pages in the manual's folder, as the program hands them to the
// desktop (an empty folder: no manual).
void UseManual(qt::ScriptedQtBackend& desktop, const std::string& folder) {
  desktop.set_help_pages(
      [folder](const std::string& title) { return ManualPageIn(folder, title); });
}

// Help on the desktop: F1 in the login, sent as a real key to real widgets,
// opens the login's page of the manual built beside the program in the help
// viewer; without a manual, a message says so.
TEST_F(LoginWindowQtTest, F1InTheLoginShowsTheLoginsPageOfTheBuiltManual) {
  UseManual(desktop_, VAULTARA_MANUAL);
  // The viewer is modal: it is read and closed from a timer while it runs.
  std::string source, heading;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* viewer = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    auto* page = viewer ? viewer->findChild<QTextBrowser*>("help_page") : nullptr;
    if (!page) return;
    source = page->source().toLocalFile().toStdString();
    heading = page->document()->toPlainText().split('\n').first().toStdString();
    viewer->reject();
  });
  watch.start(20);
  desktop_.Give({qt::Key(ui::key::kF1), qt::Click(L::kCancel)});
  EXPECT_FALSE(login_->Run(PathOf("none.vapwd")));
  watch.stop();
  EXPECT_EQ(desktop_.steps_left(), 0u);
  EXPECT_EQ(source, std::string(VAULTARA_MANUAL) + "/login.html");
  EXPECT_EQ(heading, "Opening a password file");
  EXPECT_TRUE(desktop_.messages.empty());
}

TEST_F(LoginWindowQtTest, WithoutAManualHelpSaysSo) {
  for (const std::string& folder : {std::string(), PathOf("nothing-here")}) {
    desktop_.messages.clear();
    UseManual(desktop_, folder);
    desktop_.message_answers.push_back(ui::button::kOk);
    desktop_.Give({qt::Key(ui::key::kF1), qt::Click(L::kCancel)});
    EXPECT_FALSE(login_->Run(PathOf("none.vapwd")));
    EXPECT_EQ(desktop_.steps_left(), 0u);
    ASSERT_EQ(desktop_.messages.size(), 1u) << folder;
    EXPECT_EQ(desktop_.messages[0].title, "Help");
    EXPECT_NE(desktop_.messages[0].text.find("not installed"), std::string::npos);
  }
}

}  // namespace
}  // namespace vaultara::app
