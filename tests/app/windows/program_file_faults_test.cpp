// The program when its password file fails it from outside: cut underneath
// it by another program, on a disk it may only read, or left behind by a
// copy of the program killed with its entry form open. Whole sessions on the
// headless backend; the file is read afterwards from outside the program,
// and vaultara-cli runs beside it as another program of the same person.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/category_browse.h"
#include "app/windows/category_form.h"
#include "app/windows/entry_form.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "app/windows/vendor_browse.h"
#include "app/windows/vendor_form.h"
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
// cp, truncate): the list's reads that meet the cut file report it once,
// naming the file, the windows stay until the person ends the program, and
// nothing is written over what the other program left.
TEST_F(ProgramFileFaultsTest, AFileCutUnderneathIsReportedOnceAndTheWindowsStay) {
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
  const std::string& text = backend_.messages()[0].text;
  EXPECT_NE(text.find(path_), std::string::npos) << text;
  EXPECT_NE(text.find("changed outside Vaultara or is damaged"), std::string::npos) << text;
  EXPECT_EQ(std::filesystem::file_size(path_), 0u);
}

// Cut to a part of its length under the open program, the file keeps its
// header, and the pages read before the cut hide it: the change the person
// makes next is refused with one message naming the file, before it is
// reported done, the windows stay, and nothing is written into what is
// left of the file.
TEST_F(ProgramFileFaultsTest, AFileCutShortIsToldBeforeAChangeIsReportedDone) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  g_.GlobalShutdown();
  std::string csv = "name,notes\n";
  for (int i = 0; i < 20; ++i) {
    csv += "entry " + std::to_string(i) + "," + std::string(300, static_cast<char>('a' + i)) + "\n";
  }
  const platform::ToolResult imported =
      platform::RunTool(VAULTARA_CLI_PATH, PathOf(""), "import mine.vapwd", csv,
                        "LC_ALL=C HOME='" + PathOf("") + "' XDG_CONFIG_HOME='" + PathOf("config") +
                            "' VAULTARA_PASSWORD='" + kPassword + "'");
  ASSERT_EQ(imported.status, 0) << imported.err;
  std::filesystem::copy_file(path_, PathOf("whole.vapwd"));
  const uint64_t size = std::filesystem::file_size(path_);
  for (const uint64_t cut : {size / 2, size - 4096}) {
    SCOPED_TRACE(testing::Message() << "cut to " << cut << " of " << size);
    std::filesystem::copy_file(PathOf("whole.vapwd"), path_,
                               std::filesystem::copy_options::overwrite_existing);
    const size_t told = backend_.messages().size();
    std::string left;
    LogIn();
    backend_.Then([&](ui::Window&) {
      std::filesystem::resize_file(path_, cut);
      left = platform::FileText(path_);
    });
    backend_.Key(key::kInsert).AnswerMessage(button::kOk);
    std::string title;
    backend_.Then([&](ui::Window& w) { title = w.Shows(0); });
    backend_.Click(M::kExit);
    EXPECT_EQ(RunProgram(path_), 0);
    EXPECT_EQ(title, "Vaultara Password Manager - [" + path_ + "]") << "the windows stay";
    // Once, though the insert's numbering and the list both meet the cut.
    ASSERT_EQ(backend_.messages().size(), told + 1);
    const std::string& text = backend_.messages().back().text;
    EXPECT_NE(text.find(path_), std::string::npos) << text;
    EXPECT_NE(text.find("changed outside Vaultara or is damaged"), std::string::npos) << text;
    EXPECT_EQ(platform::FileText(path_), left) << "written after the cut";
  }
}

// The share the file lies on goes down (reads fail as not connected or
// stale) while the person searches: it is told once, naming the file, the
// windows stay, and once the share is back the next letter typed reads the
// list again.
TEST_F(ProgramFileFaultsTest, AShareThatGoesDownIsToldAndTheWindowsStay) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  ASSERT_EQ(AddEntry("Bank", 0, 0), 0);
  LogIn();
  backend_.Then([&](ui::Window&) { faults_.FailReads(platform::syserr::kUnreachable); });
  backend_.Type("s").AnswerMessage(button::kOk);
  std::string title;
  Names listed;
  backend_.Then([&](ui::Window& w) {
    title = w.Shows(0);
    faults_.FailReads(platform::syserr::kOk);
  });
  backend_.Type("h");
  backend_.Then([&](ui::Window& w) { listed = Column(w, M::kList); });
  backend_.Click(M::kExit);
  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(title, "Vaultara Password Manager - [" + path_ + "]") << "the windows stay";
  ASSERT_EQ(backend_.messages().size(), 1u);
  const std::string& text = backend_.messages()[0].text;
  EXPECT_NE(text.find(path_), std::string::npos) << text;
  EXPECT_NE(text.find("the file cannot be reached (the network share is down?)"), std::string::npos)
      << text;
  EXPECT_EQ(listed, (Names{"Shop"}));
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

// The program killed at each flush of an insert, in turn, from the first
// until the insert completes: the next program that opens the file lists
// the entry wholly or not at all, never a blank one, and the file then
// holds what it lists.
TEST_F(ProgramFileFaultsTest, AnInsertKilledAtAnyFlushLeavesTheEntryWholeOrAbsent) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  g_.GlobalShutdown();
  std::filesystem::copy_file(path_, PathOf("start.vapwd"));
  const Names before{"\"Shop\""}, after{"\"Shop\"", "\"Bank\""};
  uint64_t flush = 1;
  for (;; ++flush) {
    SCOPED_TRACE(testing::Message() << "killed at flush " << flush);
    std::filesystem::copy_file(PathOf("start.vapwd"), path_,
                               std::filesystem::copy_options::overwrite_existing);
    const int status = platform::ExitStatusOf([&] {
      LogIn();
      // Counted from the Insert key, the login's flushes left out.
      backend_.Then([&](ui::Window&) { faults_.CrashAtFlush(flush); });
      backend_.Key(key::kInsert).Type("Bank").Click(E::kOk).Click(M::kExit);
      try {
        return RunProgram(path_);
      } catch (const std::exception& e) {  // the script went astray
        fprintf(stderr, "%s\n", e.what());
        return 1;
      }
    });
    faults_.Reset();
    Names listed;
    LogIn();
    backend_.Then([&](ui::Window& w) { listed = Column(w, M::kList); });
    backend_.Click(M::kExit);
    EXPECT_EQ(RunProgram(path_), 0);
    const Names stored = StoredNames();
    EXPECT_TRUE(stored == before || stored == after) << testing::PrintToString(stored);
    EXPECT_EQ(listed.size(), stored.size());
    if (status == 0) {
      EXPECT_EQ(stored, after);
      break;
    }
    ASSERT_EQ(status, platform::FaultInjection::kCrashExitCode);
  }
  EXPECT_GT(flush, 2u) << "an insert flushes more than once";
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

// Another program takes the file from its name while it is open (deletes
// it, renames a copy over it, puts another password file there) and the
// person then starts an insert from the main window or either browse: the
// program says so instead of writing into the file that is gone, and does
// what is chosen. Save Again puts the file opened back at its name (asking
// before it replaces another file there) and goes on with it; Open Other
// logs in to what is there now; Read Only refuses every change from then
// on, in every window. Each case then inserts again from the same window,
// and the file at the name is read from outside.
TEST_F(ProgramFileFaultsTest, AFileGoneFromItsNameIsNeverWrittenUnknowingly) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  g_.GlobalShutdown();
  std::filesystem::copy_file(path_, PathOf("start.vapwd"));
  std::filesystem::copy_file(path_, PathOf("other.vapwd"));
  ASSERT_EQ(Cli("add other.vapwd Elsewhere").status, 0);
  enum Fault { kDeleted, kCopiedOver, kOtherFile };
  enum Where { kMain, kCategories, kVendors };
  struct Case {
    Fault fault;
    Where where;
    std::vector<int> answers;  // to the question, and to the one after it
    Names titles;              // of the messages shown
    Names entries;             // at the name afterwards; "-" for no file
    Names added;               // what the window's table holds there
  };
  const int kSave = button::kYes, kOpen = button::kNo, kReadOnly = button::kCancel;
  const Names one{"File Replaced"}, two{"File Replaced", "File Replaced"};
  const Names none{};
  const Case cases[] = {
      {kCopiedOver, kMain, {kReadOnly}, one, {"\"Shop\""}, {"\"Shop\""}},
      {kDeleted, kCategories, {kReadOnly}, one, {"-"}, {"-"}},
      {kOtherFile, kVendors, {kSave, button::kNo}, two, {"\"Shop\"", "\"Elsewhere\""}, none},
      {kDeleted, kMain, {kSave}, one, {"\"Shop\"", "\"Bank\""}, {"\"Shop\"", "\"Bank\""}},
      {kCopiedOver, kCategories, {kSave, button::kYes}, two, {"\"Shop\""}, {"\"Web\""}},
      {kOtherFile,
       kMain,
       {kSave, button::kYes},
       two,
       {"\"Shop\"", "\"Bank\""},
       {"\"Shop\"", "\"Bank\""}},
      {kOtherFile, kVendors, {kOpen}, one, {"\"Shop\"", "\"Elsewhere\""}, {"\"Acme\""}},
      {kCopiedOver, kMain, {kOpen}, one, {"\"Shop\"", "\"Bank\""}, {"\"Shop\"", "\"Bank\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "fault " << c.fault << ", window " << c.where << ", answer " << c.answers[0]);
    std::filesystem::copy_file(PathOf("start.vapwd"), path_,
                               std::filesystem::copy_options::overwrite_existing);
    const size_t shown = backend_.messages().size();
    const int beeps = backend_.beeps();
    auto fault = [&](ui::Window&) {
      const std::string other = PathOf("in-place.vapwd");
      if (c.fault == kDeleted) {
        std::filesystem::remove(path_);
        return;
      }
      std::filesystem::copy_file(c.fault == kCopiedOver ? path_ : PathOf("other.vapwd"), other);
      std::filesystem::rename(other, path_);
    };
    auto open_window = [&] {
      if (c.where == kCategories) backend_.Click(M::kCategories);
      if (c.where == kVendors) backend_.Click(M::kVendors);
    };
    const int close = c.where == kCategories ? static_cast<int>(CategoryBrowse::kClose)
                                             : static_cast<int>(VendorBrowse::kClose);
    LogIn();
    backend_.Then(fault);
    open_window();
    backend_.Key(key::kInsert);
    for (const int answer : c.answers) backend_.AnswerMessage(answer);
    const bool reopened =
        c.answers[0] != kReadOnly && (c.answers.size() == 1 || c.answers[1] == button::kYes);
    if (c.answers[0] == kOpen) LogIn();
    if (c.where != kMain && !reopened) backend_.Click(close);
    // Again, from the same window.
    const char* added = c.where == kMain ? "Bank" : c.where == kCategories ? "Web" : "Acme";
    open_window();
    backend_.Key(key::kInsert);
    if (reopened) {
      backend_.Type(added);
      backend_.Click(c.where == kMain         ? static_cast<int>(E::kOk)
                     : c.where == kCategories ? static_cast<int>(CategoryForm::kOk)
                                              : static_cast<int>(VendorForm::kOk));
    }
    if (c.where != kMain) backend_.Click(close);
    backend_.Click(M::kExit);
    EXPECT_EQ(RunProgram(path_), 0);
    EXPECT_EQ(backend_.steps_left(), 0u);
    const Names titles = Titles();
    EXPECT_EQ(Names(titles.begin() + static_cast<long>(shown), titles.end()), c.titles);
    if (!reopened) {
      EXPECT_EQ(backend_.beeps() - beeps, 1) << "the second insert is refused";
    }
    if (!std::filesystem::exists(path_)) {
      EXPECT_EQ(c.entries, Names{"-"});
      continue;
    }
    EXPECT_EQ(StoredNames(), c.entries);
    const Names added_there = c.where == kMain         ? StoredNames()
                              : c.where == kCategories ? StoredColumn("Types", "TYP:NAME")
                                                       : StoredColumn("Vendors", "VEN:NAME");
    EXPECT_EQ(added_there, c.added);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".saving"));
  }
}

// The file is replaced while the entry form is open: its OK saves nothing
// into the file that is gone, says why, and leaves the form to be
// cancelled; the main window's next insert asks what to do.
TEST_F(ProgramFileFaultsTest, AFormOpenWhenTheFileIsReplacedSavesNothing) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  LogIn();
  // The copy is taken before the form stores its blank placeholder.
  backend_.Then([&](ui::Window&) { std::filesystem::copy_file(path_, PathOf("copy.vapwd")); });
  backend_.Key(key::kInsert).Then([&](ui::Window&) {
    std::filesystem::rename(PathOf("copy.vapwd"), path_);
  });
  backend_.Type("Bank").Click(E::kOk).AnswerMessage(button::kOk);
  backend_.Click(E::kCancel).AnswerMessage(button::kNo);
  backend_.Key(key::kInsert).AnswerMessage(button::kCancel).Click(M::kExit);
  EXPECT_EQ(RunProgram(path_), 0);
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(Titles(), (Names{"File Replaced", "Save Record", "File Replaced"}));
  EXPECT_EQ(StoredNames(), Names{"\"Shop\""});
}

}  // namespace
}  // namespace vaultara::app
