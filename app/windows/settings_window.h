#pragma once

#include <cstdint>
#include <string>

#include "app/global_objects.h"
#include "app/program_settings.h"
#include "app/windows/small_dialog.h"
#include "ui/window_declaration.h"
#include "ui/window_engine.h"

namespace vaultara::app {

// Edit, Settings ("Settings"): the idle minutes before the file locks (0
// never), the seconds a copied secret stays on the clipboard, whether
// passwords are hidden, and the generator's defaults (length, the kinds of
// characters, pass-phrase words). OK refuses a number out of its range with
// a message that says the range, and stays on that field; otherwise it
// writes the settings to vaultara.ini and ends with ResponseCompleted.
class SettingsWindow : public SmallDialog {
 public:
  enum Control : int32_t {
    kLockPrompt = 1,
    kLock = 2,
    kClipboardPrompt = 3,
    kClipboard = 4,
    kHidePasswords = 5,
    kGeneratorHeading = 6,
    kLengthPrompt = 7,
    kLength = 8,
    kLower = 9,
    kUpper = 10,
    kDigits = 11,
    kSymbols = 12,
    kWordsPrompt = 13,
    kWords = 14,
    kOk = 15,
    kCancel = 16,
  };

  SettingsWindow(ui::WindowEngine& engine, GlobalObjects& globals);

  int32_t OnAccepted() override;

  // The settings as saved by OK.
  const ProgramSettings& Saved() const { return settings_; }

 private:
  ui::WindowDeclaration Declaration() override;
  // The settings as the window shows them; a field that is no whole number
  // reads as -1.
  ProgramSettings Shown() const;

  GlobalObjects& g_;
  ProgramSettings settings_;
  std::string lock_, clipboard_, length_, words_;
};

// Runs the settings window; true when the person saved new settings, which
// are then in *settings.
bool RunSettingsWindow(ui::WindowEngine& engine, GlobalObjects& globals, ProgramSettings* settings);

}  // namespace vaultara::app
