#pragma once

#include <optional>
#include <string>

#include "framework/data/settings_manager.h"

namespace vaultara::app {

// The generator's choices: a password of length characters drawn from the
// classes ticked, or, with words > 0, a pass-phrase of that many words.
struct PasswordRecipe {
  int length = 20;
  bool lower = true;
  bool upper = true;
  bool digits = true;
  bool symbols = true;
  int words = 0;
};

// The program's own settings, in section "Settings" of vaultara.ini (the
// settings manager's file): how many idle minutes lock the file
// ("LockMinutes", 0 never), how many seconds a copied secret stays on the
// clipboard ("ClipboardSeconds"), whether passwords are masked
// ("HidePasswords", 0 or 1) and the generator's defaults ("GeneratorLength",
// "GeneratorLower", "GeneratorUpper", "GeneratorDigits", "GeneratorSymbols",
// "GeneratorWords"). A value missing or out of its range reads as the
// default.
struct ProgramSettings {
  static constexpr const char* kSection = "Settings";

  static constexpr int kMaxLockMinutes = 1440;
  static constexpr int kMinClipboardSeconds = 1;
  static constexpr int kMaxClipboardSeconds = 600;
  static constexpr int kMinLength = 4;
  static constexpr int kMaxLength = 100;  // the width of a password entry
  static constexpr int kMaxWords = 12;

  int lock_minutes = 5;
  int clipboard_seconds = 10;
  bool hide_passwords = false;
  PasswordRecipe generator;

  static ProgramSettings Load(framework::IniManager& settings);
  // Writes every key; false when the file could not be written.
  bool Save(framework::IniManager& settings) const;

  // The values a person sets, in the order Problem looks at them.
  enum class Field { kLockMinutes, kClipboardSeconds, kLength, kWords, kClasses };
  // What is wrong with these values, said for a person ("The clipboard time
  // in seconds must be a whole number from 1 to 600."), the first wrong one
  // in *field when given; nullopt when nothing is.
  std::optional<std::string> Problem(Field* field = nullptr) const;
};

// A whole number typed by a person, blanks around it allowed; nullopt for
// anything else.
std::optional<int> WholeNumber(const std::string& text);

}  // namespace vaultara::app
