// A person's session with a small login window, scripted on the headless
// backend: what they type, click and answer, and what they see.
#include <gtest/gtest.h>

#include "tests/ui/list_rows.h"
#include "tests/ui/window_fixture.h"

namespace vaultara::ui {
namespace {

// The login window is bound to these fields, so Handle and each test read what the person typed
// and chose through file_name, password and opened.
class LoginSession : public WindowTest {
 protected:
  // Numbers follow the order of d.controls in Login, counted from 1, and the prompts and the note
  // take numbers too, so reordering the controls means renumbering this list.
  enum { kFilePrompt = 1, kFile, kLookUp, kPasswordPrompt, kPassword, kNote, kOk, kCancel };

  WindowDeclaration Login() {
    WindowDeclaration d;
    d.title = "Vaultara - Open Password File";
    ControlDeclaration look_up = Declare(ControlKind::kButton, "...");
    look_up.tip = "Look up File";
    ControlDeclaration ok = Declare(ControlKind::kButton, "&OK");
    ok.default_button = true;
    ControlDeclaration cancel = Declare(ControlKind::kButton, "&Cancel");
    // Cancel closes through its standard action, so Handle needs no case for it, and opened stays
    // false when the second test ends this way.
    cancel.action = StandardAction::kClose;
    d.controls = {Declare(ControlKind::kPrompt, "File Name:"),
                  FileCombo(&file_name, recent.queue.get()),
                  look_up,
                  Declare(ControlKind::kPrompt, "Password:"),
                  EntryOf(UseVariable::OfText(&password, 79), "@s79", entry_setting::kPassword),
                  Declare(ControlKind::kString,
                          "*NOTE: To create a new password file, just type "
                          "a filename and password"),
                  ok,
                  cancel};
    return d;
  }

  // The login's handler, much as its procedure will have it.
  EventAnswer Handle(Window& w) {
    // The name arrives already filled from file_name, so focus starts on the password, which is
    // the first focus each test records.
    if (w.EventCode() == event::kOpenWindow) w.Select(kPassword);
    if (w.EventCode() != event::kAccepted) return EventAnswer::kContinue;
    switch (w.EventControl()) {
      case kLookUp: {
        FileDialogRequest r{"Select Password File", "Password File|*.VAPWD", file_name,
                            file_dialog::kKeepDirectory | file_dialog::kAllowNew};
        std::string chosen;
        if (w.ChooseFile(r, &chosen)) {
          // The posted accepted event for the combo comes back through Handle later and falls
          // through the switch.
          w.Change(kFile, chosen);
          w.Post(event::kAccepted, kFile);
          w.Select(kPassword);
        }
        break;
      }
      case kOk:
        // Copies the screen into the bound variables first, so the comparison below sees the typed
        // password.
        w.Update();
        // Gives the first required control left empty, or 0; with a blank name that is kFile, so
        // the third test ends there with no message shown.
        if (w.FirstIncomplete()) {
          w.Select(w.FirstIncomplete());
        } else if (password != "secret") {
          w.Message(
              {"Unable to open file!||Either the filename entered is invalid, or the "
               "password is incorrect. Please try again.||",
               "Invalid Password",
               MessageIcon::kInformation,
               button::kOk,
               button::kOk,
               {}});
          w.Select(kFile);
        } else {
          opened = true;
          w.Post(event::kCloseWindow);
        }
        break;
    }
    return EventAnswer::kContinue;
  }

  // In the first test Alt+Down opens this drop list, Down moves from the first row to the second,
  // and Enter picks work.vapwd.
  ListRows recent{{"/home/ann/mine.vapwd", "/home/ann/work.vapwd"}};
  std::string file_name = "/home/ann/mine.vapwd";
  std::string password;
  bool opened = false;
};

TEST_F(LoginSession, AWrongPasswordIsRefusedAndTheRightOneOpens) {
  auto w = Open(Login());
  std::vector<std::string> seen_file, seen_password;
  std::vector<int> focus;
  auto look = [&](Window& w) {
    seen_file.push_back(HeadlessBackend::Shows(w, kFile));
    seen_password.push_back(HeadlessBackend::Shows(w, kPassword));
    focus.push_back(w.FocusedControl());
  };
  backend.Then(look).Type("wrong").Then(look).Key(key::kEnter).Then(look);
  backend.AnswerMessage(button::kOk);
  backend.Key(key::kAlt + key::kDown).Key(key::kDown).Key(key::kEnter).Then(look);
  // Two Tabs go from the combo past the look-up button to the password entry; the final "******"
  // shows that "secret" replaced "wrong" instead of extending it.
  backend.Key(key::kTab).Key(key::kTab).Type("secret").Key(key::kEnter);
  w->Run([this](Window& w) { return Handle(w); });

  EXPECT_TRUE(opened);
  EXPECT_FALSE(w->IsOpen());
  EXPECT_EQ(focus, (std::vector<int>{kPassword, kPassword, kFile, kFile}));
  EXPECT_EQ(seen_password, (std::vector<std::string>{"", "*****", "*****", "*****"}));
  EXPECT_EQ(seen_file, (std::vector<std::string>{"/home/ann/mine.vapwd", "/home/ann/mine.vapwd",
                                                 "/home/ann/mine.vapwd", "/home/ann/work.vapwd"}));
  ASSERT_EQ(backend.messages().size(), 1u);
  EXPECT_EQ(backend.messages()[0].title, "Invalid Password");
  EXPECT_EQ(file_name, "/home/ann/work.vapwd");
  EXPECT_EQ(password, "secret");
  // Each line gives a control's number, its kind as a number, what it shows and a focus mark;
  // captions show without their ampersands.
  EXPECT_EQ(HeadlessBackend::Describe(*w),
            "\"Vaultara - Open Password File\"\n"
            "1 10 \"File Name:\"\n"
            "2 15 \"/home/ann/work.vapwd\"\n"
            "3 9 \"...\"\n"
            "4 10 \"Password:\"\n"
            "5 8 \"******\" focus\n"
            "6 2 \"*NOTE: To create a new password file, just type a filename and password\"\n"
            "7 9 \"OK\"\n"
            "8 9 \"Cancel\"\n");
}

TEST_F(LoginSession, TheLookUpFillsTheNameAndMovesToThePassword) {
  auto w = Open(Login());
  std::vector<int> focus;
  // The answer is queued before the click so that the file dialog the handler opens returns it.
  backend.AnswerFile("/home/ann/new.vapwd").Click(kLookUp).Then([&](Window& w) {
    focus.push_back(w.FocusedControl());
  });
  backend.Click(kCancel);
  w->Run([this](Window& w) { return Handle(w); });
  EXPECT_EQ(focus, std::vector<int>{kPassword});
  EXPECT_EQ(file_name, "/home/ann/new.vapwd");
  EXPECT_EQ(backend.file_dialogs().at(0).title, "Select Password File");
  EXPECT_FALSE(opened);
  EXPECT_FALSE(w->IsOpen());
}

TEST_F(LoginSession, ABlankNameIsRequired) {
  file_name.clear();
  auto w = Open(Login());
  std::vector<int> focus;
  backend.Type("secret").Key(key::kEnter).Then([&](Window& w) {
    focus.push_back(w.FocusedControl());
  });
  backend.Key(key::kEscape);
  w->Run([this](Window& w) { return Handle(w); });
  EXPECT_EQ(focus, std::vector<int>{kFile});
  EXPECT_FALSE(opened);
  EXPECT_TRUE(backend.messages().empty());
}

}  // namespace
}  // namespace vaultara::ui
