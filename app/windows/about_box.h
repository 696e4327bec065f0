#pragma once

#include <cstdint>
#include <string>

#include "app/manual.h"
#include "framework/data/error_reporter.h"
#include "framework/window/procedure_window.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// The window that names the program ("About Vaultara"; procedure "About"):
// its icon, its name, its version, a line of what it is, where its user
// manual is and the file system the password file open lies on. "&OK" closes it.
class AboutBox : public framework::ProcedureWindow {
 public:
  enum Control : int32_t {
    kIcon = 1,
    kName = 2,
    kVersion = 3,
    kDescription = 4,
    kOk = 5,
    kManual = 6,
    kManualPlace = 7,
    kFileSystem = 8,
  };

  // icon_file is the image the icon shows; empty (or a file that cannot be
  // read) leaves the icon's place empty. manual_folder is the folder of the
  // user manual's pages (UTF-8; empty: not installed). file_system is a line
  // naming the file system of the password file open (empty: no line).
  AboutBox(ui::WindowEngine& engine, framework::ErrorReporter& errors, std::string icon_file,
           std::string manual_folder = ManualFolder(), std::string file_system = {});
  ~AboutBox() override;

  int32_t Initialise() override;
  int32_t Kill() override;

  static constexpr const char* kProgramName = "Vaultara Password Manager";
  // "Version " and the program's version.
  static std::string VersionLine();
  static constexpr const char* kDescriptionLine =
      "Keeps your passwords, their categories and vendors in one encrypted file.";
  // How to reach the user manual, and where its first page is, from its
  // folder (empty: not installed).
  static std::string ManualLine(const std::string& manual_folder);
  static std::string ManualPlace(const std::string& manual_folder);

 private:
  ui::WindowDeclaration Declaration() const;

  std::string icon_file_;
  std::string manual_folder_;
  std::string file_system_;
  bool entered_ = false;
};

// The procedure: shows the about box until the user closes it.
void RunAboutBox(ui::WindowEngine& engine, framework::ErrorReporter& errors,
                 const std::string& icon_file = {}, const std::string& file_system = {});

}  // namespace vaultara::app
