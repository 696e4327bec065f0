#include "app/windows/vendor_form.h"

#include "app/windows/declared_control.h"
#include "app/windows/update_form.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"
#include "ui/event_codes.h"
#include "ui/key_codes.h"

namespace vaultara::app {

using framework::Global;

VendorForm::VendorForm(ui::WindowEngine& engine, GlobalObjects& globals, std::vector<char>& history)
    : ProcedureWindow(engine), g_(globals), history_(history) {
  Errors = &globals.errors;
}

ui::WindowDeclaration VendorForm::Declaration() {
  using K = ui::ControlKind;
  DictionaryTable& ven = g_.dictionary.ven;
  auto prompt = [](const char* text, int y) {
    return Declared(K::kPrompt, text, 4, y + 2, 40, 10);
  };
  auto entry = [&](const char* label, const char* picture, int y) {
    ui::ControlDeclaration c = Declared(K::kEntry, "", 48, y, 199, 12);
    c.use =
        ui::UseVariable::OfField(&ven.declaration, ven.declaration.Find(label), ven.record.data());
    c.picture = picture;
    return c;
  };
  ui::ControlDeclaration name = entry("VEN:NAME", "@s60", 4);
  name.tip = "Name";
  name.entry_settings = ui::entry_setting::kRequired;
  ui::ControlDeclaration address = Declared(K::kTextBox, "", 48, 18, 199, 30);
  address.use = ui::UseVariable::OfField(&ven.declaration, ven.declaration.Find("VEN:ADDRESS"),
                                         ven.record.data());
  address.settings = ui::setting::kVScroll;
  data::MemoControlBlock& memo = ven.Memo("VEN:NOTES");
  ui::ControlDeclaration notes = Declared(K::kTextBox, "", 48, 108, 199, 18);
  notes.use = ui::UseVariable::OfFixedText(memo.buffer.data(), memo.buffer.size());
  notes.settings = ui::setting::kVScroll;
  ui::ControlDeclaration ok = Declared(K::kButton, "&OK", 104, 130, 45, 14);
  ok.default_button = true;
  ui::ControlDeclaration help = Declared(K::kButton, "&Help", 202, 130, 45, 14);
  help.action = ui::StandardAction::kHelp;
  ui::ControlDeclaration message = Declared(K::kVariableString, "", 4, 133, 96, 10);
  message.use = ui::UseVariable::OfText(&action_message_);
  message.picture = "@S40";
  ui::WindowDeclaration d;
  d.title = "Update Vendor";
  d.width = 251;
  d.height = 148;
  d.controls = {prompt("Name:", 4),
                name,
                prompt("Address:", 18),
                address,
                prompt("Phone:", 52),
                entry("VEN:PHONE", "@s60", 52),
                prompt("FAX:", 66),
                entry("VEN:FAX", "@s60", 66),
                prompt("Email:", 80),
                entry("VEN:EMAIL", "@s60", 80),
                prompt("URL:", 94),
                entry("VEN:URL", "@s100", 94),
                prompt("Notes:", 108),
                notes,
                ok,
                Declared(K::kButton, "&Cancel", 153, 130, 45, 14),
                help,
                message};
  return d;
}

int32_t VendorForm::Initialise() {
  Errors->EnterProcedure("VENfe");
  entered_ = true;
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  DictionaryTable& ven = g_.dictionary.ven;
  FirstField = kNamePrompt;
  VCRRequest = &Global().navigation;
  SetToolbar(toolbar_);
  HistoryKey = ui::key::kCtrl + ui::key::kApostrophe;
  DeclareHistory(ven.record.data(), ven.record.size(), ven.declaration, history_.data(),
                 history_.size());
  const Control recalled[] = {kName, kAddress, kPhone, kFax, kEmail, kUrl, kNotes};
  for (int32_t i = 0; i < 7; ++i) AddRecallField(recalled[i], i + 2);
  AddButtonAction(kCancel, framework::ResponseCancelled);
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  if (g_.ven_guard.Open() != framework::LevelBenign) return framework::LevelNotify;
  FilesOpened = true;
  Primary = &g_.ven_guard;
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

void VendorForm::EventLoop() {
  action_message_ = ActionMessage(Request);
  ProcedureWindow::EventLoop();
}

int32_t VendorForm::OnAccepted() {
  if (int32_t result = ProcedureWindow::OnAccepted(); result != framework::LevelBenign)
    return result;
  if (Win->EventControl() == kOk) {
    PushControls();
    if (Request == framework::RequestView) Win->Post(ui::event::kCloseWindow);
  }
  return framework::LevelBenign;
}

uint8_t VendorForm::Run() {
  const uint8_t response = ProcedureWindow::Run();
  return Request == framework::RequestView ? framework::ResponseCancelled : response;
}

int32_t VendorForm::Kill() {
  if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
  if (FilesOpened) g_.ven_guard.Close();
  FilesOpened = false;
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return framework::LevelBenign;
}

uint8_t UpdateVendor(ui::WindowEngine& engine, GlobalObjects& globals) {
  // The history lives for the run: created and cleared the first time.
  static std::vector<char> history = NewHistory(globals.dictionary.ven);
  VendorForm form(engine, globals, history);
  Global().response = form.Run();
  return Global().response;
}

}  // namespace vaultara::app
