// The login on the desktop: the same person's failed and successful logins,
// sent as Qt key and mouse events to real widgets.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>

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

}  // namespace
}  // namespace vaultara::app
