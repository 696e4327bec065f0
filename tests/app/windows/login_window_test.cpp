// The login as a person uses it: typing, keys, clicks and the answers to its
// boxes and file dialog, over real password files in a scratch folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/windows/new_file_window.h"
#include "platform/code_page.h"
#include "platform/protected_file.h"
#include "store/diagnostics/store_file_check.h"
#include "tests/app/windows/login_fixture.h"
#include "tests/platform/protecting_platform.h"
#include "ui/headless/headless_backend.h"

namespace vaultara::app {
namespace {

namespace fs = std::filesystem;
using ui::HeadlessBackend;
namespace key = ui::key;
namespace button = ui::button;
using L = LoginWindow;

constexpr const char* kInvalidText =
    "Unable to open file!||Either the filename entered is invalid, or the password is incorrect. "
    "Please try again.||";

// The names in a folder, sorted.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The headless backend, noting what runs aside: whether the busy cursor was
// on, and which files existed once the work was done.
class AsideNotingBackend : public HeadlessBackend {
 public:
  void RunAside(const std::function<void()>& work) override {
    const bool was_busy = busy();
    work();
    aside.push_back(std::string(was_busy ? "busy" : "not busy") +
                    (!watched.empty() && fs::exists(watched) ? ", file made" : ""));
  }
  std::vector<std::string> aside;
  std::string watched;
};

class LoginWindowTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The program's text as an older file has it: making a new file turns it
    // into UTF-8, which stays for the next test otherwise.
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
    login_ = std::make_unique<LoginSetup>(backend_, folder_);
  }
  void TearDown() override {
    login_.reset();
    platform::SetProgramTextEncoding(platform::TextEncoding::kWindows1252);
    ScratchFolder::TearDown();
  }

  // From the password entry, where the window starts, to the file name with
  // its text selected, as a person tabs back to it.
  HeadlessBackend& ToFileName() {
    return backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab);
  }
  // Types a new file name over the one shown and leaves the entry.
  HeadlessBackend& TypeFileName(const std::string& name) {
    return ToFileName().Type(name).Key(key::kTab).Key(key::kTab);
  }
  // Looks at the window at this point of the script.
  HeadlessBackend& Look(std::string* file_shown, int* focus = nullptr) {
    return backend_.Then([=](ui::Window& w) {
      if (file_shown) *file_shown = HeadlessBackend::Shows(w, L::kFileName);
      if (focus) *focus = w.FocusedControl();
    });
  }
  // Answers the new-file window: the password typed again, and Enter.
  HeadlessBackend& Confirm(const std::string& password) {
    return backend_.Type(password).Key(key::kEnter);
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const ui::MessageRequest& m : backend_.messages()) titles.push_back(m.title);
    return titles;
  }

  AsideNotingBackend backend_;
  std::unique_ptr<LoginSetup> login_;
};

TEST_F(LoginWindowTest, FirstStartOffersTheDefaultFileAndCreatesItWithThePassword) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(folder_);
  const std::string expected = fs::current_path().string() + "/default.vapwd";
  std::string shown, described;
  int focus = 0;
  backend_.Then([&](ui::Window& w) {
    described = HeadlessBackend::Describe(w);
    EXPECT_EQ(w.Shows(0), "Vaultara - Open Password File");
    EXPECT_EQ(w.Frame().width, 343);
    EXPECT_EQ(w.Frame().height, 46);
    const std::vector<std::pair<int, std::string>> texts = {
        {1, "File Name:"},
        {3, "..."},
        {4, "Password:"},
        {6, "*NOTE: To create a new password file, just type a filename and password"},
        {7, "OK"},
        {8, "Cancel"}};
    for (const auto& [control, text] : texts) EXPECT_EQ(w.Shows(control), text) << control;
    EXPECT_EQ(w.Find(3)->tip, "Look up File");
    EXPECT_EQ(w.DefaultButton(), L::kOk);
    EXPECT_EQ(w.Type(L::kFileName), static_cast<int>(ui::ControlKind::kCombo));
  });
  Look(&shown, &focus).Type("first secret").Then([&](ui::Window& w) {
    EXPECT_EQ(HeadlessBackend::Shows(w, L::kPassword).find("first"), std::string::npos);
  });
  backend_.Click(L::kOk);
  // The file is created only once its name was shown and the password typed
  // a second time.
  std::string confirm_title, confirm_name;
  int confirm_focus = 0;
  backend_.Then([&](ui::Window& w) {
    confirm_title = w.Shows(0);
    confirm_name = HeadlessBackend::Shows(w, NewFileWindow::kFileName);
    confirm_focus = w.FocusedControl();
    EXPECT_EQ(w.DefaultButton(), NewFileWindow::kCreate);
  });
  Confirm("first secret");
  const bool opened = login_->Run();
  fs::current_path(old_folder);

  EXPECT_TRUE(opened);
  EXPECT_EQ(confirm_title, "Vaultara - New Password File");
  EXPECT_EQ(confirm_name, expected);
  EXPECT_EQ(confirm_focus, NewFileWindow::kPassword);
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(focus, L::kPassword) << described;
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_TRUE(fs::exists(expected));
  EXPECT_EQ(login_->Global(login_->file->dictionary.globals.password_file_name), expected);
  EXPECT_EQ(login_->Recent(1), expected);
  EXPECT_EQ(login_->Recent(2), "");
  EXPECT_EQ(login_->StoredTables(expected, "first secret"), "TYPES");
  EXPECT_EQ(login_->StoredTables(expected, "First secret"), "unreadable");
  // A new file is a protected one: a salted, slow key beneath the store.
  EXPECT_TRUE(store::IsProtected(platform::RealPlatform(), expected));
}

TEST_F(LoginWindowTest, AFileNamedAtStartIsOfferedFirstAndJoinsTheRecentFiles) {
  login_->SetRecent(1, folder_ + "/older.vapwd");
  const std::string named = folder_ + "/named.vapwd";
  std::string shown;
  Look(&shown).Type("named secret").Click(L::kOk);
  Confirm("named secret");
  EXPECT_TRUE(login_->Run(named));
  EXPECT_EQ(shown, named);
  EXPECT_EQ(login_->Recent(1), named);
  EXPECT_EQ(login_->Recent(2), folder_ + "/older.vapwd");
  EXPECT_EQ(login_->StoredTables(named, "named secret"), "TYPES");
}

TEST_F(LoginWindowTest, EveryFailedOpenSaysInvalidPasswordAndTheWindowStays) {
  const std::string file = PathOf("mine.vapwd");
  TypeFileName(file).Type("right").Click(L::kOk);
  Confirm("right");
  ASSERT_TRUE(login_->Run());

  // A wrong password, Enter on the message, and the right one typed at
  // once: it replaces the wrong one, never the file name.
  int focus_after_first = 0;
  std::string selected_after_first;
  backend_.Type("wrong").Key(key::kEnter).AnswerMessage(button::kOk);
  backend_.Then([&](ui::Window& w) {
    focus_after_first = w.FocusedControl();
    const ui::Control& password = *w.Find(L::kPassword);
    selected_after_first =
        std::to_string(password.sel_start) + "-" + std::to_string(password.caret);
  });
  backend_.Type("Right").Key(key::kEnter).AnswerMessage(button::kOk);
  std::string file_shown;
  Look(&file_shown).Type("right").Key(key::kEnter);
  EXPECT_TRUE(login_->Run());
  EXPECT_EQ(focus_after_first, L::kPassword);
  EXPECT_EQ(selected_after_first, "0-5");
  EXPECT_EQ(file_shown, file);
  EXPECT_EQ(login_->Recent(1), file);
  EXPECT_EQ(login_->Recent(2), "");
  EXPECT_EQ(FilesIn(folder_), (std::vector<std::string>{"config", "mine.vapwd"}));
  ASSERT_EQ(backend_.messages().size(), 2u);
  for (const ui::MessageRequest& m : backend_.messages()) {
    EXPECT_EQ(m.title, "Invalid Password");
    EXPECT_EQ(m.text, kInvalidText);
    EXPECT_EQ(m.icon, ui::MessageIcon::kInformation);
    EXPECT_EQ(ui::ShownButtons(m.buttons), button::kOk);
  }
  // A file that is no password file fails the same way.
  std::ofstream(PathOf("notes.txt")) << "shopping list\n";
  TypeFileName(PathOf("notes.txt")).Type("any").Click(L::kOk).AnswerMessage(button::kOk);
  backend_.CloseBox();
  EXPECT_FALSE(login_->Run());
  EXPECT_EQ(Titles().back(), "Invalid Password");
}

TEST_F(LoginWindowTest, ANameWithoutExtensionGainsVapwd) {
  fs::create_directory(PathOf("v.2"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {PathOf("plain"), PathOf("plain.vapwd")},
      {PathOf("kept.db"), PathOf("kept.db")},
      {PathOf("v.2/inner"), PathOf("v.2/inner.vapwd")},
      {PathOf("trailing   "), PathOf("trailing.vapwd")},
  };
  for (const auto& [typed, expected] : cases) {
    std::string shown;
    TypeFileName(typed);
    Look(&shown).Type("pw").Click(L::kOk);
    Confirm("pw");
    EXPECT_TRUE(login_->Run()) << typed;
    EXPECT_EQ(shown, expected) << typed;
    EXPECT_TRUE(fs::exists(expected)) << typed;
    EXPECT_EQ(login_->Recent(1), expected);
  }
  EXPECT_TRUE(backend_.messages().empty());
}

TEST_F(LoginWindowTest, AMissingFolderIsOfferedNoLeadsToInvalidPasswordYesCreatesIt) {
  const std::string folder = PathOf("new/sub/");
  TypeFileName(folder + "vault").AnswerMessage(button::kNo);
  backend_.Type("pw").Click(L::kOk).AnswerMessage(button::kNo).AnswerMessage(button::kOk);
  // The refusal leaves the password selected: typed again, it replaces it.
  backend_.Type("pw").Click(L::kOk).AnswerMessage(button::kYes);
  Confirm("pw");
  EXPECT_TRUE(login_->Run());
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Folder does not exist", "Folder does not exist",
                                                "Invalid Password", "Folder does not exist"}));
  const ui::MessageRequest& question = backend_.messages()[0];
  EXPECT_EQ(question.text,
            "The folder:||" + folder + "||does not exist. Would you like to create it?");
  EXPECT_EQ(question.icon, ui::MessageIcon::kInformation);
  EXPECT_EQ(question.buttons, button::kYes | button::kNo);
  EXPECT_EQ(question.default_button, button::kYes);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::exists(folder + "vault.vapwd"));
}

TEST_F(LoginWindowTest, AFolderThatCannotBeCreatedIsReportedAndTheRestNotTried) {
  std::ofstream(PathOf("plain")) << "a file, not a folder\n";
  const std::string server = "/vaultara-no-such-server-" + std::to_string(getpid());
  TypeFileName(PathOf("plain/sub/x")).AnswerMessage(button::kYes).AnswerMessage(button::kOk);
  // A network path: its server and share are never created.
  TypeFileName("/" + server + "/share/dir/x")
      .AnswerMessage(button::kYes)
      .AnswerMessage(button::kOk);
  backend_.CloseBox();
  EXPECT_FALSE(login_->Run());
  ASSERT_EQ(backend_.messages().size(), 4u);
  EXPECT_EQ(backend_.messages()[1].title, "Error!");
  EXPECT_EQ(backend_.messages()[1].text, "Error creating: " + PathOf("plain/"));
  EXPECT_EQ(backend_.messages()[1].icon, ui::MessageIcon::kInformation);
  EXPECT_EQ(backend_.messages()[3].text, "Error creating: /" + server + "/share/");
  EXPECT_FALSE(fs::exists(PathOf("plain/sub")));
  EXPECT_FALSE(fs::exists(server));
}

TEST_F(LoginWindowTest, TenRecentFilesAreOfferedAndAllAreWrittenBack) {
  TypeFileName(PathOf("f3")).Type("pw").Click(L::kOk);
  Confirm("pw");
  ASSERT_TRUE(login_->Run());
  for (int i = 1; i <= 11; ++i) login_->SetRecent(i, PathOf("f" + std::to_string(i) + ".vapwd"));
  // The list offers File1 to File10; the third row is chosen and opened.
  std::vector<std::string> rows;
  std::string shown;
  backend_.DropDown(L::kFileName).Then([&](ui::Window& w) {
    const ui::ListControl& list = *w.List(L::kFileName);
    for (int32_t row = 1; row <= list.RowCount(); ++row) rows.push_back(list.FieldText(row, 1));
  });
  backend_.Key(key::kDown).Key(key::kDown).Key(key::kEnter);
  Look(&shown).Key(key::kTab).Key(key::kTab).Type("pw").Click(L::kOk);
  // From the keyboard the list opens with Alt+Down or F4, all ten rows in view.
  std::vector<std::string> opened;
  for (int open : {key::kAlt + key::kDown, key::kF4}) {
    backend_.Key(key::kShift + key::kTab).Key(key::kShift + key::kTab).Key(open);
    backend_.Then([&](ui::Window& w) {
      opened.push_back(std::to_string(w.Find(L::kFileName)->dropped) + " " +
                       std::to_string(w.List(L::kFileName)->Items()));
    });
    backend_.Key(open).Key(key::kTab).Key(key::kTab);
  }
  backend_.Click(L::kCancel);
  EXPECT_TRUE(login_->Run());
  EXPECT_FALSE(login_->Run());
  EXPECT_EQ(opened, (std::vector<std::string>{"1 10", "1 10"}));
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows[0], PathOf("f1.vapwd"));
  EXPECT_EQ(rows[9], PathOf("f10.vapwd"));
  EXPECT_EQ(shown, PathOf("f3.vapwd"));
  const std::vector<std::string> moved = {"f3", "f1", "f2", "f4",  "f5", "f6",
                                          "f7", "f8", "f9", "f10", "f11"};
  for (size_t i = 0; i < moved.size(); ++i) {
    EXPECT_EQ(login_->Recent(static_cast<int>(i + 1)), PathOf(moved[i] + ".vapwd")) << i;
  }

  // A new file, named in another letter case than a listed one: eleven
  // entries are written, the tenth moving to File11.
  TypeFileName(PathOf("F3.vapwd")).Type("pw").Click(L::kOk);
  Confirm("pw");
  EXPECT_TRUE(login_->Run());
  const std::vector<std::string> after = {"F3", "f3", "f1", "f2", "f4", "f5",
                                          "f6", "f7", "f8", "f9", "f10"};
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(login_->Recent(static_cast<int>(i + 1)), PathOf(after[i] + ".vapwd")) << i;
  }
  EXPECT_EQ(login_->Recent(12), "");
}

TEST_F(LoginWindowTest, TheLookUpButtonTakesTheChosenFileAndMovesOnToThePassword) {
  login_->SetRecent(1, PathOf("old.vapwd"));
  std::string shown;
  int focus = 0;
  backend_.AnswerFile(std::nullopt).Click(L::kLookUp);
  Look(&shown, &focus);
  backend_.AnswerFile(PathOf("picked")).Click(L::kLookUp);
  std::string picked;
  int picked_focus = 0;
  Look(&picked, &picked_focus).Type("pw").Key(key::kEnter);
  Confirm("pw");
  EXPECT_TRUE(login_->Run());
  EXPECT_EQ(shown, PathOf("old.vapwd"));
  EXPECT_EQ(picked, PathOf("picked.vapwd"));
  EXPECT_EQ(picked_focus, L::kPassword);
  ASSERT_EQ(backend_.file_dialogs().size(), 2u);
  const ui::FileDialogRequest& dialog = backend_.file_dialogs()[0];
  EXPECT_EQ(dialog.title, "Select Password File");
  EXPECT_EQ(dialog.filter, "Password File|*.VAPWD");
  EXPECT_EQ(dialog.file, PathOf("old.vapwd"));
  EXPECT_EQ(dialog.flags, ui::file_dialog::kKeepDirectory | ui::file_dialog::kAllowNew |
                              ui::file_dialog::kLongNames);
  EXPECT_TRUE(fs::exists(PathOf("picked.vapwd")));
  EXPECT_EQ(login_->Recent(1), PathOf("picked.vapwd"));
  EXPECT_EQ(login_->Recent(2), PathOf("old.vapwd"));
}

TEST_F(LoginWindowTest, CancelAndTheCloseBoxOpenNothing) {
  login_->SetRecent(1, PathOf("mine.vapwd"));
  backend_.Type("pw").Click(L::kCancel);
  EXPECT_FALSE(login_->Run());
  backend_.Type("pw").CloseBox();
  EXPECT_FALSE(login_->Run());
  backend_.Type("pw").Key(key::kEscape);
  EXPECT_FALSE(login_->Run());
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_FALSE(fs::exists(PathOf("mine.vapwd")));
  EXPECT_EQ(login_->Global(login_->file->dictionary.globals.password_file_name), "");
}

TEST_F(LoginWindowTest, AClearedFileNameIsRequiredAndGainsNoExtension) {
  const fs::path old_folder = fs::current_path();
  fs::current_path(folder_);
  std::string shown;
  int focus = 0;
  ToFileName().Key(key::kDelete).Key(key::kTab).Key(key::kTab).Type("pw").Click(L::kOk);
  Look(&shown, &focus).CloseBox();
  const bool opened = login_->Run();
  fs::current_path(old_folder);
  EXPECT_FALSE(opened);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(focus, L::kFileName);
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_FALSE(fs::exists(PathOf(".vapwd")));
  EXPECT_FALSE(fs::exists(PathOf("config")));
}

TEST_F(LoginWindowTest, ANewFileNeedsItsPasswordTwiceAndNothingIsCreatedOtherwise) {
  const std::string file = PathOf("new.vapwd");
  // Cancelled, then a second password that differs, then the same twice.
  TypeFileName(PathOf("new")).Type("secret").Click(L::kOk).Click(NewFileWindow::kCancel);
  int focus_after_cancel = 0;
  Look(nullptr, &focus_after_cancel);
  backend_.Type("secret").Key(key::kEnter);
  Confirm("secreT").AnswerMessage(button::kOk);
  int focus_after_mismatch = 0;
  bool created_after_mismatch = true;
  backend_.Then([&](ui::Window& w) {
    focus_after_mismatch = w.FocusedControl();
    created_after_mismatch = fs::exists(file);
  });
  backend_.Type("secret").Key(key::kEnter);
  Confirm("secret");
  EXPECT_TRUE(login_->Run());
  EXPECT_EQ(focus_after_cancel, L::kPassword);
  EXPECT_EQ(focus_after_mismatch, L::kPassword);
  EXPECT_FALSE(created_after_mismatch);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Passwords Differ"});
  EXPECT_EQ(backend_.messages()[0].text,
            "The two passwords differ, so the file was not created.||Type the password again, "
            "then the same once more to create the file.");
  EXPECT_EQ(login_->StoredTables(file, "secret"), "TYPES");
  // An existing file asks nothing more.
  backend_.Type("secret").Key(key::kEnter);
  EXPECT_TRUE(login_->Run());
  EXPECT_EQ(backend_.messages().size(), 1u);
}

TEST_F(LoginWindowTest, ARecentFileThatIsGoneIsReportedNotCreated) {
  const std::string gone = PathOf("gone.vapwd");
  login_->SetRecent(1, gone);
  login_->SetRecent(2, PathOf("other.vapwd"));
  backend_.Type("pw").Click(L::kOk).AnswerMessage(button::kOk);
  bool created = true;
  std::string first_recent;
  backend_.Then([&](ui::Window&) {
    created = fs::exists(gone);
    first_recent = login_->Recent(1);
  });
  // OK again: now it is a new file like any other, and confirmed as one.
  backend_.Click(L::kOk);
  Confirm("pw");
  EXPECT_TRUE(login_->Run());
  ASSERT_EQ(Titles(), std::vector<std::string>{"File Not Found"});
  EXPECT_EQ(backend_.messages()[0].text,
            "The password file||" + gone +
                "||no longer exists: it was moved, renamed or deleted. It is taken off the recent "
                "files.||To create a new password file of this name, press OK again.");
  EXPECT_FALSE(created);
  EXPECT_EQ(first_recent, PathOf("other.vapwd"));
  EXPECT_EQ(login_->Recent(1), gone);
  EXPECT_EQ(login_->Recent(2), PathOf("other.vapwd"));
}

// A file that holds no store is refused by what is wrong with it, the focus
// on its name, and nothing is written to it: opening it would build a new,
// empty password file inside it.
TEST_F(LoginWindowTest, AnEmptyFileIsRefusedAsNoPasswordFileAndLeftEmpty) {
  const std::string empty = PathOf("empty.vapwd");
  std::ofstream(empty).close();
  int focus = 0;
  TypeFileName(empty).Type("pw").Key(key::kEnter).AnswerMessage(button::kOk);
  Look(nullptr, &focus).CloseBox();
  EXPECT_FALSE(login_->Run());
  ASSERT_EQ(Titles(), std::vector<std::string>{"Cannot Open Password File"});
  EXPECT_EQ(backend_.messages()[0].text,
            "The file||" + empty +
                "||cannot be opened: the file is empty: it is not a password file.||Nothing was "
                "written to it. Choose another file, or restore this one from a backup.");
  EXPECT_EQ(focus, L::kFileName);
  EXPECT_EQ(fs::file_size(empty), 0u);
  EXPECT_EQ(login_->Recent(1), "");
}

// A file with only the old cipher opens after an offer to protect it: Not
// Now leaves it as it is, Protect Now turns it into a protected file with
// the same password and tables.
TEST_F(LoginWindowTest, AnOlderFileIsOfferedProtectionWhenItOpens) {
  const std::string old = PathOf("old.vapwd");
  DataDictionary& d = login_->file->dictionary;
  d.SetMasterPassword("pw1");
  d.SetTableNames(old);
  ASSERT_EQ(login_->file->typ.OpenQuietly(), 0);
  login_->file->typ.Close();
  ASSERT_FALSE(store::IsProtected(platform::RealPlatform(), old));
  ASSERT_FALSE(store::CheckStoreFile(platform::RealPlatform(), old, "pw1").utf8);

  TypeFileName(old).Type("pw1").Key(key::kEnter).AnswerMessage(button::kNo);
  ASSERT_TRUE(login_->Run());
  EXPECT_TRUE(login_->opener->Legacy());
  EXPECT_FALSE(store::IsProtected(platform::RealPlatform(), old));
  ASSERT_EQ(Titles(), std::vector<std::string>{"Old Cipher"});
  const ui::MessageRequest& offer = backend_.messages()[0];
  EXPECT_EQ(ui::MessageButtonText(offer, button::kYes), "&Protect Now");
  EXPECT_EQ(ui::MessageButtonText(offer, button::kNo), "&Not Now");
  EXPECT_EQ(offer.default_button, button::kYes);

  backend_.Type("pw1").Key(key::kEnter).AnswerMessage(button::kYes);
  ASSERT_TRUE(login_->Run());
  EXPECT_FALSE(login_->opener->Legacy());
  EXPECT_TRUE(store::IsProtected(platform::RealPlatform(), old));
  EXPECT_EQ(login_->StoredTables(old, "pw1"), "TYPES");
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Old Cipher", "Old Cipher"}));
  // Its text is rewritten in UTF-8 with it, and the program follows.
  EXPECT_TRUE(store::CheckStoreFile(platform::RealPlatform(), old, "pw1").utf8);
  EXPECT_EQ(platform::ProgramTextEncoding(), platform::TextEncoding::kUtf8);
  // Each key derivation ran aside: two logins and the protection.
  EXPECT_EQ(backend_.aside, (std::vector<std::string>(3, "busy")));
}

// A protected file changed outside the program (a unit of it zeroed) is
// refused as such before anything of it is shown, and left as it is; a file
// of the first version of the protection opens after an offer to lift it to
// the current one, which keeps its password and tables.
TEST_F(LoginWindowTest, AChangedFileIsRefusedAndAFirstVersionFileIsOfferedTheCurrentOne) {
  const std::string file = PathOf("mine.vapwd");
  TypeFileName(file).Type("pw1").Click(L::kOk);
  Confirm("pw1");
  ASSERT_TRUE(login_->Run());
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::fill_n(bytes.begin() + 4096, 84, '\0');  // the store's first unit
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  int focus = 0;
  backend_.Type("pw1").Key(key::kEnter).AnswerMessage(button::kOk);
  Look(nullptr, &focus).CloseBox();
  EXPECT_FALSE(login_->Run());
  ASSERT_EQ(Titles(), std::vector<std::string>{"Cannot Open Password File"});
  EXPECT_EQ(backend_.messages()[0].text,
            "The password file||" + file +
                "||was changed outside Vaultara or is damaged.||Nothing was written to it. Choose "
                "another file, or restore this one from a backup.");
  EXPECT_EQ(focus, L::kFileName);
  EXPECT_EQ(fs::file_size(file), bytes.size());

  const std::string first = PathOf("first.vapwd");
  {
    std::unique_ptr<platform::File> envelope;
    ASSERT_EQ(platform::RealPlatform().Open(first, platform::open_mode::kReadWriteDenyAll,
                                            platform::Disposition::kCreateNew, &envelope),
              platform::syserr::kOk);
    ASSERT_EQ(platform::ProtectEmptyFile("pw1", platform::kCheapArgon2, &envelope, 1),
              platform::syserr::kOk);
  }
  DataDictionary& d = login_->file->dictionary;
  d.SetMasterPassword("pw1");
  d.SetTableNames(first);
  ASSERT_EQ(login_->file->typ.OpenQuietly(), 0);
  login_->file->typ.Close();
  TypeFileName(first).Type("pw1").Key(key::kEnter).AnswerMessage(button::kYes);
  ASSERT_TRUE(login_->Run());
  ASSERT_EQ(Titles(), (std::vector<std::string>{"Cannot Open Password File", "Old Protection"}));
  EXPECT_NE(backend_.messages()[1].text.find("does not find changes made to the file outside"),
            std::string::npos);
  platform::ProtectionEnvelope envelope;
  ASSERT_TRUE(store::IsProtected(platform::RealPlatform(), first, &envelope));
  EXPECT_EQ(envelope.version, 2);
  EXPECT_FALSE(login_->opener->Legacy());
  EXPECT_EQ(login_->StoredTables(first, "pw1"), "TYPES");
}

// The slow key derivation runs aside with the busy cursor, the window
// staying responsive: for a new file (whose envelope is made there), for an
// existing one, and for the protection of an older one.
TEST_F(LoginWindowTest, TheKeyDerivationRunsAsideWithTheBusyCursor) {
  const std::string file = PathOf("mine.vapwd");
  backend_.watched = file;
  TypeFileName(file).Type("pw1").Click(L::kOk);
  Confirm("pw1");
  ASSERT_TRUE(login_->Run());
  EXPECT_EQ(backend_.aside, std::vector<std::string>{"busy, file made"});
  EXPECT_EQ(login_->StoredTables(file, "pw1"), "TYPES");
  backend_.Type("pw1").Key(key::kEnter);
  ASSERT_TRUE(login_->Run());
  EXPECT_EQ(backend_.aside, (std::vector<std::string>{"busy, file made", "busy, file made"}));
  EXPECT_FALSE(backend_.busy());
}

TEST_F(LoginWindowTest, ANameWithoutAFolderIsKeptAsAFullPath) {
  const fs::path old_folder = fs::current_path();
  fs::create_directory(PathOf("sub"));
  fs::current_path(PathOf("sub"));
  std::string shown;
  TypeFileName("../rel");
  Look(&shown).Type("pw").Click(L::kOk);
  Confirm("pw");
  const bool opened = login_->Run();
  fs::current_path(old_folder);
  EXPECT_TRUE(opened);
  EXPECT_EQ(shown, PathOf("rel.vapwd"));
  EXPECT_EQ(login_->Recent(1), PathOf("rel.vapwd"));
  EXPECT_TRUE(fs::exists(PathOf("rel.vapwd")));
}

// A current folder that Windows-1252 cannot name: the documents folder is
// offered instead, never the root.
TEST_F(LoginWindowTest, AFolderOutsideTheCharacterSetOffersTheDocumentsFolder) {
  const fs::path old_folder = fs::current_path();
  const std::string home = PathOf("home");
  fs::create_directories(home + "/Papers");
  fs::create_directories(home + "/.config");
  std::ofstream(home + "/.config/user-dirs.dirs")
      << "# written by xdg-user-dirs-update\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
  fs::create_directory(PathOf("\u03a9mega"));
  fs::current_path(PathOf("\u03a9mega"));
  const char* old_home = std::getenv("HOME");
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const std::string saved_home = old_home ? old_home : "";
  const std::string saved_config = old_config ? old_config : "";
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  std::string from_setting, from_documents;
  Look(&from_setting).CloseBox();
  login_->Run();
  // Without the setting, ~/Documents.
  fs::remove(home + "/.config/user-dirs.dirs");
  fs::create_directories(home + "/Documents");
  Look(&from_documents).CloseBox();
  login_->Run();
  fs::current_path(old_folder);
  setenv("HOME", saved_home.c_str(), 1);
  if (old_config) setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
  EXPECT_EQ(from_setting, home + "/Papers/default.vapwd");
  EXPECT_EQ(from_documents, home + "/Documents/default.vapwd");
  EXPECT_FALSE(fs::exists("/default.vapwd"));
}

}  // namespace
}  // namespace vaultara::app
