// The program when its password file fails it from outside: cut underneath
// it by another program, on a disk it may only read, or left behind by a
// copy of the program killed with its entry form open. Whole sessions on the
// headless backend; the file is read afterwards from outside the program,
// and vaultara-cli runs beside it as another program of the same person.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/entry_form.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "tests/app/windows/program_fixture.h"
#include "tests/platform/child_process.h"
#include "tests/platform/tool_run.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

using Names = std::vector<std::string>;
using M = MainWindow;
using E = EntryForm;
using L = LoginWindow;
namespace key = ui::key;
namespace button = ui::button;

class ProgramFileFaultsTest : public ProgramTestOn<ui::HeadlessBackend> {
 protected:
  void LogIn() { backend_.Type(kPassword).Click(L::kOk); }
  // vaultara-cli on the program's file, as another process.
  platform::ToolResult Cli(const std::string& arguments) {
    return platform::RunTool(VAULTARA_CLI_PATH, PathOf(""), arguments, "",
                             "LC_ALL=C HOME='" + PathOf("") + "' XDG_CONFIG_HOME='" +
                                 PathOf("config") + "' VAULTARA_PASSWORD='" + kPassword + "'");
  }
  // The names of the stored entries, in the order of their numbers.
  Names StoredNames() { return StoredColumn("Products", "PRO:NAME"); }
};

// Another program cuts the file to nothing while it is open (a sync tool,
// cp, truncate): Insert reports what it could not read there, and goes on
// with its windows until the person ends it.
TEST_F(ProgramFileFaultsTest, AFileCutUnderneathIsReportedAndTheWindowsStay) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  LogIn();
  backend_.Then([&](ui::Window&) { std::filesystem::resize_file(path_, 0); });
  backend_.Key(key::kInsert).AnswerMessage(button::kOk);
  std::string title;
  backend_.Then([&](ui::Window& w) { title = w.Shows(0); });
  backend_.Click(M::kExit);
  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(title, "Vaultara Password Manager - [" + path_ + "]");
  ASSERT_EQ(backend_.messages().size(), 1u);
  EXPECT_NE(backend_.messages()[0].text.find(path_), std::string::npos)
      << backend_.messages()[0].text;
}

// The entry form's blank placeholder is held while the form is open: the
// other program, which removes placeholders nobody holds as it starts
// writing, leaves it alone, and the form saves into it.
TEST_F(ProgramFileFaultsTest, ALiveFormsPlaceholderIsNeverRemoved) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  LogIn();
  backend_.Key(key::kInsert);
  platform::ToolResult added{};
  Names while_open;
  backend_.Then([&](ui::Window&) {
    added = Cli("add mine.vapwd Other");
    while_open = StoredNames();
  });
  backend_.Type("Bank").Click(E::kOk);
  backend_.Click(M::kExit);
  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(StoredNames(), (Names{"\"Shop\"", "\"Bank\"", "\"Other\""}));
}

// A program killed while its form's blank placeholder was stored leaves it
// behind, nobody's: the next program that opens the file for writing
// removes it, the desktop program as much as vaultara-cli, so that no
// nameless entry is listed or exported.
TEST_F(ProgramFileFaultsTest, APlaceholderLeftByAKilledProgramIsRemovedByTheNextOne) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  for (const bool by_the_desktop : {false, true}) {
    // The form's first step, as the framework takes it for every insert:
    // the numbered placeholder is stored; then the program dies.
    const int killed = platform::ExitStatusOf([&] {
      if (g_.pro_guard.Open() != 0 || g_.pro.PrimeNewRecord() != 0) return 1;
      _exit(9);
    });
    ASSERT_EQ(killed, 9);
    ASSERT_EQ(StoredNames().back(), "\"\"");
    Names listed;
    if (by_the_desktop) {
      LogIn();
      backend_.Then([&](ui::Window& w) { listed = Column(w, M::kList); });
      backend_.Click(M::kExit);
      EXPECT_EQ(RunProgram(path_), 0);
      EXPECT_EQ(listed, (Names{"Other", "Shop"}));
    } else {
      const platform::ToolResult added = Cli("add mine.vapwd Other");
      EXPECT_EQ(added.status, 0) << added.err;
      EXPECT_EQ(Cli("export mine.vapwd").out.find("\n,"), std::string::npos);
    }
    EXPECT_EQ(StoredNames(), (Names{"\"Shop\"", "\"Other\""}));
  }
}

// A file on a disk the program may only read opens for reading: the title
// says so, insert, change and delete are disabled, and the Insert key opens
// no form.
TEST_F(ProgramFileFaultsTest, AFileOnAReadOnlyDiskIsShownReadOnly) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  const Names before = StoredNames();
  faults_.RefuseWriting();
  std::string title;
  bool insert = true, change = true, remove = true;
  Names listed;
  LogIn();
  backend_.AnswerMessage(button::kOk);
  backend_.Then([&](ui::Window& w) {
    title = w.Shows(0);
    insert = !w.Disabled(M::kInsert);
    change = !w.Disabled(M::kChange);
    remove = !w.Disabled(M::kDelete);
    listed = Column(w, M::kList);
  });
  backend_.Key(key::kInsert).Key(key::kDelete);
  backend_.Then([&](ui::Window& w) { EXPECT_EQ(w.Shows(0), title) << "a form opened"; });
  backend_.Click(M::kExit);
  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(title, "Vaultara Password Manager - [" + path_ + "] (read-only)");
  EXPECT_FALSE(insert || change || remove);
  EXPECT_EQ(listed, Names{"Shop"});
  EXPECT_EQ(StoredNames(), before);
  EXPECT_EQ(Titles(), Names{"Access Denied"}) << "the framework's notice that it reads only";
}

// Another program puts another file in the file's place while it is open
// (a sync tool, a backup restored): insert says so instead of writing into
// the file that is gone, and offers to go on reading it only (No) or to
// open the file that is there now (Yes), where the entry is then stored.
TEST_F(ProgramFileFaultsTest, AFileReplacedUnderneathIsNotWrittenUnknowingly) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  auto replace = [&](ui::Window&) {
    std::filesystem::copy_file(path_, PathOf("copy.vapwd"));
    std::filesystem::rename(PathOf("copy.vapwd"), path_);
  };
  std::string title;
  LogIn();
  backend_.Then(replace).Key(key::kInsert).AnswerMessage(button::kNo);
  backend_.Then([&](ui::Window& w) { title = w.Shows(0); });
  backend_.Key(key::kInsert).Click(M::kExit);
  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(Titles(), Names{"File Replaced"});
  EXPECT_EQ(title, "Vaultara Password Manager - [" + path_ + "] (read-only)");
  EXPECT_EQ(StoredNames(), Names{"\"Shop\""});

  LogIn();
  backend_.Then(replace).Key(key::kInsert).AnswerMessage(button::kYes);
  LogIn();
  backend_.Key(key::kInsert).Type("Bank").Click(E::kOk).Click(M::kExit);
  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(StoredNames(), (Names{"\"Shop\"", "\"Bank\""}));
}

}  // namespace
}  // namespace vaultara::app
