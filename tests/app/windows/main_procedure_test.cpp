// The main procedure from start to exit: the order of its steps around the
// main window, and how every way of leaving the login ends the run.
#include "app/windows/main_procedure.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/vault/dictionary_file_opener.h"
#include "app/windows/login_window.h"
#include "data/errors/error_state.h"
#include "data/pictures/system_formats.h"
#include "framework/data/program_halt.h"
#include "platform/desktop_launcher.h"
#include "platform/profile_strings.h"
#include "platform/protection_keys.h"
#include "store/driver/zephyron_driver.h"
#include "tests/app/windows/new_file_steps.h"
#include "tests/platform/scratch_folder.h"
#include "ui/headless/headless_backend.h"

namespace vaultara::app {
namespace {

using ui::HeadlessBackend;
using L = LoginWindow;

// Global objects that note when their tables' objects are set up and taken
// down, in a journal the test shares with the other steps.
class JournalledGlobals : public GlobalObjects {
 public:
  // The journal is held by reference, so it must outlive this object; the fixture declares
  // journal_ before g_ for that reason.
  JournalledGlobals(data::FileDriver& driver, framework::ErrorReporter& errors,
                    std::vector<std::string>& journal)
      : GlobalObjects(driver, errors), journal_(journal) {}

 protected:
  // The base set-up runs before the note, so "tables set up" is journalled only once the base call
  // has returned.
  void DictionaryInitialise() override {
    GlobalObjects::DictionaryInitialise();
    journal_.push_back("tables set up");
  }
  // The note comes before the base take-down, so the journal shows the take-down as begun even if
  // the base call goes on to throw.
  void DictionaryShutdown() override {
    journal_.push_back("tables taken down");
    GlobalObjects::DictionaryShutdown();
  }

 private:
  std::vector<std::string>& journal_;
};

// A dragging setting kept in on_ that journals each read and each change, so a test can check when
// the procedure asks for it and when it restores it.
class JournalledDragging : public platform::WindowDragging {
 public:
  JournalledDragging(bool on, std::vector<std::string>& journal) : on_(on), journal_(journal) {}
  // Each read is journalled with the value it returns.
  bool FullWindows() override {
    journal_.push_back(on_ ? "dragging asked: on" : "dragging asked: off");
    return on_;
  }
  void SetFullWindows(bool on) override {
    on_ = on;
    journal_.push_back(on ? "dragging on" : "dragging off");
  }
  // Reads the setting without journalling; Run uses it to keep the value after the dragging object
  // is gone.
  bool on() const { return on_; }

 private:
  bool on_;
  std::vector<std::string>& journal_;
};

// An opener whose open ends the program, as a fatal message does.
class HaltingOpener : public PasswordFileOpener {
 public:
  void NameTables(const std::string&) override {}
  // Throws the halt with code 3, which the procedure is expected to return as its exit code.
  // NameTables and Opened do nothing.
  OpenOutcome Open(const std::string&) override { throw framework::ProgramHalt("Halt", 3); }
  void Opened(const std::string&) override {}
};

class MainProcedureTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // Points the configuration home at the scratch folder, so the settings files a run reads and
    // writes fall under config there, where Settings and the locale test look for them.
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    // Errors are cleared before and after each test so no error state carries from one test into
    // the next.
    data::ClearErrors();
  }
  void TearDown() override {
    data::ClearErrors();
    ScratchFolder::TearDown();
  }

  // Runs the main procedure with the desktop's dragging on or off, logins
  // proving passwords with opener (the program's own when null) and offering
  // initial_file first.
  int Run(bool dragging_on, PasswordFileOpener* opener = nullptr,
          const std::string& initial_file = "") {
    // Built fresh for each run; its final state is copied to dragging_after_ before it goes out of
    // scope.
    JournalledDragging dragging(dragging_on, journal_);
    DictionaryFileOpener file_opener(g_.dictionary, g_.typ, platform::RealPlatform(),
                                     platform::Argon2Parameters{1, 8, 1});
    // A given opener replaces the dictionary file opener; an empty initial_file offers no file
    // first.
    MainWindowContext context{
        g_,       opener ? *opener : file_opener,     platform::RealPlatform(),
        desktop_, RecentFiles::DefaultSettingsFile(), initial_file};
    // The error log is placed in the scratch folder.
    const int code = MainProcedure(engine_, context, dragging, PathOf("AFWError.Log"));
    dragging_after_ = dragging.on();
    return code;
  }
  // Notes in the journal that the login is showing.
  HeadlessBackend& LoginShows() {
    // Queues a step on the window current at that point and returns the backend, so further steps
    // can be chained after it.
    return backend_.Then([this](ui::Window& w) { journal_.push_back("shows " + w.Shows(0)); });
  }
  std::string Settings(const std::string& section, const std::string& key) const {
    // "(none)" comes back for a missing key, which keeps an absent entry apart from an empty one.
    return platform::GetProfileString(
        platform::RealPlatform(), PathOf("config/vaultara/vaultara.ini"), section, key, "(none)");
  }
  bool AnyTableOpen() {
    // The casts give all six pointers the one type a braced list needs for the range-for.
    for (framework::FileManager* m :
         {&g_.dum, static_cast<framework::FileManager*>(&g_.pro),
          static_cast<framework::FileManager*>(&g_.ven),
          static_cast<framework::FileManager*>(&g_.typ), &g_.vena, &g_.typa}) {
      // A table counts as open when its file object exists and has a state.
      if (m->File != nullptr && m->File->state() != nullptr) return true;
    }
    return false;
  }

  // Members are built in declaration order: journal_ and the backend come before g_ and engine_,
  // which hold references to them.
  std::vector<std::string> journal_;
  HeadlessBackend backend_;
  ui::WindowEngine engine_{backend_};
  framework::ErrorReporter reporter_;
  store::ZephyronDriver driver_{platform::RealPlatform()};
  JournalledGlobals g_{driver_, reporter_, journal_};
  platform::RecordingLauncher desktop_;
  bool dragging_after_ = false;
};

TEST_F(MainProcedureTest, CancellingTheLoginAtStartEndsTheRunCleanlyWithExitCodeZero) {
  LoginShows().Click(L::kCancel);
  // The dragging setting starts off, so the journal shows a read but never a change.
  EXPECT_EQ(Run(false), 0);
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"tables set up", "dragging asked: off",
                                      "shows Vaultara - Open Password File", "tables taken down"}));
  // Cancelling leaves the globals not started and no table open, and no default file is created.
  EXPECT_FALSE(g_.started());
  EXPECT_FALSE(AnyTableOpen());
  EXPECT_FALSE(std::filesystem::exists(PathOf("default.vapwd")));
  // The settings manager was still killed: its catalogue was written.
  EXPECT_EQ(Settings("__Dont_Touch_Me__", "Sectors"), "0");
  // No message box was shown, and every scripted step was used.
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(backend_.steps_left(), 0u);
}

TEST_F(MainProcedureTest, FullWindowDraggingIsOffWhileTheProgramRunsAndOnAgainAfterwards) {
  // The close box ends the login the same way Cancel does.
  LoginShows().CloseBox();
  EXPECT_EQ(Run(true), 0);
  // Dragging is turned off before the login shows and turned back on before the tables are taken
  // down.
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"tables set up", "dragging asked: on", "dragging off",
                                      "shows Vaultara - Open Password File", "dragging on",
                                      "tables taken down"}));
  EXPECT_TRUE(dragging_after_);
}

TEST_F(MainProcedureTest, AFatalHaltInTheMainWindowStillRunsTheWholeShutDown) {
  HaltingOpener halting;
  LoginShows().Type("secret").Click(L::kOk);
  ConfirmIfNew(backend_, "secret");
  // The halt thrown by the opener after OK becomes exit code 3, and the journal matches the clean
  // exit of the test above.
  EXPECT_EQ(Run(true, &halting), 3);
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"tables set up", "dragging asked: on", "dragging off",
                                      "shows Vaultara - Open Password File", "dragging on",
                                      "tables taken down"}));
  EXPECT_FALSE(g_.started());
  EXPECT_EQ(Settings("__Dont_Touch_Me__", "Sectors"), "0");
}

TEST_F(MainProcedureTest, TheFileNamedAtStartIsOfferedAndCreatedWithThePassword) {
  const std::string named = PathOf("named.vapwd");
  std::string offered;
  backend_.Then([&](ui::Window& w) { offered = HeadlessBackend::Shows(w, L::kFileName); })
      .Type("first secret")
      .Click(L::kOk);
  ConfirmIfNew(backend_, "first secret");
  // Once the file is open, the main window: closed at once.
  backend_.CloseBox();
  EXPECT_EQ(Run(false, nullptr, named), 0);
  // The named file is offered in the login's file-name field, created on OK, and recorded as the
  // first recent file.
  EXPECT_EQ(offered, named);
  EXPECT_TRUE(std::filesystem::exists(named));
  EXPECT_EQ(Settings("MRU", "File1"), named);
  EXPECT_FALSE(AnyTableOpen());
  // No protection keys are left once the run has ended.
  EXPECT_EQ(platform::KeptProtectionKeys(), 0u);
}

TEST_F(MainProcedureTest, TheRuntimeStartsWithTheUsersDateFormatsAndTheCLibrarysOwnLocale) {
  // The user's short date format is written to profile.ini for StartRuntime to read.
  platform::WriteProfileString(platform::RealPlatform(), PathOf("config/vaultara/profile.ini"),
                               "intl", "sShortDate", "dd.MM.yyyy");
  // As the desktop toolkit leaves it.
  ASSERT_NE(std::setlocale(LC_ALL, "C.UTF-8"), nullptr);
  StartRuntime(platform::RealPlatform());
  EXPECT_EQ(data::CurrentSystemFormats().short_date, "dd.MM.yyyy");
  // StartRuntime leaves the C library in the plain "C" locale even though "C.UTF-8" was set before
  // it.
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  // Resets the formats so later tests see the defaults.
  data::ResetSystemFormats();
}

}  // namespace
}  // namespace vaultara::app
