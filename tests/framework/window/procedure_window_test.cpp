// A person using the category form over a real password file: insert, change,
// delete and view, the questions before changes are lost, the history key,
// refused input, and a form started from another window.
#include "framework/window/procedure_window.h"

#include <gtest/gtest.h>

#include "tests/framework/window/category_form.h"
#include "ui/window_services.h"

namespace vaultara::framework {
namespace {

using ui::button::kCancel;
using ui::button::kNo;
using ui::button::kYes;
using Form = CategoryForm;

// Each test starts with pro_guard open, two categories numbered 1 and 2, and a fresh hand-off.
class ProcedureWindowTest : public PasswordFileTest {
 protected:
  void SetUp() override {
    PasswordFileTest::SetUp();
    // The main window's tables, open for the whole session.
    ASSERT_EQ(f().pro_guard.Open(), LevelBenign);
    ASSERT_EQ(AddCategory("Bank"), LevelBenign);  // SYSID 1
    ASSERT_EQ(AddCategory("Mail"), LevelBenign);  // SYSID 2
    // Resets the global request and response so nothing from the setup calls leaks into a test.
    Global() = HandOff{};
  }
  void TearDown() override {
    f().pro_guard.Close();
    PasswordFileTest::TearDown();
  }

  // The caller's part of an insert: a new record primed, its number stored
  // at once as a placeholder.
  void PrimeCategory() {
    // The tests expect the placeholder to count as a third row straight after this call; the
    // TYPETYPE value set here is expected to survive the form.
    ASSERT_EQ(f().typ.PrimeNewRecord(), LevelBenign);
    d().typ.SetLong("TYP:TYPETYPE", 1);
  }
  uint8_t RunForm(uint8_t request, const std::function<void(Form&)>& set_up = nullptr) {
    // The same engine, reporter and history buffer are used for every form in a test, so history
    // carries over between forms.
    return RunCategoryForm(engine_, f(), reporter_, history_, request, set_up);
  }
  // Reads category id afresh; its name, or "(none)".
  std::string NameOf(int32_t id) {
    // Load fills the category record buffer, which GetText then reads; any load failure reads as
    // (none).
    if (Load(f().typ, d().typ, id) != LevelBenign) return "(none)";
    return d().typ.GetText("TYP:NAME");
  }
  // A step that checks what the form shows at that moment.
  void Expect(int control, const std::string& shown) {
    // Queues a check that runs when the backend reaches this point in the script, not at the time
    // of the call.
    backend_.Then([control, shown](ui::Window& w) {
      EXPECT_EQ(ui::HeadlessBackend::Shows(w, control), shown) << ui::HeadlessBackend::Describe(w);
    });
  }
  void ExpectFocus(int control) {
    backend_.Then([control](ui::Window& w) { EXPECT_EQ(w.FocusedControl(), control); });
  }
  std::vector<std::string> Titles() const {
    std::vector<std::string> titles;
    for (const ui::MessageRequest& m : backend_.messages()) titles.push_back(m.title);
    return titles;
  }

  // One buffer of blanks for the whole test, so a later form can recall what an earlier one
  // completed.
  std::vector<char> history_ = std::vector<char>(172, ' ');
};

TEST_F(ProcedureWindowTest, AnInsertRewritesThePlaceholderOnOk) {
  PrimeCategory();
  // Bank and Mail are 1 and 2, so the placeholder is numbered 3.
  ASSERT_EQ(Count(f().typ), 3);  // the placeholder, numbered 3
  Expect(Form::kActionMessage, "Record will be Added");
  ExpectFocus(Form::kName);
  // Tab moves from the name to the description.
  backend_.Type("Travel").Key(ui::key::kTab).Type("Trips and fares");
  backend_.Click(Form::kOk);
  EXPECT_EQ(RunForm(RequestInsert), ResponseCompleted);
  EXPECT_EQ(Global().response, ResponseCompleted);
  // The form clears the request it consumed.
  EXPECT_EQ(Global().request, RequestNone);
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(backend_.steps_left(), 0u);
  // The count is still three because OK rewrote the placeholder instead of adding a row.
  EXPECT_EQ(Count(f().typ), 3);
  EXPECT_EQ(NameOf(3), "Travel");
  EXPECT_EQ(d().typ.GetText("TYP:DESCRIPTION"), "Trips and fares");
  EXPECT_EQ(d().typ.GetLong("TYP:TYPETYPE"), 1);
}

TEST_F(ProcedureWindowTest, ACancelledInsertRemovesThePlaceholder) {
  // Untouched: closes without a question. Typed into: "Save Record", and No
  // closes without saving.
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    PrimeCategory();
    ASSERT_EQ(Count(f().typ), 3);
    // Only the typed run queues an answer, No; in the untouched run any question would find no
    // scripted answer and fail.
    if (typed) backend_.Type("Travel").Key(ui::key::kTab).AnswerMessage(kNo);
    backend_.Click(Form::kCancel);
    // Counted before Run, so the untouched run can show that no message was added.
    const size_t asked = backend_.messages().size();
    EXPECT_EQ(RunForm(RequestInsert), ResponseCancelled);
    EXPECT_EQ(Global().response, ResponseCancelled);
    EXPECT_EQ(backend_.messages().size(), typed ? 1u : asked);
    // Either way the placeholder is gone and the count is back to two.
    EXPECT_EQ(Count(f().typ), 2);
    EXPECT_EQ(NameOf(3), "(none)");
  }
  // Across both runs, only the typed one asked a question.
  EXPECT_EQ(Titles(), std::vector<std::string>{"Save Record"});
}

TEST_F(ProcedureWindowTest, AChangeIsSavedOnOk) {
  ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
  Expect(Form::kName, "Bank");
  Expect(Form::kActionMessage, "Record will be Changed");
  backend_.Type("Banking").Click(Form::kOk);
  EXPECT_EQ(RunForm(RequestChange), ResponseCompleted);
  EXPECT_EQ(NameOf(1), "Banking");
  EXPECT_EQ(Count(f().typ), 2);
}

TEST_F(ProcedureWindowTest, ADeleteAsksAndNeverShowsTheForm) {
  struct Case {
    int answer;
    uint8_t response;
    std::string name_after;
  };
  // No keeps Mail and cancels; Yes removes it and completes.
  for (const Case& c :
       {Case{kNo, ResponseCancelled, "Mail"}, Case{kYes, ResponseCompleted, "(none)"}}) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(Load(f().typ, d().typ, 2), LevelBenign);
    backend_.AnswerMessage(c.answer);
    // Counted before Run, so each run can be shown to add exactly one message.
    const size_t opened_before = backend_.messages().size();
    EXPECT_EQ(RunForm(RequestDelete), c.response);
    EXPECT_EQ(Global().response, c.response);
    // Exactly one question per run, answered with no form window involved.
    ASSERT_EQ(backend_.messages().size(), opened_before + 1);
    EXPECT_EQ(backend_.messages().back().title, "Confirm Delete");
    EXPECT_EQ(NameOf(2), c.name_after);
  }
}

TEST_F(ProcedureWindowTest, ACategoryInUseIsNotDeleted) {
  ASSERT_EQ(AddVendor("Acme"), LevelBenign);
  // The entry added here makes category 1 in use: after Yes, the integrity error is acknowledged
  // with Ok, the response is cancelled and Bank remains.
  ASSERT_EQ(AddEntry("Online banking", 1, 1), LevelBenign);
  ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
  backend_.AnswerMessage(kYes).AnswerMessage(ui::button::kOk);
  EXPECT_EQ(RunForm(RequestDelete), ResponseCancelled);
  EXPECT_EQ(Titles(),
            (std::vector<std::string>{"Confirm Delete", "Referential Integrity Delete Error"}));
  EXPECT_EQ(NameOf(1), "Bank");
}

TEST_F(ProcedureWindowTest, AViewSavesNothing) {
  ASSERT_EQ(Load(f().typ, d().typ, 2), LevelBenign);
  Expect(Form::kName, "Mail");
  Expect(Form::kActionMessage, "View Record");
  // The typing and the OK press reach the window, but nothing is written and Run reports
  // cancelled.
  backend_.Type("Changed").Key(ui::key::kTab).Click(Form::kOk);
  EXPECT_EQ(RunForm(RequestView), ResponseCancelled);
  EXPECT_EQ(Global().response, ResponseCancelled);
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(NameOf(2), "Mail");
}

TEST_F(ProcedureWindowTest, CancellingAChangedFormAsksFirst) {
  // With the form's default cancel action the question is "Save Record":
  // Cancel stays on the typed values, No leaves without saving, Yes saves.
  // Without bit 1 it is "Changes will be lost!": No stays, Yes leaves.
  struct Case {
    uint8_t cancel_action;
    int stay_answer;
    int leave_answer;
    std::string title;
    uint8_t response;
    std::string saved;
  };
  // Each case answers the first question with its stay answer, checks that the typed values and
  // the focus survived, then answers the second with its leave answer; only Yes under action 3
  // saves.
  const Case cases[] = {
      {3, kCancel, kNo, "Save Record", ResponseCancelled, "Bank"},
      {3, kCancel, kYes, "Save Record", ResponseCompleted, "Bank account"},
      {2, kNo, kYes, "Changes will be lost!", ResponseCancelled, "Bank"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title + " " + std::to_string(c.leave_answer));
    // Restores record 1 to Bank with an empty description, undoing what an earlier case may have
    // saved.
    ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
    d().typ.SetText("TYP:NAME", "Bank");
    d().typ.SetText("TYP:DESCRIPTION", "");
    ASSERT_EQ(f().typ.Update(), LevelBenign);
    const size_t shown = backend_.messages().size();
    backend_.Type("Bank account").Key(ui::key::kTab).Type("Savings").Key(ui::key::kTab);
    backend_.AnswerMessage(c.stay_answer).Click(Form::kCancel);
    Expect(Form::kName, "Bank account");
    Expect(Form::kDescription, "Savings");
    ExpectFocus(Form::kName);
    backend_.AnswerMessage(c.leave_answer).Click(Form::kCancel);
    // set_up runs before Run, so the cancel action is in place when Initialise copies it.
    EXPECT_EQ(RunForm(RequestChange, [&](Form& form) { form.cancel_action = c.cancel_action; }),
              c.response);
    // Two questions, one for each Cancel press, both with the case's title.
    ASSERT_EQ(backend_.messages().size(), shown + 2);
    EXPECT_EQ(backend_.messages()[shown].title, c.title);
    EXPECT_EQ(backend_.messages()[shown + 1].title, c.title);
    EXPECT_EQ(NameOf(1), c.saved);
  }
}

TEST_F(ProcedureWindowTest, CancelWithSaveWithoutAskingSaves) {
  ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
  backend_.Type("Bank account").Click(Form::kCancel);
  // Cancel action 1 saves without a question and completes.
  EXPECT_EQ(RunForm(RequestChange, [](Form& form) { form.cancel_action = 1; }), ResponseCompleted);
  EXPECT_TRUE(backend_.messages().empty());
  EXPECT_EQ(NameOf(1), "Bank account");
}

TEST_F(ProcedureWindowTest, AnUnchangedFormClosesWithoutAsking) {
  for (int close : {0, 1, 2}) {  // Cancel, Escape, the close box
    SCOPED_TRACE(close);
    ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
    if (close == 0) backend_.Click(Form::kCancel);
    if (close == 1) backend_.Key(ui::key::kEscape);
    if (close == 2) backend_.CloseBox();
    // Nothing was typed, so each way of closing cancels without any message.
    EXPECT_EQ(RunForm(RequestChange), ResponseCancelled);
  }
  EXPECT_TRUE(backend_.messages().empty());
}

TEST_F(ProcedureWindowTest, EscapeRightAfterTypingStillAsks) {
  // The name was typed over but never left: the change counts all the same.
  ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
  backend_.Type("Bank account").AnswerMessage(kCancel).Key(ui::key::kEscape);
  Expect(Form::kName, "Bank account");
  backend_.AnswerMessage(kNo).Key(ui::key::kEscape);
  EXPECT_EQ(RunForm(RequestChange), ResponseCancelled);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Save Record", "Save Record"}));
  EXPECT_EQ(NameOf(1), "Bank");
}

// The first insert fills the history; the second form starts on a fresh placeholder and recalls
// the values field by field.
TEST_F(ProcedureWindowTest, TheHistoryKeyRecallsTheLastCompletedInsert) {
  PrimeCategory();
  backend_.Type("Travel").Key(ui::key::kTab).Type("Trips").Click(Form::kOk);
  ASSERT_EQ(RunForm(RequestInsert), ResponseCompleted);

  PrimeCategory();
  Expect(Form::kName, "");
  backend_.Key(kHistoryKey);
  Expect(Form::kName, "Travel");
  backend_.Key(ui::key::kTab).Key(kHistoryKey);
  Expect(Form::kDescription, "Trips");
  // The parent's entry has no history: the key changes nothing there.
  backend_.Key(ui::key::kTab).Key(ui::key::kTab).Key(ui::key::kTab).Key(ui::key::kTab);
  // The four tabs from the description pass OK, Cancel and Help to reach the parent entry.
  ExpectFocus(Form::kParent);
  backend_.Key(kHistoryKey);
  // Still 0, the empty parent's value, since the key recalls nothing here.
  Expect(Form::kParent, "0");
  // End keeps the recalled name and appends to it; the new category is numbered 4.
  backend_.Click(Form::kName).Key(ui::key::kEnd).Type(" again").Click(Form::kOk);
  EXPECT_EQ(RunForm(RequestInsert), ResponseCompleted);
  EXPECT_EQ(NameOf(4), "Travel again");
  EXPECT_EQ(d().typ.GetText("TYP:DESCRIPTION"), "Trips");
}

TEST_F(ProcedureWindowTest, ARejectedEntryBeepsAndKeepsTheFocus) {
  ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
  // The parent's picture refuses letters: one beep, the focus stays and the value stays 0.
  backend_.Click(Form::kParent).Type("abc").Key(ui::key::kTab);
  ExpectFocus(Form::kParent);
  Expect(Form::kParent, "0");
  backend_.Then([this](ui::Window&) { EXPECT_EQ(backend_.beeps(), 1); });
  // Digits are accepted and saved, with no second beep.
  backend_.Type("12").Click(Form::kOk);
  EXPECT_EQ(RunForm(RequestChange), ResponseCompleted);
  EXPECT_EQ(backend_.beeps(), 1);
  ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
  EXPECT_EQ(d().typ.GetLong("TYP:PARENTS"), 12);
}

TEST_F(ProcedureWindowTest, OkOverABlankRequiredNameFocusesIt) {
  PrimeCategory();
  // Tab skips the required name; OK then moves the focus back to it and keeps the description.
  backend_.Key(ui::key::kTab).Type("No name yet").Click(Form::kOk);
  ExpectFocus(Form::kName);
  Expect(Form::kDescription, "No name yet");
  backend_.Then([this](ui::Window&) { EXPECT_EQ(NameOf(3), ""); });  // still the placeholder
  backend_.Type("Shops").Click(Form::kOk);
  EXPECT_EQ(RunForm(RequestInsert), ResponseCompleted);
  EXPECT_EQ(NameOf(3), "Shops");
}

TEST_F(ProcedureWindowTest, StayingOnAFreshRecordAfterEachInsert) {
  // "Record Added": Yes stays on a fresh record numbered next, No closes.
  // Closing the fresh one afterwards removes its placeholder, and the form
  // still reports the inserts, with the last one in the buffer.
  PrimeCategory();
  // Insert action 4 asks Record Added after each OK; Yes keeps the form open on a fresh record
  // numbered 4.
  backend_.Type("Travel").AnswerMessage(kYes).Click(Form::kOk);
  Expect(Form::kName, "");
  ExpectFocus(Form::kName);
  backend_.Then([this](ui::Window&) { EXPECT_EQ(d().typ.GetLong("TYP:SYSID"), 4); });
  backend_.Type("Shops").AnswerMessage(kYes).Click(Form::kOk);
  // Cancel on the untouched fresh record closes without a question, and its placeholder 5 is
  // removed.
  backend_.Click(Form::kCancel);
  EXPECT_EQ(RunForm(RequestInsert, [](Form& form) { form.insert_action = 4; }), ResponseCompleted);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Record Added", "Record Added"}));
  // The buffer holds Shops, the last saved record, not the discarded fresh one.
  EXPECT_EQ(d().typ.GetText("TYP:NAME"), "Shops");
  EXPECT_EQ(Count(f().typ), 4);
  EXPECT_EQ(NameOf(3), "Travel");
  EXPECT_EQ(NameOf(4), "Shops");
  EXPECT_EQ(NameOf(5), "(none)");

  PrimeCategory();
  // No to Record Added saves Fuel as 5 and closes.
  backend_.Type("Fuel").AnswerMessage(kNo).Click(Form::kOk);
  EXPECT_EQ(RunForm(RequestInsert, [](Form& form) { form.insert_action = 4; }), ResponseCompleted);
  EXPECT_EQ(NameOf(5), "Fuel");
  EXPECT_EQ(Count(f().typ), 5);
}

TEST_F(ProcedureWindowTest, AnInsertRefusedBeforeTheFormOpensLeavesNoPlaceholder) {
  PrimeCategory();
  ASSERT_EQ(Count(f().typ), 3);
  // The refusal comes before any window opens, and the count shows the placeholder removed.
  EXPECT_EQ(RunForm(RequestInsert, [](Form& form) { form.refuse_new_records = true; }),
            ResponseCancelled);
  EXPECT_EQ(Count(f().typ), 2);
  EXPECT_EQ(engine_.OpenCount(), 0u);
}

// A plain window whose button starts the category form for an insert and
// then goes on with its own work.
class Launcher : public ProcedureWindow {
 public:
  Launcher(ui::WindowEngine& engine, PasswordFile& file, ErrorReporter& errors,
           std::vector<char>& history)
      : ProcedureWindow(engine), file_(file), history_(history) {
    Errors = &errors;
  }
  int32_t Initialise() override {
    // Enters its own procedure name so the test can check that the nested form restores it.
    Errors->EnterProcedure("TYPbu");
    Request = Global().request;
    if (int32_t result = ProcedureWindow::Initialise(); result != LevelBenign) return result;
    ui::WindowDeclaration d;
    d.title = "Browsing Product Categories";
    ui::ControlDeclaration insert;
    insert.kind = static_cast<int>(ui::ControlKind::kButton);
    insert.text = "&Insert";
    ui::ControlDeclaration close = insert;
    close.text = "&Close";
    d.controls = {insert, close};
    // Button 2, Close, ends this window with a cancelled response.
    AddButtonAction(2, ResponseCancelled);
    if (!OpenWindow(d)) return LevelNotify;
    return LevelBenign;
  }
  int32_t OnAccepted() override {
    if (int32_t result = ProcedureWindow::OnAccepted(); result != LevelBenign) return result;
    // Button 1 primes a placeholder and runs the form nested inside this window's accept handling;
    // the procedure name must be this window's both before and after.
    if (Win->EventControl() == 1) {
      EXPECT_EQ(Errors->ProcedureName(), "TYPbu");
      EXPECT_EQ(file_.typ.PrimeNewRecord(), LevelBenign);
      file_.dictionary.typ.SetLong("TYP:TYPETYPE", 1);
      responses.push_back(RunCategoryForm(engine(), file_, *Errors, history_, RequestInsert));
      EXPECT_EQ(Errors->ProcedureName(), "TYPbu");
      // Renaming the button shows that this window carries on with its own work after the nested
      // form ends.
      Win->SetText(1, "&Insert again");
    }
    return LevelBenign;
  }
  int32_t Kill() override {
    if (int32_t result = ProcedureWindow::Kill(); result != LevelBenign) return result;
    // Leaves the procedure entered in Initialise, once the base Kill succeeds.
    Errors->LeaveProcedure();
    return LevelBenign;
  }
  std::vector<uint8_t> responses;

 private:
  PasswordFile& file_;
  std::vector<char>& history_;
};

TEST_F(ProcedureWindowTest, AFormStartedFromAnotherWindowRunsToItsEnd) {
  // An outer procedure name, which must be current again after the launcher leaves.
  reporter_.EnterProcedure("PRObu");
  backend_.Click(1);
  // While the nested form runs, it is the window on top, its procedure name is in effect and two
  // windows are open.
  backend_.Then([this](ui::Window& w) {
    EXPECT_EQ(w.Text(0), "Update Product Categories");
    EXPECT_EQ(reporter_.ProcedureName(), "TYPfe");
    EXPECT_EQ(engine_.OpenCount(), 2u);
  });
  backend_.Type("Travel").Click(Form::kOk);
  backend_.Then([this](ui::Window& w) {
    EXPECT_EQ(w.Text(0), "Browsing Product Categories");
    EXPECT_EQ(ui::HeadlessBackend::Shows(w, 1), "Insert again");
    EXPECT_EQ(engine_.OpenCount(), 1u);
  });
  backend_.Click(2);
  Launcher launcher(engine_, f(), reporter_, history_);
  // The Close button's cancelled response ends the launcher, while the nested form's completed
  // response was recorded.
  EXPECT_EQ(launcher.Run(), ResponseCancelled);
  EXPECT_EQ(launcher.responses, std::vector<uint8_t>{ResponseCompleted});
  EXPECT_EQ(backend_.steps_left(), 0u);
  EXPECT_EQ(reporter_.ProcedureName(), "PRObu");
  reporter_.LeaveProcedure();
  EXPECT_EQ(reporter_.ProcedureName(), "");
  EXPECT_EQ(NameOf(3), "Travel");
}

TEST_F(ProcedureWindowTest, ANameTakenAlreadyIsRefusedAndTheFormStaysOpen) {
  // Insert "Mail" again, then change "Bank" to "Mail": each refused, back on
  // the name with what was typed (a change first asks whether to try again,
  // and Cancel stays); then left without saving.
  PrimeCategory();
  // A duplicate name on insert: the error is acknowledged with Ok and the form stays on the name
  // with the typed value.
  backend_.Type("Mail").AnswerMessage(ui::button::kOk).Click(Form::kOk);
  ExpectFocus(Form::kName);
  Expect(Form::kName, "Mail");
  backend_.AnswerMessage(kNo).Click(Form::kCancel);
  EXPECT_EQ(RunForm(RequestInsert), ResponseCancelled);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Duplicate Key Error", "Save Record"}));
  EXPECT_EQ(Count(f().typ), 2);

  ASSERT_EQ(Load(f().typ, d().typ, 1), LevelBenign);
  // The change's refusal brings Record was not updated and then Record Update Error, answered Ok
  // and Cancel in that order.
  backend_.Type("Mail").AnswerMessage(ui::button::kOk).AnswerMessage(kCancel).Click(Form::kOk);
  ExpectFocus(Form::kName);
  Expect(Form::kName, "Mail");
  backend_.AnswerMessage(kNo).Click(Form::kCancel);
  EXPECT_EQ(RunForm(RequestChange), ResponseCancelled);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Duplicate Key Error", "Save Record",
                                                "Record was not updated", "Record Update Error",
                                                "Save Record"}));
  EXPECT_EQ(NameOf(1), "Bank");
  EXPECT_EQ(Count(f().typ), 2);
}

}  // namespace
}  // namespace vaultara::framework
