// The entry form and vaultara-cli on one password file at the same time, as
// two programs of one person: a change the other program commits while the
// form holds the entry is neither overwritten nor lost, and what the form
// commits the other program sees at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/windows/main_window.h"
#include "store/locks/lock_map.h"
#include "store/locks/lock_wait.h"
#include "tests/app/windows/entry_form_fixture.h"
#include "tests/app/windows/main_window_fixture.h"
#include "tests/platform/tool_run.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using F = EntryForm;
using Names = std::vector<std::string>;

// Runs vaultara-cli in folder on the files there with the master password
// given, as another process of the same person; its output, where it must
// succeed.
std::string CliOk(const std::string& folder, const std::string& password,
                  const std::string& arguments) {
  const platform::ToolResult r =
      platform::RunTool(VAULTARA_CLI_PATH, folder, arguments, "",
                        "LC_ALL=C HOME='" + folder + "' XDG_CONFIG_HOME='" + folder +
                            "/config' VAULTARA_PASSWORD='" + password + "'");
  EXPECT_EQ(r.status, 0) << arguments << "\n" << r.err;
  return r.out;
}

class EntryFormSharingTest : public EntryFormFixture {
 protected:
  std::string CliOk(const std::string& arguments) {
    return app::CliOk(PathOf(""), kPassword, arguments);
  }
};

class MainWindowSharingTest : public MainWindowTestOn<ui::HeadlessBackend> {
 protected:
  std::string CliOk(const std::string& arguments) {
    return app::CliOk(PathOf(""), kPassword, arguments);
  }
};

TEST_F(EntryFormSharingTest, AnEntryChangedByTheOtherProgramWhileTheFormHoldsItIsNotOverwritten) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  // The form is open on the entry; the person types a new password.
  backend_.Key(key::kTab).Key(key::kTab).Key(key::kTab).Key(key::kTab).Type("pw-form");
  // Meanwhile the other program gives the entry a user id and notes.
  backend_.Then([this](ui::Window&) {
    CliOk("edit mine.vapwd Shop --user bob --notes 'from the terminal'");
  });
  std::string user_after_conflict, password_after_conflict, recalled;
  backend_.Click(F::kOk).AnswerMessage(button::kOk);
  backend_.Then([&](ui::Window& w) {
    EXPECT_EQ(w.Text(0), "Update Product") << "the form stays open";
    user_after_conflict = ui::HeadlessBackend::Shows(w, F::kUserId);
    password_after_conflict = ui::HeadlessBackend::Shows(w, F::kPassword);
  });
  // The person recalls the password typed and saves again.
  backend_.Click(F::kPassword).Key(key::kCtrl + key::kApostrophe);
  Note(F::kPassword, &recalled);
  backend_.Click(F::kOk);
  EXPECT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);

  EXPECT_EQ(Titles(), Names{"Record Was Not Updated"});
  EXPECT_EQ(user_after_conflict, "bob") << "the other program's entry is shown";
  EXPECT_EQ(password_after_conflict, "");
  EXPECT_EQ(recalled, "pw-form");
  const std::string stored = Dump("Products").at(0);
  EXPECT_EQ(Stored(stored, "PRO:USERID"), "\"bob\"");
  EXPECT_EQ(Stored(stored, "PRO:NOTES"), "\"from the terminal\"");
  EXPECT_EQ(Stored(stored, "PRO:PASSWORD"), "\"pw-form\"");
  EXPECT_EQ(CliOk("show mine.vapwd Shop --field password"), "pw-form\n");
}

TEST_F(EntryFormSharingTest, WhatTheFormCommitsTheOtherProgramSeesWhileTheFileIsOpen) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  // The program keeps the entries open, as its main window does.
  ASSERT_EQ(g_.pro_guard.Open(), framework::LevelBenign);
  backend_.Type("Bank").Key(key::kTab).Key(key::kTab).Key(key::kTab).Type("ann");
  backend_.Key(key::kTab).Type("s3cret").Click(F::kOk);
  ASSERT_EQ(Form(framework::RequestInsert), framework::ResponseCompleted);
  backend_.Key(key::kEnd).Type("ping").Click(F::kOk);
  ASSERT_EQ(Form(framework::RequestChange, 1), framework::ResponseCompleted);

  EXPECT_EQ(CliOk("ls mine.vapwd"), "Bank\nShopping\n");
  const std::string shown = CliOk("show mine.vapwd bank");
  EXPECT_NE(shown.find("User: ann\n"), std::string::npos) << shown;
  EXPECT_EQ(CliOk("show mine.vapwd bank --field password"), "s3cret\n");
  g_.pro_guard.Close();
}

// The same through the main window, as a person does it: the entry chosen
// in the list, the form opened on it, the other program's change arriving
// while the form is open.
TEST_F(MainWindowSharingTest, TheListsFormDoesNotOverwriteWhatTheOtherProgramChanged) {
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  std::string recalled;
  LogIn();
  backend_.DoubleClickRow(MainWindow::kList, 0);
  backend_.Click(F::kPassword).Type("pw-form");
  backend_.Then([this](ui::Window&) { CliOk("edit mine.vapwd Shop --user bob"); });
  backend_.Click(F::kOk).AnswerMessage(button::kOk);
  backend_.Click(F::kPassword).Key(key::kCtrl + key::kApostrophe);
  backend_.Then([&](ui::Window& w) { recalled = ui::HeadlessBackend::Shows(w, F::kPassword); });
  backend_.Click(F::kOk).Click(MainWindow::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(Titles(), Names{"Record Was Not Updated"});
  EXPECT_EQ(recalled, "pw-form");
  const std::string shown = CliOk("show mine.vapwd Shop");
  EXPECT_NE(shown.find("User: bob\n"), std::string::npos) << shown;
  EXPECT_EQ(CliOk("show mine.vapwd Shop --field password"), "pw-form\n");
}

// What another program commits appears in the list and the pane once the
// window's timer goes off, in place: the highlighted entry stays
// highlighted and shows what it holds now. Before, nothing changed until
// the person moved in the list.
TEST_F(MainWindowSharingTest, AnotherProgramsChangesAppearInPlaceWhenTheTimerGoesOff) {
  ASSERT_EQ(AddEntry("Mail", 0, 0), 0);
  ASSERT_EQ(AddEntry("Shop", 0, 0), 0);
  LogIn();
  Names before, after;
  std::string highlighted, pane;
  backend_.ClickRow(MainWindow::kList, 1);  // Shop
  backend_.Then([this](ui::Window&) {
    CliOk("add mine.vapwd Bank");
    CliOk("edit mine.vapwd Shop --user bob");
  });
  backend_.Then([&](ui::Window& w) { before = Column(w, MainWindow::kList); });
  backend_.TimerGoesOff();
  backend_.Then([&](ui::Window& w) {
    after = Column(w, MainWindow::kList);
    highlighted = Highlighted(w, MainWindow::kList);
    pane = ui::HeadlessBackend::Shows(w, MainWindow::kDetails);
  });
  backend_.TimerGoesOff();  // nothing new: nothing moves
  backend_.Click(MainWindow::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(before, (Names{"Mail", "Shop"}));
  EXPECT_EQ(after, (Names{"Bank", "Mail", "Shop"}));
  EXPECT_EQ(highlighted, "Shop");
  EXPECT_NE(pane.find("bob"), std::string::npos) << pane;
}

// The list keeps the file's reader lock from one read to the next while it
// answers a key, so that a page of rows costs one lock; whenever the window
// waits for the person again the lock is given back, and another program
// can commit. (Kept while waiting, the other program's add would wait for
// ever, and the probe would find the lock taken.)
TEST_F(MainWindowSharingTest, TheListGivesTheFileBackToOtherProgramsWhileItWaits) {
  for (const char* name : {"Mail", "Shop", "Ski"}) ASSERT_EQ(AddEntry(name, 0, 0), 0);
  LogIn();
  std::vector<platform::SysError> probes;
  auto probe = [&](ui::Window&) {
    std::unique_ptr<platform::File> raw;
    ASSERT_EQ(platform::RealPlatform().Open(path_, platform::open_mode::kReadDenyNone,
                                            platform::Disposition::kOpenExisting, &raw),
              platform::syserr::kOk);
    probes.push_back(
        store::TakeLock(*raw, store::lock_map::AllReaderSlots(), true, store::LockWait::kNoWait));
  };
  Names filtered, refreshed;
  backend_.Click(MainWindow::kList).Type("S").Then(probe);
  backend_.Then([&](ui::Window& w) {
    filtered = Column(w, MainWindow::kList);
    // (Only when it would not wait for ever.)
    if (probes.back() == platform::syserr::kOk) CliOk("add mine.vapwd Sea");
  });
  backend_.TimerGoesOff().Then(probe);
  backend_.Then([&](ui::Window& w) { refreshed = Column(w, MainWindow::kList); });
  backend_.Key(key::kEnd).Then(probe).Key(key::kBackspace).Then(probe);
  backend_.Click(MainWindow::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(filtered, (Names{"Shop", "Ski"}));
  EXPECT_EQ(refreshed, (Names{"Sea", "Shop", "Ski"}));
  EXPECT_EQ(probes, std::vector<platform::SysError>(4, platform::syserr::kOk));
}

}  // namespace
}  // namespace vaultara::app
