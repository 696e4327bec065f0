// Opening another file from the main window while a file that keeps
// Windows-1252 is open: the login takes a name beyond Windows-1252, and the
// program's text follows the file opened.
#include <gtest/gtest.h>

#include <string>

#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "platform/code_page.h"
#include "tests/app/windows/main_window_fixture.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
using M = MainWindow;

class AnotherFileTextTest : public MainWindowTestOn<ui::HeadlessBackend> {};

TEST_F(AnotherFileTextTest, TheLoginForAnotherFileTakesANameBeyondTheOpenFilesText) {
  // The fixture's file is made while the program works in Windows-1252.
  const std::string other = PathOf("Łódź 北京.vapwd");
  std::string title, typed_name;
  platform::TextEncoding in_first = platform::TextEncoding::kUtf8;
  LogIn();
  backend_.Then([&](ui::Window&) { in_first = platform::ProgramTextEncoding(); });
  backend_.Click(M::kOpenAnother).Key(key::kShift + key::kTab).Key(key::kShift + key::kTab);
  backend_.Type(other).Then(
      [&](ui::Window& w) { typed_name = ui::HeadlessBackend::Shows(w, LoginWindow::kFileName); });
  backend_.Key(key::kTab).Key(key::kTab).Type("other password").Click(LoginWindow::kOk);
  backend_.Type("other password").Key(key::kEnter);  // again, for the new file
  backend_.Then([&](ui::Window& w) { title = w.Shows(0); });
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(in_first, platform::TextEncoding::kWindows1252);
  EXPECT_EQ(typed_name, other);
  EXPECT_EQ(backend_.beeps(), 0);
  EXPECT_EQ(platform::Utf8FromProgramText(title), "Vaultara Password Manager - [" + other + "]");
  EXPECT_EQ(platform::ProgramTextEncoding(), platform::TextEncoding::kUtf8);
  platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
}

}  // namespace
}  // namespace vaultara::app
