// Locking the program as a person meets it: Ctrl+L, a time away from the
// keyboard (on a clock the test moves), the desktop session locking; the
// unlock asks for the same file's password and brings back the window as it
// was, a form's changes not yet saved included; and while locked, the
// master password is nowhere in the process's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/windows/category_browse.h"
#include "app/windows/category_form.h"
#include "app/windows/entry_form.h"
#include "app/windows/login_window.h"
#include "app/windows/main_window.h"
#include "app/windows/vendor_browse.h"
#include "platform/locked_memory.h"
#include "platform/protection_keys.h"
#include "platform/secret.h"
#include "store/diagnostics/protected_store.h"
#include "tests/app/windows/main_window_fixture.h"
#include "tests/platform/memory_scan.h"
#include "ui/key_codes.h"

namespace vaultara::app {
namespace {

namespace key = ui::key;
namespace button = ui::button;
using M = MainWindow;
using Names = std::vector<std::string>;
using ui::HeadlessBackend;
using namespace std::chrono_literals;

constexpr const char* kUnlockTitle = "Vaultara - Unlock Password File";

class TestClock : public IdleClock {
 public:
  TimePoint Now() override { return now_; }
  void Advance(std::chrono::seconds by) { now_ += by; }

 private:
  TimePoint now_{};
};

class LockTest : public MainWindowTestOn<HeadlessBackend> {
 protected:
  void SetUp() override {
    MainWindowTestOn::SetUp();
    idle_clock_ = &clock_;
  }

  // Entries with and without a vendor.
  void AddSample() {
    ASSERT_EQ(AddCategory("Banking"), 0);
    ASSERT_EQ(AddVendor("Acme Bank"), 0);  // 1
    ASSERT_EQ(AddVendor("Postbox"), 0);    // 2
    ASSERT_EQ(AddEntry("savings", 1, 1), 0);
    ASSERT_EQ(AddEntry("Checking", 1, 1), 0);
    ASSERT_EQ(AddEntry("inbox", 0, 2), 0);
    ASSERT_EQ(AddEntry("loose note", 0, 0), 0);
    ASSERT_EQ(AddEntry("archive", 0, 2), 0);
  }

  // The main window as the person sees it.
  struct Shown {
    std::string title, vendor, locator, highlighted;
    int tab = 0;
    Names names;
  };
  void Look(Shown* shown) {
    backend_.Then([shown](ui::Window& w) {
      shown->title = w.Shows(0);
      if (w.List(M::kList) == nullptr) return;  // another window
      shown->tab = w.Choice(M::kSheet);
      shown->vendor = HeadlessBackend::Shows(w, M::kVendor);
      shown->locator = HeadlessBackend::Shows(w, M::kLocator);
      shown->names = Column(w, M::kList);
      shown->highlighted = Highlighted(w, M::kList);
    });
  }
  // What the lock left: the window on top, whether every window under it
  // is out of sight, whether the file's tables, its master password and
  // its keys are gone.
  struct Locked {
    std::string title, file;
    bool file_fixed = false;
    bool concealed = false;
    bool tables_closed = false;
    bool password_wiped = false;
    size_t keys_kept = 1;
  };
  void LookLocked(Locked* locked) {
    backend_.Then([this, locked](ui::Window& w) {
      locked->title = w.Shows(0);
      locked->file = HeadlessBackend::Shows(w, LoginWindow::kFileName);
      locked->file_fixed = w.Disabled(LoginWindow::kFileName) && w.Hidden(LoginWindow::kLookUp);
      locked->concealed = true;
      for (ui::Window* under : engine_.OpenWindows()) {
        if (under != &w) locked->concealed = locked->concealed && under->Concealed();
      }
      locked->tables_closed = !g_.pro.SelectThreadInfo().Used && !g_.ven.SelectThreadInfo().Used &&
                              !g_.typ.SelectThreadInfo().Used;
      locked->password_wiped = g_.dictionary.MasterPassword().empty();
      locked->keys_kept = platform::KeptProtectionKeys();
    });
  }
  void ExpectLockedWell(const Locked& locked) {
    EXPECT_EQ(locked.title, kUnlockTitle);
    EXPECT_EQ(locked.file, path_);
    EXPECT_TRUE(locked.file_fixed);
    EXPECT_TRUE(locked.concealed);
    EXPECT_TRUE(locked.tables_closed);
    EXPECT_TRUE(locked.password_wiped);
    EXPECT_EQ(locked.keys_kept, 0u);
  }
  void Unlock(const std::string& password = kPassword) {
    backend_.Type(password).Click(LoginWindow::kOk);
  }
  std::string FileBytes() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TestClock clock_;
};

TEST_F(LockTest, CtrlLLocksAndTheUnlockBringsBackTheTabVendorAndEntry) {
  AddSample();
  Shown before, after;
  Locked locked;
  LogIn();
  backend_.ChooseTab(M::kVendorTab);
  backend_.Click(M::kVendor).Key(key::kShift + key::kHome).Type("p");  // Postbox
  backend_.ClickRow(M::kList, 1);
  Look(&before);
  backend_.Key(key::kCtrl + 'L');
  LookLocked(&locked);
  // A wrong password is refused and the file stays locked.
  Unlock("wrong horse");
  backend_.AnswerMessage(button::kOk);
  Unlock();
  Look(&after);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  ExpectLockedWell(locked);
  EXPECT_EQ(Titles(), (Names{"Invalid Password"}));
  EXPECT_EQ(before.names, (Names{"archive", "inbox"}));
  EXPECT_EQ(before.highlighted, "inbox");
  EXPECT_EQ(after.title, before.title);
  EXPECT_EQ(after.tab, 3);
  EXPECT_EQ(after.vendor, "Postbox");
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(after.highlighted, "inbox");
}

// The toolbar's padlock and File, Lock lock as Ctrl+L does.
TEST_F(LockTest, ThePadlockAndTheMenuLockToo) {
  AddSample();
  std::vector<std::string> on_top;
  auto note_top = [&] { backend_.Then([&](ui::Window& w) { on_top.push_back(w.Shows(0)); }); };
  LogIn();
  backend_.Click(M::kToolFirst + 6);
  note_top();
  Unlock();
  backend_.Click(M::kLock);
  note_top();
  Unlock();
  note_top();
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(on_top,
            (Names{kUnlockTitle, kUnlockTitle, "Vaultara Password Manager - [" + path_ + "]"}));
}

TEST_F(LockTest, TheSettingsMinutesWithoutInputLockAndAnyInputPutsItOff) {
  AddSample();
  ASSERT_EQ(AddEntry("index card", 0, 0), 0);
  ASSERT_TRUE(g_.settings.StoreValue("Settings", "LockMinutes", "2"));
  Shown before, after;
  std::vector<std::string> on_top;
  auto note_top = [&] { backend_.Then([&](ui::Window& w) { on_top.push_back(w.Shows(0)); }); };
  Locked locked;
  LogIn();
  backend_.Click(M::kLocator).Type("IN").Key(key::kTab);
  backend_.ClickRow(M::kList, 1);
  Look(&before);
  backend_.Then([this](ui::Window&) { clock_.Advance(119s); });
  note_top();  // a second short: still there
  backend_.ClickRow(M::kList, 1);
  backend_.Then([this](ui::Window&) { clock_.Advance(119s); });
  note_top();  // the click started the two minutes again
  backend_.ClickRow(M::kList, 1);
  backend_.Then([this](ui::Window&) { clock_.Advance(120s); });
  LookLocked(&locked);
  Unlock();
  Look(&after);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  ExpectLockedWell(locked);
  EXPECT_EQ(on_top, (Names{before.title, before.title}));
  EXPECT_EQ(before.names, (Names{"inbox", "index card"}));
  EXPECT_EQ(after.tab, 1);
  EXPECT_EQ(after.locator, "IN");
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(after.highlighted, "index card");
}

// A form open when the session locks keeps what was typed; after the unlock
// it asks, and does what the person answers. Nothing is written while
// locked.
struct FormCase {
  const char* name;
  bool insert;  // else a change of the first entry
  int answer;   // to "Save Record"
  Names listed;
};

class LockedFormTest : public LockTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(LockedFormTest, KeepsTheChangesAndAsksAfterTheUnlock) {
  const FormCase& c = GetParam();
  AddSample();
  std::string bytes_locked, bytes_still_locked;
  Locked locked;
  Shown after;
  std::string form_after_unlock;
  LogIn();
  backend_.ClickRow(M::kList, 0);  // archive
  if (c.insert) {
    backend_.Key(key::kInsert).Type("Webmail");
  } else {
    backend_.Key(key::kCtrl + key::kEnter).Key(key::kShift + key::kEnd).Type("attic");
  }
  backend_.SessionLocks();
  LookLocked(&locked);
  backend_.Then([&](ui::Window&) { bytes_locked = FileBytes(); });
  Unlock("wrong horse");
  backend_.AnswerMessage(button::kOk);
  backend_.Then([&](ui::Window&) { bytes_still_locked = FileBytes(); });
  Unlock();
  backend_.AnswerMessage(c.answer);
  if (c.answer == button::kCancel) {
    // Still in the form, with what was typed: OK saves it.
    backend_.Then([&](ui::Window& w) { form_after_unlock = w.Shows(EntryForm::kName); });
    backend_.Click(EntryForm::kOk);
  }
  Look(&after);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(locked.title, kUnlockTitle);
  EXPECT_TRUE(locked.concealed);
  EXPECT_TRUE(locked.password_wiped);
  EXPECT_TRUE(locked.tables_closed);
  EXPECT_TRUE(bytes_still_locked == bytes_locked);
  ASSERT_FALSE(backend_.messages().empty());
  EXPECT_EQ(backend_.messages().back().title, "Save Record");
  if (c.answer == button::kCancel) {
    EXPECT_EQ(form_after_unlock, "Webmail");
  }
  EXPECT_EQ(after.names, c.listed);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, LockedFormTest,
    ::testing::Values(
        FormCase{"InsertSaved",
                 true,
                 button::kYes,
                 {"archive", "Checking", "inbox", "loose note", "savings", "Webmail"}},
        FormCase{"ChangeDropped",
                 false,
                 button::kNo,
                 {"archive", "Checking", "inbox", "loose note", "savings"}},
        FormCase{"InsertKeptInTheForm",
                 true,
                 button::kCancel,
                 {"archive", "Checking", "inbox", "loose note", "savings", "Webmail"}}),
    [](const ::testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// A browse open when the session locks reads the file again after the
// unlock: its list moves, and a category added through its form is listed.
TEST_F(LockTest, ABrowseOpenAtTheLockGoesOnAfterTheUnlock) {
  AddSample();
  ASSERT_EQ(AddCategory("Mail"), 0);
  Names before, after;
  std::string highlighted;
  Locked locked;
  LogIn();
  backend_.Click(M::kCategories);
  backend_.Then([&](ui::Window& w) { before = Column(w, CategoryBrowse::kList); });
  backend_.SessionLocks();
  LookLocked(&locked);
  Unlock();
  backend_.Key(key::kDown).Then([&](ui::Window& w) {
    highlighted = Highlighted(w, CategoryBrowse::kList);
  });
  backend_.Key(key::kInsert).Type("Work").Click(CategoryForm::kOk);
  backend_.Then([&](ui::Window& w) { after = Column(w, CategoryBrowse::kList); });
  backend_.Click(CategoryBrowse::kClose).Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(locked.title, kUnlockTitle);
  EXPECT_TRUE(locked.concealed);
  EXPECT_TRUE(locked.tables_closed);
  EXPECT_EQ(before, (Names{"Banking", "Mail"}));
  EXPECT_EQ(highlighted, "Mail");
  EXPECT_EQ(after, (Names{"Banking", "Mail", "Work"}));
}

// At the lock the main window lets go of what it shows of the file: the
// record buffers, the list's rows and the details pane hold nothing of the
// highlighted entry, found by the search; after the unlock the search, the
// list, the highlight and the pane are as they were.
TEST_F(LockTest, TheLockWipesWhatTheWindowShowsAndTheUnlockShowsItAgain) {
  AddSample();
  const std::string password = "Qv7-pass!Zk", notes = "hinge note 4417", name = "vault door";
  ASSERT_EQ(AddRecord(g_.pro_guard, g_.pro,
                      [&] {
                        DictionaryTable& pro = g_.dictionary.pro;
                        pro.SetText("PRO:NAME", name);
                        pro.SetText("PRO:PASSWORD", password);
                        pro.SetLong("PRO:VENSYSID", 1);
                        std::vector<char>& memo = pro.Memo("PRO:NOTES").buffer;
                        std::fill(memo.begin(), memo.end(), ' ');
                        std::copy(notes.begin(), notes.end(), memo.begin());
                      }),
            0);
  auto holds = [](const auto& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
  };
  struct Seen {
    Names names;
    std::string highlighted, details, search;
    std::vector<std::string> leaks;
  };
  Seen before, locked, after;
  auto look = [&](Seen* seen) {
    backend_.Then([&, seen](ui::Window&) {
      for (DictionaryTable* table : g_.dictionary.Tables()) {
        for (const std::string& secret : {password, notes}) {
          if (holds(table->record, secret)) seen->leaks.push_back(table->prefix + " record");
          for (const auto& memo : table->file.memos) {
            if (holds(memo->buffer, secret)) seen->leaks.push_back(table->prefix + " memo");
          }
        }
      }
      for (ui::Window* w : engine_.OpenWindows()) {
        if (w->List(M::kList) == nullptr) continue;
        seen->names = Column(*w, M::kList);
        seen->highlighted = Highlighted(*w, M::kList);
        seen->details = w->Shows(M::kDetails);
        seen->search = w->Shows(M::kSearch);
      }
    });
  };
  LogIn();
  backend_.Key(key::kCtrl + 'F').Type("DOOR");
  backend_.ClickRow(M::kList, 0);
  look(&before);
  backend_.Key(key::kCtrl + 'L');
  look(&locked);
  Unlock();
  look(&after);
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(before.names, Names{name});
  EXPECT_EQ(before.highlighted, name);
  EXPECT_NE(before.details.find(password), std::string::npos) << before.details;
  EXPECT_NE(before.details.find(notes), std::string::npos);
  EXPECT_TRUE(locked.names.empty());
  for (const std::string& secret : {password, notes, name})
    EXPECT_EQ(locked.details.find(secret), std::string::npos) << secret;
  EXPECT_TRUE(locked.leaks.empty()) << locked.leaks.front();
  EXPECT_EQ(after.search, "DOOR");
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(after.highlighted, name);
  EXPECT_EQ(after.details, before.details);
}

// A vendor browse, or the vendor look-up of the main window's entry, open
// when the session locks: out of sight while locked, and working again
// after the unlock.
class VendorWindowLockTest : public LockTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VendorWindowLockTest, WorksAfterTheUnlock) {
  const bool lookup = GetParam();
  AddSample();
  Names before, after_move;
  std::string chosen;
  Names listed;
  Locked locked;
  LogIn();
  if (lookup) {
    backend_.ChooseTab(M::kVendorTab).Click(M::kVendor).Click(M::kVendorLookup);
  } else {
    backend_.Click(M::kVendors);
  }
  backend_.Then([&](ui::Window& w) { before = Column(w, VendorBrowse::kList); });
  backend_.SessionLocks();
  LookLocked(&locked);
  Unlock();
  backend_.ClickRow(VendorBrowse::kList, 0).Key(key::kDown);
  backend_.Then([&](ui::Window& w) { after_move = {Highlighted(w, VendorBrowse::kList)}; });
  backend_.Click(lookup ? VendorBrowse::kSelect : VendorBrowse::kClose);
  backend_.Then([&](ui::Window& w) {
    chosen = HeadlessBackend::Shows(w, M::kVendor);
    listed = Column(w, M::kList);
  });
  backend_.Click(M::kClose);
  Run();
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(locked.title, kUnlockTitle);
  EXPECT_TRUE(locked.concealed);
  EXPECT_TRUE(locked.tables_closed);
  EXPECT_EQ(before, (Names{"Acme Bank", "Postbox"}));
  EXPECT_EQ(after_move, Names{"Postbox"});
  if (lookup) {
    EXPECT_EQ(chosen, "Postbox");
    EXPECT_EQ(listed, (Names{"archive", "inbox"}));
  } else {
    EXPECT_EQ(listed.size(), 5u);
  }
}

INSTANTIATE_TEST_SUITE_P(OpenAtTheLock, VendorWindowLockTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "LookUp" : "Browse");
                         });

// The test keeps the master password masked, and unmasks it only into
// locked memory to type it, so that a copy found is the program's.
TEST_F(LockTest, WhileLockedTheMasterPasswordIsNowhereInMemory) {
  constexpr size_t kLength = 40;
  std::vector<uint8_t> mask(kLength), masked(kLength);
  platform::RandomBytes(mask);
  platform::RandomBytes(masked);
  for (size_t i = 0; i < kLength; ++i)
    masked[i] = static_cast<uint8_t>(('a' + masked[i] % 26) ^ mask[i]);
  platform::LockedMemory clear(kLength);
  auto unmasked = [&] {
    for (size_t i = 0; i < kLength; ++i) clear.data()[i] = masked[i] ^ mask[i];
    return std::string_view(reinterpret_cast<const char*>(clear.data()), kLength);
  };
  auto type_password = [&] {
    backend_.Then([&](ui::Window& w) {
      w.TypeText(unmasked());
      platform::WipeMemory(clear.data(), kLength);
    });
  };
  const std::string file = PathOf("masked.vapwd");
  std::string problem;
  ASSERT_TRUE(store::CreateProtectedStore(platform::RealPlatform(), file, unmasked(), &problem,
                                          platform::Argon2Parameters{1, 8, 1}))
      << problem;
  // Its tables, as the program makes them.
  g_.dictionary.SetMasterPassword(unmasked());
  platform::WipeMemory(clear.data(), kLength);
  g_.dictionary.SetPasswordFile(file);
  ASSERT_EQ(g_.typ_guard.Open(), 0);
  ASSERT_EQ(g_.pro_guard.Open(), 0);
  g_.pro_guard.Close();
  g_.typ_guard.Close();

  std::vector<std::string> open_copies, locked_copies;
  bool unlocked = false;
  type_password();
  backend_.Click(LoginWindow::kOk);
  backend_.Then([&](ui::Window&) { open_copies = platform::CopiesAnywhere(masked, mask); });
  backend_.Key(key::kCtrl + 'L');
  backend_.Then([&](ui::Window&) { locked_copies = platform::CopiesAnywhere(masked, mask); });
  type_password();
  backend_.Click(LoginWindow::kOk);
  backend_.Then([&](ui::Window& w) { unlocked = w.List(M::kList) != nullptr; });
  backend_.Click(M::kClose);
  Run(file);
  EXPECT_EQ(backend_.steps_left(), 0u);
  // The scan finds it while the file is open, in the dictionary's locked
  // memory at least.
  EXPECT_FALSE(open_copies.empty());
  EXPECT_TRUE(locked_copies.empty())
      << locked_copies.size() << " mappings, the first " << locked_copies.front();
  EXPECT_TRUE(unlocked);
}

}  // namespace
}  // namespace vaultara::app
