/*
 * Shows the program settings as text entries and toggle buttons, and saves them on OK. The
 * constructor loads the settings and turns the four numbers into the strings that the entries
 * edit. OnAccepted flips toggles. On OK it reads everything back through Shown, checks it with
 * Problem, and either selects the wrong field or saves and finishes. RunSettingsWindow hands back
 * the saved settings only when the window ended with ResponseCompleted.
 */
#include "app/windows/settings_window.h"

#include "app/windows/declared_control.h"
#include "app/windows/toggle_button.h"
#include "framework/data/message_levels.h"
#include "framework/window/request_codes.h"
#include "ui/control_declaration.h"
#include "ui/window_services.h"

namespace vaultara::app {

using framework::Global;

SettingsWindow::SettingsWindow(ui::WindowEngine& engine, GlobalObjects& globals)
    : SmallDialog(engine, globals.errors, "Settings", kLock, kCancel),
      g_(globals),
      settings_(ProgramSettings::Load(globals.settings)) {
  // The entries edit text, so each number is kept as a string until Shown reads it back.
  lock_ = std::to_string(settings_.lock_minutes);
  clipboard_ = std::to_string(settings_.clipboard_seconds);
  length_ = std::to_string(settings_.generator.length);
  words_ = std::to_string(settings_.generator.words);
}

ui::WindowDeclaration SettingsWindow::Declaration() {
  using K = ui::ControlKind;
  auto prompt = [](const char* text, int x, int y) {
    // Shifts each prompt down 2 so that its 10-high text sits level with the 12-high entry beside
    // it.
    return Declared(K::kPrompt, text, x, y + 2, 140, 10);
  };
  const PasswordRecipe& r = settings_.generator;
  ui::ControlDeclaration ok = Declared(K::kButton, "&OK", 104, 150, 45, 14);
  ok.default_button = true;
  ui::WindowDeclaration d;
  d.title = "Settings";
  d.width = 200;
  d.height = 170;
  // The list follows the order of the Control numbers that Shown and OnAccepted use to name
  // controls.
  d.controls = {prompt("&Lock after idle minutes (0: never):", 6, 6),
                NumberEntry(&lock_, 150, 6),
                prompt("&Clipboard cleared after seconds:", 6, 22),
                NumberEntry(&clipboard_, 150, 22),
                ToggleButton("&Hide passwords", settings_.hide_passwords, 6, 38),
                Declared(K::kString, "Generated passwords:", 6, 60, 140, 10),
                prompt("Len&gth in characters:", 14, 74),
                NumberEntry(&length_, 150, 74),
                ToggleButton("Lower case a-z", r.lower, 14, 90),
                ToggleButton("Upper case A-Z", r.upper, 106, 90),
                ToggleButton("Digits 0-9", r.digits, 14, 105),
                ToggleButton("Symbols !#$...", r.symbols, 106, 105),
                prompt("Pass-phrase &words (0: characters):", 14, 124),
                NumberEntry(&words_, 150, 124),
                ok,
                Declared(K::kButton, "Cancel", 151, 150, 45, 14)};
  return d;
}

ProgramSettings SettingsWindow::Shown() const {
  ProgramSettings s = settings_;
  auto read = [](const std::string& text) { return WholeNumber(text).value_or(-1); };
  s.lock_minutes = read(lock_);
  s.clipboard_seconds = read(clipboard_);
  s.generator.length = read(length_);
  s.generator.words = read(words_);
  // The toggles are read from the open window, not from settings_, so Shown needs Win.
  s.hide_passwords = ToggleIsOn(*Win, kHidePasswords);
  s.generator.lower = ToggleIsOn(*Win, kLower);
  s.generator.upper = ToggleIsOn(*Win, kUpper);
  s.generator.digits = ToggleIsOn(*Win, kDigits);
  s.generator.symbols = ToggleIsOn(*Win, kSymbols);
  return s;
}

int32_t SettingsWindow::OnAccepted() {
  if (int32_t result = SmallDialog::OnAccepted(); result != framework::LevelBenign) return result;
  const int control = Win->EventControl();
  // Of 5 to 12, the exclusions leave 5, 9, 10, 11 and 12, the five toggles; a press on one only
  // flips it.
  if (control >= kHidePasswords && control <= kSymbols && control != kGeneratorHeading &&
      control != kLengthPrompt && control != kLength) {
    Toggle(*Win, control);
    return framework::LevelBenign;
  }
  // Entries and the other controls do nothing here; Cancel was given its response by SmallDialog.
  if (control != kOk) return framework::LevelBenign;
  // Without this, Shown would read the strings as they were before typing.
  Win->Update();
  const ProgramSettings shown = Shown();
  ProgramSettings::Field field = ProgramSettings::Field::kLockMinutes;
  // Problem names the first field at fault through field, which otherwise keeps kLockMinutes.
  const std::optional<std::string> problem = shown.Problem(&field);
  if (problem) {
    // A field that is no number reads as -1, out of every range.
    using F = ProgramSettings::Field;
    // Any field not listed selects kLower, the first of the character toggles.
    const int wrong = field == F::kLockMinutes        ? kLock
                      : field == F::kClipboardSeconds ? kClipboard
                      : field == F::kLength           ? kLength
                      : field == F::kWords            ? kWords
                                                      : kLower;
    ui::MessageRequest message;
    message.title = "Settings";
    message.text = *problem;
    message.icon = ui::MessageIcon::kExclamation;
    Win->Message(message);
    Win->Select(wrong);
    // settings_ is left as it was, and the field in question is selected for the person to
    // correct.
    return framework::LevelNotify;
  }
  // Taken before the write, so Saved() already holds the new values even when the write fails.
  settings_ = shown;
  if (!settings_.Save(g_.settings)) {
    ui::MessageRequest message;
    message.title = "Settings";
    message.text = "The settings could not be written to " + g_.settings.path() + ".";
    message.icon = ui::MessageIcon::kStop;
    Win->Message(message);
    return framework::LevelNotify;
  }
  // RunSettingsWindow checks for this response before it reads Saved().
  Finish(framework::ResponseCompleted);
  return framework::LevelNotify;
}

bool RunSettingsWindow(ui::WindowEngine& engine, GlobalObjects& globals,
                       ProgramSettings* settings) {
  SettingsWindow window(engine, globals);
  // The response is also kept in the global for whoever called.
  Global().response = window.Run();
  if (Global().response != framework::ResponseCompleted) return false;
  *settings = window.Saved();
  return true;
}

}  // namespace vaultara::app
