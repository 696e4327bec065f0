#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/data/error_reporter.h"
#include "framework/window/procedure_window.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The window the login shows before it creates a password file ("Vaultara -
// New Password File"; procedure "NewFileWindow"): it names the file that
// does not exist yet and asks for its master password a second time, so
// that neither a mistyped password nor a password typed into the file name
// becomes a file. "&Create" ends it with the second password; "&Cancel" and
// the close box end it with nothing.
class NewFileWindow : public framework::ProcedureWindow {
 public:
  enum Control : int32_t {
    kIntro = 1,
    kFileName = 2,
    kExplanation = 3,
    kPasswordPrompt = 4,
    kPassword = 5,
    kCreate = 6,
    kCancel = 7,
  };

  // file_name is shown as it will be created; password_size is what the
  // login's own password entry takes.
  NewFileWindow(ui::WindowEngine& engine, framework::ErrorReporter& errors, std::string file_name,
                size_t password_size);
  ~NewFileWindow() override;

  int32_t Initialise() override;
  int32_t OnAccepted() override;
  int32_t Kill() override;

  // Whether the person pressed Create, and the password typed again (wiped
  // with the window).
  bool Confirmed() const { return confirmed_; }
  const std::string& Password() const { return password_; }

 private:
  ui::WindowDeclaration Declaration();

  std::string file_name_;
  size_t password_size_;
  std::string password_;
  bool confirmed_ = false;
  bool entered_ = false;
};

// Whether the person confirms creating file_name with password: the window
// above, answered with Create and the same password typed again. A second
// password that differs says so ("Passwords Differ") and confirms nothing.
bool ConfirmNewFile(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                    const std::string& file_name, const std::string& password,
                    size_t password_size);

}  // namespace vaultara::app
