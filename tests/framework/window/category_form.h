/*
 * Defines a test form over the category table and a helper, RunCategoryForm, that runs it for one
 * request. Initialise reads the request from the global hand-off and clears it. It then declares
 * the history buffer and recall fields, opens the category guard, chooses the actions for the
 * request and opens the window. Kill undoes those steps in reverse, each one guarded by the flag
 * set when it succeeded. EventLoop picks the action message before the base loop runs, and Run
 * turns any view into a cancelled response. Tests change insert_action, cancel_action and
 * refuse_new_records through the set_up hook, after construction and before Run.
 */
#pragma once

#include <string>
#include <vector>

#include "framework/window/procedure_window.h"
#include "framework/window/request_codes.h"
#include "framework/window/toolbar_router.h"
#include "tests/framework/data/password_file.h"
#include "ui/control_declaration.h"
#include "ui/key_codes.h"
#include "ui/window_declaration.h"

namespace vaultara::framework {

// Ctrl with the apostrophe key: the forms' history key.
inline constexpr int kHistoryKey = ui::key::kCtrl + ui::key::kApostrophe;

// A form over the categories, built as the program's category form is: the
// name (required) and the description with history, OK, Cancel, Help and
// the action message, and besides them the parent's number, an entry whose
// number picture refuses letters.
class CategoryForm : public ProcedureWindow {
 public:
  enum Control : int32_t {
    kNamePrompt = 1,
    kName = 2,
    kDescriptionPrompt = 3,
    kDescription = 4,
    kOk = 5,
    kCancel = 6,
    kHelp = 7,
    kActionMessage = 8,
    kParentPrompt = 9,
    kParent = 10,
  };

  // history is the procedure's history buffer, kept by the caller for the
  // whole run.
  CategoryForm(ui::WindowEngine& engine, PasswordFile& file, ErrorReporter& errors,
               std::vector<char>& history)
      : ProcedureWindow(engine), file_(file), history_(history) {
    // Errors is set in the constructor rather than in Initialise, because Initialise calls
    // Errors->EnterProcedure before anything else.
    Errors = &errors;
  }

  // Settings a test changes before Run.
  uint8_t insert_action = 2;
  // Like insert_action, this is read only by Initialise, which copies it into the base's
  // CancelAction; a view request overrides both there.
  uint8_t cancel_action = 3;
  // When true, SetNewRecordFields sets a cancelled response; the tests expect no window to open
  // and the placeholder to be gone.
  bool refuse_new_records = false;

  int32_t Initialise() override {
    // entered_ records that this call ran, so Kill leaves the procedure only if it was entered,
    // even when a later step returns early.
    Errors->EnterProcedure("TYPfe");
    entered_ = true;
    // The request is read before the base Initialise and before the global is reset below; the
    // caller passes it only through Global().
    Request = Global().request;
    // A non-benign result stops setup before the table is opened, so FilesOpened stays false and
    // Kill skips the close.
    if (int32_t result = ProcedureWindow::Initialise(); result != LevelBenign) return result;
    FirstField = kNamePrompt;
    VCRRequest = &Global().navigation;
    SetToolbar(toolbar_);
    // Clearing the hand-off keeps a stale request or response from reaching any form started from
    // inside this one.
    Global().request = RequestNone;
    Global().response = ResponseNone;
    app::DictionaryTable& typ = file_.dictionary.typ;
    HistoryKey = kHistoryKey;
    // The history is declared over the category record buffer and the caller's buffer; history_ is
    // a reference because that buffer must outlive the form.
    DeclareHistory(typ.record.data(), typ.record.size(), typ.declaration, history_.data(),
                   history_.size());
    AddRecallField(kName, 4);
    AddRecallField(kDescription, 5);
    AddButtonAction(kCancel, ResponseCancelled);
    // A failed open returns before FilesOpened is set, so Kill never closes a guard that did not
    // open.
    if (file_.typ_guard.Open() != LevelBenign) return LevelNotify;
    FilesOpened = true;
    Primary = &file_.typ_guard;
    InsertAction = insert_action;
    CancelAction = cancel_action;
    // A view sets no OK control and replaces the test's action settings; any other request
    // prepares the update before the window opens.
    if (Request == RequestView) {
      InsertAction = 1;
      DeleteAction = 1;
      ChangeAction = 0;
      CancelAction = 0;
      OkControl = 0;
    } else {
      OkControl = kOk;
      // PrepareUpdate runs before OpenWindow, so a failure here returns LevelNotify with no window
      // open.
      if (PrepareUpdate() != LevelBenign) return LevelNotify;
    }
    if (!OpenWindow(Declaration())) return LevelNotify;
    Opened = true;
    // The help button is set on the toolbar target after the window opens and before the target is
    // attached.
    target_.HelpButton = kHelp;
    AttachToolbarTarget(target_);
    RegisterAlerts();
    return LevelBenign;
  }

  void SetNewRecordFields() override {
    // Only the response is changed here; what follows from a cancelled response is left to the
    // base.
    if (refuse_new_records) Response = ResponseCancelled;
  }

  void EventLoop() override {
    // Set before the base loop so the message control, bound to action_message_ in Declaration,
    // shows it from the start; a delete or any other request gets an empty string.
    action_message_ = Request == RequestView     ? "View Record"
                      : Request == RequestInsert ? "Record will be Added"
                      : Request == RequestChange ? "Record will be Changed"
                                                 : "";
    ProcedureWindow::EventLoop();
  }

  int32_t OnAccepted() override {
    if (int32_t result = ProcedureWindow::OnAccepted(); result != LevelBenign) return result;
    // The base handling runs first. OK then pushes the control values, and in a view, which has no
    // OK control, it also posts a close so the button still ends the form.
    if (Win->EventControl() == kOk) {
      PushControls();
      if (Request == RequestView) Win->Post(ui::event::kCloseWindow);
    }
    return LevelBenign;
  }

  uint8_t Run() override {
    const uint8_t response = ProcedureWindow::Run();
    // A view reports cancelled whatever the base returned, so a caller never takes a view for a
    // saved change.
    return Request == RequestView ? ResponseCancelled : response;
  }

  int32_t Kill() override {
    // The base Kill runs first; if it is not benign, the guard close and LeaveProcedure are
    // skipped.
    if (int32_t result = ProcedureWindow::Kill(); result != LevelBenign) return result;
    if (FilesOpened) file_.typ_guard.Close();
    if (entered_) Errors->LeaveProcedure();
    return LevelBenign;
  }

  // Builds a new declaration on each call. The controls list is in the same order as the Control
  // enum, from kNamePrompt to kParent, and reordering one without the other would pair the ids
  // with the wrong controls.
  ui::WindowDeclaration Declaration() {
    app::DictionaryTable& typ = file_.dictionary.typ;
    // Binds a control to the named field inside the category record buffer, the same buffer the
    // history and the guard work on.
    auto field = [&](const char* label) {
      return ui::UseVariable::OfField(&typ.declaration, typ.declaration.Find(label),
                                      typ.record.data());
    };
    ui::WindowDeclaration d;
    d.title = "Update Product Categories";
    d.width = 289;
    d.height = 70;
    using K = ui::ControlKind;
    auto control = [](K kind, std::string text) {
      ui::ControlDeclaration c;
      c.kind = static_cast<int>(kind);
      c.text = std::move(text);
      return c;
    };
    ui::ControlDeclaration name = control(K::kEntry, "");
    name.use = field("TYP:NAME");
    name.picture = "@s60";
    name.tip = "Name";
    name.entry_settings = ui::entry_setting::kRequired;
    ui::ControlDeclaration description = control(K::kEntry, "");
    description.use = field("TYP:DESCRIPTION");
    description.picture = "@s100";
    ui::ControlDeclaration ok = control(K::kButton, "&OK");
    ok.default_button = true;
    ui::ControlDeclaration help = control(K::kButton, "&Help");
    help.action = ui::StandardAction::kHelp;
    ui::ControlDeclaration message = control(K::kVariableString, "");
    // Bound to the action_message_ member, which lives as long as the form and is filled by
    // EventLoop.
    message.use = ui::UseVariable::OfText(&action_message_);
    message.picture = "@S40";
    ui::ControlDeclaration parent = control(K::kEntry, "");
    parent.use = field("TYP:PARENTS");
    parent.picture = "@n5";
    d.controls = {control(K::kPrompt, "&Name:"),
                  name,
                  control(K::kPrompt, "&Description:"),
                  description,
                  ok,
                  control(K::kButton, "&Cancel"),
                  help,
                  message,
                  control(K::kPrompt, "&Parent:"),
                  parent};
    return d;
  }

  ToolbarRouter toolbar_;
  FormToolbarTarget target_;

 private:
  PasswordFile& file_;
  std::vector<char>& history_;
  std::string action_message_;
  bool entered_ = false;
};

// The procedure: runs the form with the request and leaves its response in
// the global response.
inline uint8_t RunCategoryForm(ui::WindowEngine& engine, PasswordFile& file, ErrorReporter& errors,
                               std::vector<char>& history, uint8_t request,
                               const std::function<void(CategoryForm&)>& set_up = nullptr) {
  // Set before the form is built, because its Initialise reads the request from Global() and then
  // clears it.
  Global().request = request;
  CategoryForm form(engine, file, errors, history);
  if (set_up) set_up(form);
  // The response is also left in Global(), where the tests and any outer window read it.
  Global().response = form.Run();
  return Global().response;
}

}  // namespace vaultara::framework
