/*
 * Builds the "About Vaultara" window from the icon file, manual folder and file-system line it was
 * given, and runs it as a procedure window. Initialise enters the "About" procedure with the error
 * reporter, keeps the global request and then clears the global request and response before
 * opening the window. Kill undoes that entry once. RunAboutBox uses the installed manual folder
 * and leaves the window's result in the global response.
 */
#include "app/windows/about_box.h"

#include <utility>

#include "app/windows/declared_control.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "platform/code_page.h"
#include "ui/control_declaration.h"

namespace vaultara::app {

using framework::Global;

AboutBox::AboutBox(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                   std::string icon_file, std::string manual_folder, std::string file_system)
    : ProcedureWindow(engine),
      icon_file_(std::move(icon_file)),
      manual_folder_(std::move(manual_folder)),
      file_system_(std::move(file_system)) {
  // The reporter is kept on the base window so that Initialise and Kill can enter and leave the
  // procedure with it.
  Errors = &errors;
}

AboutBox::~AboutBox() = default;

std::string AboutBox::VersionLine() { return std::string("Version ") + VAULTARA_VERSION; }

std::string AboutBox::ManualLine(const std::string& manual_folder) {
  return manual_folder.empty() ? "User manual: not installed with this program."
                               : "User manual: F1 or Help in any window, or open";
}

// With no folder, the line points to the installation's relative manual place. Otherwise the
// folder is converted to program text and "/index.html" is added, so "/opt/m" becomes
// "/opt/m/index.html".
std::string AboutBox::ManualPlace(const std::string& manual_folder) {
  if (manual_folder.empty()) return "(it is installed in share/doc/vaultara/manual)";
  // The window shows Windows-1252; a folder it cannot name is named by where
  // it lies in an installation.
  return platform::ProgramTextFromUtf8(manual_folder).value_or("share/doc/vaultara/manual") +
         "/index.html";
}

ui::WindowDeclaration AboutBox::Declaration() const {
  using K = ui::ControlKind;
  ui::WindowDeclaration d;
  d.title = "About Vaultara";
  d.icon = "vaultara";
  d.width = 340;
  // A file-system line takes one more 10-unit row at y 64. The height grows from 90 to 100 and OK
  // moves from y 70 to 80, so the button stays below that line.
  const int grown = file_system_.empty() ? 0 : 10;
  d.height = 90 + grown;
  ui::ControlDeclaration icon = Declared(K::kImage, icon_file_, 6, 6, 32, 32);
  // With no icon file, the image control is still declared so the control numbers do not shift; it
  // is only hidden.
  if (icon_file_.empty()) icon.settings = ui::setting::kHide;
  ui::ControlDeclaration ok = Declared(K::kButton, "&OK", 290, 70 + grown, 45, 14);
  ok.default_button = true;
  ok.action = ui::StandardAction::kClose;
  d.controls = {icon,
                Declared(K::kString, kProgramName, 46, 6, 290, 10),
                Declared(K::kString, VersionLine(), 46, 18, 290, 10),
                Declared(K::kString, kDescriptionLine, 46, 30, 290, 10),
                ok,
                Declared(K::kString, ManualLine(manual_folder_), 6, 44, 330, 10),
                Declared(K::kString, ManualPlace(manual_folder_), 6, 54, 330, 10)};
  if (!file_system_.empty()) {
    d.controls.push_back(Declared(K::kString, file_system_, 6, 64, 330, 10));
  }
  return d;
}

int32_t AboutBox::Initialise() {
  Errors->EnterProcedure("About");
  // The flag is set before the base Initialise runs, so Kill leaves the procedure even when a
  // later step fails.
  entered_ = true;
  // The request is copied here because the global request is reset to RequestNone a few lines
  // below.
  Request = Global().request;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = kOk;
  Global().request = framework::RequestNone;
  Global().response = framework::ResponseNone;
  // If the window cannot be opened, the result is LevelNotify and Opened stays false.
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  RegisterAlerts();
  return framework::LevelBenign;
}

int32_t AboutBox::Kill() {
  const int32_t result = ProcedureWindow::Kill();
  // Clearing entered_ makes a second Kill leave nothing, so each entry is matched by only one
  // leave.
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return result;
}

void RunAboutBox(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                 const std::string& icon_file, const std::string& file_system) {
  AboutBox box(engine, errors, icon_file, ManualFolder(), file_system);
  Global().response = box.Run();
}

}  // namespace vaultara::app
