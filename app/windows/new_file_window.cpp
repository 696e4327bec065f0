/*
 * Asks for a new password file's master password a second time, showing the file's name read-only
 * above a masked entry. The constructor reserves and locks the password buffer once. Declaration
 * binds the entry to that buffer, Initialise opens the window with the focus on the password, and
 * OnAccepted, on Create, moves what was typed into the buffer and closes. ConfirmNewFile runs the
 * window and compares the second password with the first, saying so when they differ.
 */
#include "app/windows/new_file_window.h"

#include <algorithm>
#include <utility>

#include "app/windows/declared_control.h"
#include "framework/data/message_levels.h"
#include "platform/locked_memory.h"
#include "platform/secret.h"
#include "ui/control_declaration.h"
#include "ui/event_codes.h"
#include "ui/use_variable.h"
#include "ui/window_services.h"

namespace vaultara::app {

NewFileWindow::NewFileWindow(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                             std::string file_name, size_t password_size)
    : ProcedureWindow(engine), file_name_(std::move(file_name)), password_size_(password_size) {
  Errors = &errors;
  // Typed into its own buffer, never moved elsewhere; wiped with the window.
  password_.reserve(password_size_ + 1);
  // Locks capacity() bytes from data(). This holds only while the string never grows past its
  // reservation, which is why the entry below takes at most password_size_ characters.
  platform::LockInPlace(password_.data(), password_.capacity());
}

// Wipes the typed password before the string frees its storage.
NewFileWindow::~NewFileWindow() { platform::WipeString(password_); }

ui::WindowDeclaration NewFileWindow::Declaration() {
  using K = ui::ControlKind;
  ui::WindowDeclaration d;
  d.title = "Vaultara - New Password File";
  d.width = 343;
  d.height = 76;
  // The name in a read-only entry, so that a long path can be scrolled
  // through and copied.
  ui::ControlDeclaration name = Declared(K::kEntry, "", 4, 15, 335, 12);
  name.use = ui::UseVariable::OfText(&file_name_, file_name_.size());
  // At least 1, so an empty name gives "@s1" rather than "@s0"; a name of 12 characters gives
  // "@s12".
  name.picture = "@s" + std::to_string(std::max<size_t>(file_name_.size(), 1));
  name.settings = ui::setting::kSkip;
  name.entry_settings = ui::entry_setting::kReadOnly;
  ui::ControlDeclaration password = Declared(K::kEntry, "", 84, 44, 140, 12);
  password.use = ui::UseVariable::OfText(&password_, password_size_);
  password.picture = "@s" + std::to_string(password_size_);
  password.entry_settings = ui::entry_setting::kPassword;
  ui::ControlDeclaration create = Declared(K::kButton, "C&reate", 245, 60, 45, 14);
  create.default_button = true;
  ui::ControlDeclaration cancel = Declared(K::kButton, "&Cancel", 294, 60, 45, 14);
  cancel.action = ui::StandardAction::kClose;
  d.controls = {
      Declared(K::kString, "There is no password file of this name yet:", 4, 4, 335, 10),
      name,
      Declared(K::kString, "To create it, type its master password again.", 4, 29, 335, 10),
      Declared(K::kPrompt, "&Password again:", 4, 46, 78, 10),
      password,
      create,
      cancel,
  };
  return d;
}

int32_t NewFileWindow::Initialise() {
  Errors->EnterProcedure("NewFileWindow");
  // Set before the base Initialise, so Kill leaves the procedure even when a later step fails.
  entered_ = true;
  if (int32_t result = ProcedureWindow::Initialise(); result != framework::LevelBenign)
    return result;
  FirstField = kPassword;
  // A window that fails to open ends with LevelNotify, and Opened stays false.
  if (!OpenWindow(Declaration())) return framework::LevelNotify;
  Opened = true;
  return framework::LevelBenign;
}

int32_t NewFileWindow::OnAccepted() {
  if (int32_t result = ProcedureWindow::OnAccepted(); result != framework::LevelBenign)
    return result;
  if (Win->EventControl() == kCreate) {
    // The typed text reaches password_ before confirmed_ is set, so Confirmed() never goes with a
    // stale Password().
    Win->Update();
    confirmed_ = true;
    Win->Post(ui::event::kCloseWindow);
  }
  return framework::LevelBenign;
}

int32_t NewFileWindow::Kill() {
  if (int32_t result = ProcedureWindow::Kill(); result != framework::LevelBenign) return result;
  // The flag makes LeaveProcedure match the one EnterProcedure, even if Kill runs again.
  if (entered_) Errors->LeaveProcedure();
  entered_ = false;
  return framework::LevelBenign;
}

bool ConfirmNewFile(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                    const std::string& file_name, const std::string& password,
                    size_t password_size) {
  // The window and its locked copy of the second password are wiped when this function returns.
  NewFileWindow window(engine, errors, file_name, password_size);
  window.Run();
  if (!window.Confirmed()) return false;
  // Not confirmed returns false without a message; only a confirmed but different password reaches
  // the message below.
  if (window.Password() == password) return true;
  ui::MessageRequest message;
  message.text =
      "The two passwords differ, so the file was not created.||Type the password again, "
      "then the same once more to create the file.";
  message.title = "Passwords Differ";
  message.icon = ui::MessageIcon::kInformation;
  engine.Message(message);
  return false;
}

}  // namespace vaultara::app
