/*
 * Checks the headless backend's scripted answers to the engine's modal requests (message boxes,
 * file dialogs and popup menus) and what it records of beeps, the busy cursor, typed UTF-8 text
 * and list cells. Answers are queued on the backend and used up in order by the engine calls. A
 * call with no answer left throws HeadlessScriptError, and so does a window loop that waits with
 * nothing scripted. On the backend's side texts are UTF-8, and inside the engine they are
 * Windows-1252.
 */
#include "ui/headless/headless_backend.h"

#include <gtest/gtest.h>

#include "data/text/replacement_texts.h"
#include "tests/ui/list_rows.h"
#include "tests/ui/window_fixture.h"

namespace vaultara::ui {
namespace {

// Each "|" in the text is a line break, so "||" leaves an empty line, as MessageLines shows below.
MessageRequest Question() {
  MessageRequest m;
  m.text = "The folder:||/home/ann/x||does not exist. Would you like to create it?";
  m.title = "Folder does not exist";
  m.icon = MessageIcon::kInformation;
  m.buttons = button::kYes | button::kNo;
  m.default_button = button::kYes;
  return m;
}

// A single button flag gives its caption. Zero, a combination of flags, or an unknown value like
// 256 gives an empty text.
TEST(MessageButtonTextTest, TheFrameworksCaptionsUnlessTheEnvironmentFileGaveOthers) {
  data::ClearReplacementTexts();
  struct Case {
    int button;
    const char* text;
  } cases[] = {{button::kOk, "O&k"},
               {button::kYes, "&Yes"},
               {button::kNo, "&No"},
               {button::kAbort, "&Abort"},
               {button::kRetry, "&Retry"},
               {button::kIgnore, "&Ignore"},
               {button::kCancel, "&Cancel"},
               {button::kHelp, "&Help"},
               {0, ""},
               {button::kYes | button::kNo, ""},
               {256, ""}};
  for (const Case& c : cases) EXPECT_EQ(MessageButtonText(c.button), c.text) << c.button;
  // The replacement overrides only the No caption, and Yes keeps its default.
  data::SetReplacementText(32512 + 2, "&Nein");  // the third caption: No
  EXPECT_EQ(MessageButtonText(button::kNo), "&Nein");
  EXPECT_EQ(MessageButtonText(button::kYes), "&Yes");
  // Cleared again so that later tests see the default captions.
  data::ClearReplacementTexts();
}

TEST_F(WindowTest, MessageBoxesTakeTheScriptedAnswers) {
  backend.AnswerMessage(button::kNo).AnswerMessage(button::kCancel).AnswerMessage(0);
  EXPECT_EQ(engine.Message(Question()), button::kNo);
  // An answer the box does not offer gives its default button.
  EXPECT_EQ(engine.Message(Question()), button::kYes);
  MessageRequest none;
  none.buttons = 0;
  none.default_button = 0;
  // The queued answer 0 on a box with no buttons named comes back as OK.
  EXPECT_EQ(engine.Message(none), button::kOk);  // no buttons named: OK alone
  ASSERT_EQ(backend.messages().size(), 3u);
  EXPECT_EQ(backend.messages()[0].title, "Folder does not exist");
  EXPECT_EQ(MessageLines(backend.messages()[0].text),
            (std::vector<std::string>{"The folder:", "", "/home/ann/x", "",
                                      "does not exist. Would you like to create it?"}));
  // A fourth message with nothing left queued throws.
  EXPECT_THROW(engine.Message(Question()), HeadlessScriptError);
}

TEST_F(WindowTest, SettledAnswersAreAlwaysAButtonShown) {
  MessageRequest m;
  m.buttons = button::kYes | button::kNo | button::kCancel;
  m.default_button = button::kCancel;
  struct Case {
    int answer;
    int settled;
  } cases[] = {{button::kNo, button::kNo},
               {button::kOk, button::kCancel},
               {button::kYes | button::kNo, button::kCancel},
               {-1, button::kCancel}};
  // No is shown, so it stands. OK is not shown, a combination is not a single button, and -1 is no
  // button, so each of these settles on the default, Cancel.
  for (const Case& c : cases) EXPECT_EQ(SettledAnswer(m, c.answer), c.settled) << c.answer;
  // When the default is not shown either, the answer falls to the first button shown, Yes.
  m.default_button = button::kHelp;  // not shown: the first button shown
  EXPECT_EQ(SettledAnswer(m, 0), button::kYes);
}

TEST_F(WindowTest, FileDialogsTakeTheScriptedPaths) {
  backend.AnswerFile("/home/ann/Zoë.vapwd").AnswerFile(std::nullopt);
  FileDialogRequest r;
  r.title = "Select Password File";
  r.filter = "Password File|*.VAPWD";
  r.flags = file_dialog::kKeepDirectory | file_dialog::kAllowNew | file_dialog::kLongNames;
  std::string chosen = "unchanged";
  EXPECT_TRUE(engine.ChooseFile(r, &chosen));
  // The UTF-8 path from the script reaches the caller in Windows-1252.
  EXPECT_EQ(chosen, "/home/ann/Zo\xEB.vapwd");  // Windows-1252 inside the engine
  // A nullopt answer cancels the dialog: false is returned and the chosen path is left as it was.
  EXPECT_FALSE(engine.ChooseFile(r, &chosen));
  EXPECT_EQ(chosen, "/home/ann/Zo\xEB.vapwd");
  // The second request is recorded with its filter.
  EXPECT_EQ(backend.file_dialogs().at(1).filter, "Password File|*.VAPWD");
  EXPECT_THROW(engine.ChooseFile(r, &chosen), HeadlessScriptError);
}

TEST_F(WindowTest, PopupMenusBeepsAndTheBusyCursor) {
  backend.AnswerPopup(2).AnswerPopup(0);
  EXPECT_EQ(engine.PopupMenu("&Insert|&Change|&Delete"), 2);
  // The popup answer is passed back as queued, even 0.
  EXPECT_EQ(engine.PopupMenu("&Insert"), 0);
  EXPECT_THROW(engine.PopupMenu("&Insert"), HeadlessScriptError);
  engine.Beep();
  engine.SetBusy(true);
  EXPECT_EQ(backend.beeps(), 1);
  EXPECT_TRUE(backend.busy());
  engine.SetBusy(false);
  EXPECT_FALSE(backend.busy());
}

TEST_F(WindowTest, AWindowWaitingWithNothingScriptedFailsLoudly) {
  // A one-millisecond idle timeout makes the waiting loop fail at once rather than hang.
  backend.set_idle_timeout(std::chrono::milliseconds(1));
  WindowDeclaration d;
  d.title = "Login";
  auto w = Open(d);
  try {
    w->Run([](Window&) { return EventAnswer::kContinue; });
    ADD_FAILURE() << "the loop ended";
  } catch (const HeadlessScriptError& e) {
    EXPECT_STREQ(e.what(), "the window \"Login\" waits for input and the script has no step left");
  }
  // After the throw the window no longer counts as running.
  EXPECT_FALSE(w->Running());
  // A message box that nobody answers, shown from a handler, ends the run too.
  backend.CloseBox();
  EXPECT_THROW(w->Run([](Window& w) {
    w.Message(MessageRequest{});
    return EventAnswer::kContinue;
  }),
               HeadlessScriptError);
}

TEST_F(WindowTest, TypingTextsInUtf8AndReadingThemBack) {
  std::string name;
  WindowDeclaration d;
  d.controls = {EntryOf(UseVariable::OfText(&name), "@s20"), Declare(ControlKind::kButton)};
  auto w = Open(d);
  backend.Type("Café").Type("日本").Key(key::kTab).CloseBox();
  w->Run([](Window&) { return EventAnswer::kContinue; });
  EXPECT_EQ(name, "Caf\xE9");  // kept in Windows-1252
  EXPECT_EQ(HeadlessBackend::Shows(*w, 1), "Café");
  // The second Type, whose characters Windows-1252 cannot hold, adds nothing and gives a single
  // beep.
  EXPECT_EQ(backend.beeps(), 1);  // characters Windows-1252 cannot hold are refused
}

TEST_F(WindowTest, ListCellsReadBackAsShown) {
  ListRows rows;
  rows.Add("Bank", 123456);
  rows.Add("Mail", -5);
  WindowDeclaration d;
  ControlDeclaration list = ListOf(rows.queue.get(), "80L(2)|M~Name~@s20@40R(2)~Amount~@n-12.2@");
  list.height = 40;
  d.controls = {list};
  auto w = Open(d);
  // Each cell is formatted through its column's picture: 123456 through @n-12.2 gives
  // "123,456.00", and -5 gives "-5.00".
  EXPECT_EQ(HeadlessBackend::Cells(*w, 1),
            (std::vector<std::vector<std::string>>{{"Bank", "123,456.00"}, {"Mail", "-5.00"}}));
  EXPECT_EQ(w->List(1)->Items(), 4);
}

}  // namespace
}  // namespace vaultara::ui
