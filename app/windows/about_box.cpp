#include "app/windows/about_box.h"

#include <utility>

#include "app/windows/declared_control.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"

namespace vaultara::app {

using framework::Global;

AboutBox::AboutBox(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                   std::string icon_file)
    : ProcedureWindow(engine), icon_file_(std::move(icon_file)) {
  Errors = &errors;
}

AboutBox::~AboutBox() = default;

std::string AboutBox::VersionLine() { return std::string("Version ") + VAULTARA_VERSION; }

ui::WindowDeclaration AboutBox::Declaration() const {
  using K = ui::ControlKind;
  ui::WindowDeclaration d;
  d.title = "About Vaultara";
  d.icon = "vaultara";
  d.width = 220;
  d.height = 70;
  ui::ControlDeclaration icon = Declared(K::kImage, icon_file_, 6, 6, 32, 32);
  if (icon_file_.empty()) icon.settings = ui::setting::kHide;
  ui::ControlDeclaration ok = Declared(K::kButton, "&OK", 170, 50, 45, 14);
  ok.default_button = true;
  ok.action = ui::StandardAction::kClose;
  d.controls = {icon, Declared(K::kString, kProgramName, 46, 6, 170, 10),
                Declared(K::kString, VersionLine(), 46, 18, 170, 10),
                Declared(K::kString, kDescriptionLine, 46, 30, 170, 18), ok};
  return d;
}

int32_t AboutBox::Initialise() {
  Errors->EnterProcedure("About");
  entered_ = true;
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = kOk;
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  RegisterAlerts();
  return framework::LevelBenign;
}

int32_t AboutBox::Kill() {
  const int32_t result = ProcedureWindow::Kill();
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return result;
}

void RunAboutBox(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                 const std::string& icon_file) {
  AboutBox box(engine, errors, icon_file);
  Global().response = box.Run();
}

}  // namespace vaultara::app
