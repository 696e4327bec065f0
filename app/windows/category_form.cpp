#include "app/windows/category_form.h"

#include "app/windows/declared_control.h"
#include "app/windows/update_form.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace vaultara::app {

using framework::Global;

CategoryForm::CategoryForm(ui::WindowEngine& engine, GlobalObjects& globals,
                           std::vector<char>& history)
    : ProcedureWindow(engine), g_(globals), history_(history) {
  Errors = &globals.errors;
}

ui::WindowDeclaration CategoryForm::Declaration() {
  using K = ui::ControlKind;
  DictionaryTable& typ = g_.dictionary.typ;
  auto field = [&](const char* label) {
    return ui::UseVariable::OfField(&typ.declaration, typ.declaration.Find(label),
                                    typ.record.data());
  };
  ui::WindowDeclaration d;
  d.title = "Update " + std::string(CategoryKindName(typ.GetLong("TYP:TYPETYPE")));
  d.width = 289;
  d.height = 56;
  ui::ControlDeclaration name = Declared(K::kEntry, "", 52, 4, 233, 12);
  name.use = field("TYP:NAME");
  name.picture = "@s60";
  name.tip = "Name";
  name.entry_settings = ui::entry_setting::kRequired;
  ui::ControlDeclaration description = Declared(K::kEntry, "", 52, 20, 233, 12);
  description.use = field("TYP:DESCRIPTION");
  description.picture = "@s100";
  description.tip = "Description of this item (depending on type)";
  ui::ControlDeclaration ok = Declared(K::kButton, "&OK", 142, 38, 45, 14);
  ok.default_button = true;
  ui::ControlDeclaration help = Declared(K::kButton, "&Help", 240, 38, 45, 14);
  help.action = ui::StandardAction::kHelp;
  ui::ControlDeclaration message = Declared(K::kVariableString, "", 4, 41, 134, 10);
  message.use = ui::UseVariable::OfText(&action_message_);
  message.picture = "@S40";
  d.controls = {Declared(K::kPrompt, "Name:", 4, 6, 46, 10),
                name,
                Declared(K::kPrompt, "Description:", 4, 22, 46, 10),
                description,
                ok,
                Declared(K::kButton, "&Cancel", 191, 38, 45, 14),
                help,
                message};
  return d;
}

int32_t CategoryForm::Initialise() {
  Errors->EnterProcedure("TYPfe");
  entered_ = true;
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  DictionaryTable& typ = g_.dictionary.typ;
  FirstField = kNamePrompt;
  VCRRequest = &Global().navigation;
  SetToolbar(toolbar_);
  HistoryKey = ui::key::kCtrl + ui::key::kApostrophe;
  DeclareHistory(typ.record.data(), typ.record.size(), typ.declaration, history_.data(),
                 history_.size());
  AddRecallField(kName, 4);
  AddRecallField(kDescription, 5);
  AddButtonAction(kCancel, framework::ResponseCancelled);
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  if (g_.typ_guard.Open() != framework::LevelBenign) return framework::LevelNotify;
  FilesOpened = true;
  Primary = &g_.typ_guard;
  if (Request == framework::RequestView) {
    SetViewActions(*this);
  } else {
    OkControl = kOk;
    if (PrepareUpdate() != framework::LevelBenign) return framework::LevelNotify;
  }
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  target_.HelpButton = kHelp;
  AttachToolbarTarget(target_);
  RegisterAlerts();
  return framework::LevelBenign;
}

void CategoryForm::EventLoop() {
  action_message_ = ActionMessage(Request);
  ProcedureWindow::EventLoop();
}

int32_t CategoryForm::OnAccepted() {
  if (int32_t result = ProcedureWindow::OnAccepted(); result != framework::LevelBenign)
    return result;
  if (Win->EventControl() == kOk) {
    PushControls();
    if (Request == framework::RequestView) Win->Post(ui::event::kCloseWindow);
  }
  return framework::LevelBenign;
}

uint8_t CategoryForm::Run() {
  const uint8_t response = ProcedureWindow::Run();
  return Request == framework::RequestView ? framework::ResponseCancelled : response;
}

int32_t CategoryForm::Kill() {
  if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
  if (FilesOpened) g_.typ_guard.Close();
  FilesOpened = false;
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return framework::LevelBenign;
}

uint8_t UpdateCategory(ui::WindowEngine& engine, GlobalObjects& globals) {
  // The history lives for the run: created and cleared the first time.
  static std::vector<char> history = NewHistory(globals.dictionary.typ);
  CategoryForm form(engine, globals, history);
  Global().response = form.Run();
  return Global().response;
}

}  // namespace vaultara::app
