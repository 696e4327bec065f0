#include "app/windows/update_form.h"

#include <algorithm>
#include <functional>

#include "app/windows/declared_control.h"
#include "data/values/record_declaration.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "platform/code_page.h"
#include "ui/control.h"
#include "ui/control_declaration.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace vaultara::app {

using framework::Global;

namespace {

// What the form says it will do with the record; empty for any other
// request.
std::string ActionMessage(uint8_t request) {
  switch (request) {
    case framework::RequestView:
      return "View Record";
    case framework::RequestInsert:
      return "Record will be Added";
    case framework::RequestChange:
      return "Record will be Changed";
    default:
      return "";
  }
}

// Marks the entries numbered in texts as keeping their text exactly;
// controls are numbered in declaration order, parents before children.
void MarkExact(std::vector<ui::ControlDeclaration>& controls,
               const std::vector<std::pair<int32_t, const TextField*>>& texts, int32_t* number) {
  for (ui::ControlDeclaration& control : controls) {
    ++*number;
    for (const auto& entry : texts) {
      if (entry.first == *number) control.entry_settings |= ui::entry_setting::kExactText;
    }
    MarkExact(control.children, texts, number);
  }
}

void MarkExact(std::vector<ui::ControlDeclaration>& controls,
               const std::vector<std::pair<int32_t, const TextField*>>& texts) {
  int32_t number = 0;
  MarkExact(controls, texts, &number);
}

}  // namespace

UpdateForm::UpdateForm(ui::WindowEngine& engine, GlobalObjects& globals, Setup setup)
    : ProcedureWindow(engine), g_(globals), s_(std::move(setup)) {
  Errors = &globals.errors;
}

int32_t UpdateForm::Initialise() {
  Errors->EnterProcedure(s_.procedure);
  entered_ = true;
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = 1;
  VCRRequest = &Global().navigation;
  SetToolbar(toolbar_);
  HistoryKey = ui::key::kCtrl + ui::key::kApostrophe;
  DeclareHistory(s_.table->record.data(), s_.table->record.size(), s_.table->declaration,
                 s_.history->record.data(), s_.history->record.size());
  for (const auto& [control, field] : s_.recalled) AddRecallField(control, field);
  // The notes lie past the record's fields: the key is taken for them as for
  // a field, and RecallField puts them back.
  if (s_.notes != 0)
    AddRecallField(s_.notes, static_cast<int32_t>(s_.table->declaration.fields.size()) + 1);
  AddButtonAction(s_.cancel, framework::ResponseCancelled);
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  if (s_.guard->Open() != framework::LevelBenign) return framework::LevelNotify;
  FilesOpened = true;
  TablesOpened();
  Primary = s_.guard;
  if (Request == framework::RequestView) {
    // OK only closes the form, and nothing is saved or asked.
    InsertAction = 1;
    DeleteAction = 1;
    ChangeAction = 0;
    CancelAction = 0;
    OkControl = 0;
  } else {
    OkControl = s_.ok;
    // The question before a delete names the record.
    if (Request == framework::RequestDelete)
      Errors->Subject = s_.table->GetText(s_.table->prefix + ":NAME");
    const int32_t prepared = PrepareUpdate();
    Errors->Subject.clear();
    if (prepared != framework::LevelBenign) return framework::LevelNotify;
  }
  ui::WindowDeclaration declaration = Declaration();
  MarkExact(declaration.controls, s_.texts);
  if (!OpenWindow(declaration)) return framework::LevelNotify;
  Opened = true;
  target_.HelpButton = s_.help;
  AttachToolbarTarget(target_);
  if (int32_t result = WindowReady(); result != framework::LevelBenign) return result;
  RegisterAlerts();
  return framework::LevelBenign;
}

void UpdateForm::AppendButtons(ui::WindowDeclaration& declaration, int x, int y) {
  using K = ui::ControlKind;
  ui::ControlDeclaration ok = Declared(K::kButton, "&OK", x, y, 45, 14);
  ok.default_button = true;
  ui::ControlDeclaration help = Declared(K::kButton, "&Help", x + 98, y, 45, 14);
  help.action = ui::StandardAction::kHelp;
  ui::ControlDeclaration message = Declared(K::kVariableString, "", 4, y + 3, x - 8, 10);
  message.use = ui::UseVariable::OfText(&action_message_);
  message.picture = "@S40";
  declaration.controls.insert(
      declaration.controls.end(),
      {ok, Declared(K::kButton, "&Cancel", x + 49, y, 45, 14), help, message});
}

void UpdateForm::RecallField(int32_t control) {
  if (s_.notes == 0 || control != s_.notes) {
    ProcedureWindow::RecallField(control);
    return;
  }
  std::vector<char>& notes = s_.table->Memo(s_.notes_memo).buffer;
  // Before any record was completed the notes recalled are blank.
  if (s_.history->notes.empty()) s_.history->notes.assign(notes.size(), ' ');
  std::copy_n(s_.history->notes.begin(), std::min(notes.size(), s_.history->notes.size()),
              notes.begin());
  Win->Display(control, control);
}

int32_t UpdateForm::OnCompleted() {
  // A form open while another program took the file from its name saves
  // nothing into the file that is gone; the window it was started from
  // offers what can be done.
  if (Request != framework::RequestView &&
      (g_.opened_file.read_only() || !g_.opened_file.StillAtItsName())) {
    ui::MessageRequest message;
    message.title = "File Replaced";
    message.text = "Another program has deleted, renamed or replaced the password file " +
                   g_.opened_file.path() +
                   " since it was opened here, and nothing can be saved into it now. Cancel "
                   "closes this form; the window it was started from offers what to do.";
    message.icon = ui::MessageIcon::kExclamation;
    Win->Message(message);
    return framework::LevelNotify;
  }
  if (s_.notes != 0) {
    const std::vector<char>& notes = s_.table->Memo(s_.notes_memo).buffer;
    s_.history->notes.assign(notes.begin(), notes.end());
  }
  return ProcedureWindow::OnCompleted();
}

void UpdateForm::EventLoop() {
  action_message_ = ActionMessage(Request);
  ProcedureWindow::EventLoop();
}

int32_t UpdateForm::OnRejected() {
  const int32_t control = Win->EventControl();
  for (const auto& [number, field] : s_.texts) {
    const ui::Control* entry = Win->Find(number);
    if (number != control || entry == nullptr) continue;
    // The typed text stays for the person to mend; the rules say why, once
    // for a text (leaving the entry by a click on OK refuses it twice).
    std::string problem;
    if (StorableText(*field, platform::Utf8FromProgramText(entry->screen), &problem)) break;
    Win->Select(control);
    // A digest, not the text: it may be a password.
    const auto refused = std::make_pair(control, std::hash<std::string>{}(entry->screen));
    if (refused_ == refused) {
      Win->Beep();
      return framework::LevelBenign;
    }
    refused_ = refused;
    ui::MessageRequest message;
    message.text = problem;
    message.title = "Update Record";
    message.icon = ui::MessageIcon::kExclamation;
    Win->Message(message);
    Win->Select(control);
    return framework::LevelBenign;
  }
  return ProcedureWindow::OnRejected();
}

int32_t UpdateForm::OnAccepted() {
  if (int32_t result = ProcedureWindow::OnAccepted(); result != framework::LevelBenign)
    return result;
  if (Win->EventControl() == s_.ok) {
    PushControls();
    if (Request == framework::RequestView) Win->Post(ui::event::kCloseWindow);
  }
  return framework::LevelBenign;
}

uint8_t UpdateForm::Run() {
  const uint8_t response = ProcedureWindow::Run();
  return Request == framework::RequestView ? framework::ResponseCancelled : response;
}

int32_t UpdateForm::Kill() {
  if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
  ClosingTables();
  if (FilesOpened) s_.guard->Close();
  FilesOpened = false;
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return framework::LevelBenign;
}

}  // namespace vaultara::app
