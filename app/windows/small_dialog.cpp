/*
 * Common frame of the small dialogs. It enters the named procedure with the error reporter, opens
 * the subclass's Declaration with the focus on the given first field, and makes the given cancel
 * button end with ResponseCancelled. Kill leaves the procedure again. NumberEntry builds the
 * five-character entry that the dialogs use for numbers.
 */
#include "app/windows/small_dialog.h"

#include <utility>

#include "app/windows/declared_control.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"

namespace vaultara::app {

using framework::Global;

SmallDialog::SmallDialog(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                         std::string procedure, int32_t first_field, int32_t cancel)
    : ProcedureWindow(engine),
      procedure_(std::move(procedure)),
      first_field_(first_field),
      cancel_(cancel) {
  Errors = &errors;
}

int32_t SmallDialog::Initialise() {
  Errors->EnterProcedure(procedure_);
  entered_ = true;
  // The pending request is taken before the base Initialise, then cleared with the response. Each
  // dialog starts from none, and only its own ending sets a response.
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = first_field_;
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  AddButtonAction(cancel_, framework::ResponseCancelled);
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  RegisterAlerts();
  AfterOpening();
  return framework::LevelBenign;
}

int32_t SmallDialog::Kill() {
  const int32_t result = ProcedureWindow::Kill();
  // Leaves the procedure after the base Kill and keeps that result, so a failing Kill still
  // balances EnterProcedure.
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return result;
}

ui::ControlDeclaration NumberEntry(std::string* text, int x, int y) {
  ui::ControlDeclaration e = Declared(ui::ControlKind::kEntry, "", x, y, 30, 12);
  e.use = ui::UseVariable::OfText(text, 5);
  e.picture = "@s5";
  return e;
}

}  // namespace vaultara::app
