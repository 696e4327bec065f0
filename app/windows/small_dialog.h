#pragma once

#include <cstdint>
#include <string>

#include "framework/data/error_reporter.h"
#include "framework/window/procedure_window.h"
#include "ui/control_declaration.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// A small window of the program's own that is not a form over a table (the
// settings, the password generator): it tells the error reporter its
// procedure name while it runs, opens its declaration with the focus on its
// first field, and ends with ResponseCancelled on its cancel button.
class SmallDialog : public framework::ProcedureWindow {
 public:
  SmallDialog(ui::WindowEngine& engine, framework::ErrorReporter& errors, std::string procedure,
              int32_t first_field, int32_t cancel);

  int32_t Initialise() override;
  int32_t Kill() override;

 protected:
  virtual ui::WindowDeclaration Declaration() = 0;
  // After the window opened.
  virtual void AfterOpening() {}

 private:
  std::string procedure_;
  int32_t first_field_;
  int32_t cancel_;
  bool entered_ = false;
};

// A whole number of up to five characters in text, at x, y.
ui::ControlDeclaration NumberEntry(std::string* text, int x, int y);

}  // namespace vaultara::app
