#pragma once

#include <cstdint>
#include <string>

#include "framework/data/error_reporter.h"
#include "framework/window/procedure_window.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The window that names the program ("About Vaultara"; procedure "About"):
// its icon, its name, its version and a line of what it is. "&OK" closes it.
class AboutBox : public framework::ProcedureWindow {
 public:
  enum Control : int32_t {
    kIcon = 1,
    kName = 2,
    kVersion = 3,
    kDescription = 4,
    kOk = 5,
  };

  // icon_file is the image the icon shows; empty (or a file that cannot be
  // read) leaves the icon's place empty.
  AboutBox(ui::WindowEngine& engine, framework::ErrorReporter& errors, std::string icon_file);
  ~AboutBox() override;

  int32_t Initialise() override;
  int32_t Kill() override;

  static constexpr const char* kProgramName = "Vaultara Password Manager";
  // "Version " and the program's version.
  static std::string VersionLine();
  static constexpr const char* kDescriptionLine =
      "Keeps your passwords, their categories and vendors in one encrypted file.";

 private:
  ui::WindowDeclaration Declaration() const;

  std::string icon_file_;
  bool entered_ = false;
};

// The procedure: shows the about box until the user closes it.
void RunAboutBox(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                 const std::string& icon_file = {});

}  // namespace vaultara::app
