/*
 * Reads, writes and checks the program's settings in the settings manager's file. Load fetches
 * each key as text, turns it into a number through WholeNumber and keeps it only within its range,
 * falling back to a default ProgramSettings. Save writes every key back as a decimal number.
 * Problem checks values a person has typed against the same ranges Load uses.
 */
#include "app/program_settings.h"

#include <charconv>
#include <string>

namespace vaultara::app {
namespace {

// key's value as a number within [low, high], or fallback.
int Number(framework::IniManager& settings, const char* key, int low, int high, int fallback) {
  const std::optional<int> n = WholeNumber(settings.FetchValue(ProgramSettings::kSection, key, ""));
  // Empty, non-numeric or out-of-range text all give fallback: a LockMinutes of "2000" reads as
  // the default 5.
  return n && *n >= low && *n <= high ? *n : fallback;
}

bool Flag(framework::IniManager& settings, const char* key, bool fallback) {
  // Only 0 and 1 are flags; "2" is out of range and gives fallback.
  return Number(settings, key, 0, 1, fallback ? 1 : 0) == 1;
}

}  // namespace

std::optional<int> WholeNumber(const std::string& text) {
  // Only spaces count as blanks; a tab around the number makes the text fail.
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(' ');
  const char* begin = text.data() + first;
  const char* end = text.data() + last + 1;
  // from_chars takes no plus sign, so one leading '+' is skipped here: " +12 " gives 12.
  if (*begin == '+') ++begin;
  int value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value);
  // A number too large for int, trailing text such as "12a", or a lone "+" all give nullopt.
  if (error != std::errc() || stop != end || begin == end) return std::nullopt;
  return value;
}

ProgramSettings ProgramSettings::Load(framework::IniManager& settings) {
  ProgramSettings s;
  const ProgramSettings d;
  s.lock_minutes = Number(settings, "LockMinutes", 0, kMaxLockMinutes, d.lock_minutes);
  s.clipboard_seconds = Number(settings, "ClipboardSeconds", kMinClipboardSeconds,
                               kMaxClipboardSeconds, d.clipboard_seconds);
  s.hide_passwords = Flag(settings, "HidePasswords", d.hide_passwords);
  PasswordRecipe& g = s.generator;
  g.length = Number(settings, "GeneratorLength", kMinLength, kMaxLength, d.generator.length);
  g.lower = Flag(settings, "GeneratorLower", d.generator.lower);
  g.upper = Flag(settings, "GeneratorUpper", d.generator.upper);
  g.digits = Flag(settings, "GeneratorDigits", d.generator.digits);
  g.symbols = Flag(settings, "GeneratorSymbols", d.generator.symbols);
  g.words = Number(settings, "GeneratorWords", 0, kMaxWords, d.generator.words);
  // A recipe of no class at all would make nothing.
  if (!g.lower && !g.upper && !g.digits && !g.symbols) g = d.generator;
  return s;
}

bool ProgramSettings::Save(framework::IniManager& settings) const {
  const std::pair<const char*, int> values[] = {
      {"LockMinutes", lock_minutes},
      {"ClipboardSeconds", clipboard_seconds},
      {"HidePasswords", hide_passwords ? 1 : 0},
      {"GeneratorLength", generator.length},
      {"GeneratorLower", generator.lower ? 1 : 0},
      {"GeneratorUpper", generator.upper ? 1 : 0},
      {"GeneratorDigits", generator.digits ? 1 : 0},
      {"GeneratorSymbols", generator.symbols ? 1 : 0},
      {"GeneratorWords", generator.words},
  };
  bool saved = true;
  for (const auto& [key, value] : values)
    saved = settings.StoreValue(kSection, key, std::to_string(value)) && saved;
  return saved;
}

std::optional<std::string> ProgramSettings::Problem(Field* field) const {
  struct Range {
    Field field;
    int value, low, high;
    const char* what;
  };
  const Range ranges[] = {
      {Field::kLockMinutes, lock_minutes, 0, kMaxLockMinutes, "lock time in minutes (0: never)"},
      {Field::kClipboardSeconds, clipboard_seconds, kMinClipboardSeconds, kMaxClipboardSeconds,
       "clipboard time in seconds"},
      {Field::kLength, generator.length, kMinLength, kMaxLength, "password length"},
      {Field::kWords, generator.words, 0, kMaxWords, "number of pass-phrase words (0: characters)"},
  };
  for (const Range& r : ranges) {
    // The ranges are looked at in order, and only the first one out of range is reported.
    if (r.value >= r.low && r.value <= r.high) continue;
    if (field != nullptr) *field = r.field;
    return std::string("The ") + r.what + " must be a whole number from " + std::to_string(r.low) +
           " to " + std::to_string(r.high) + ".";
  }
  if (!generator.lower && !generator.upper && !generator.digits && !generator.symbols) {
    if (field != nullptr) *field = Field::kClasses;
    return std::string("Tick at least one kind of character for generated passwords.");
  }
  return std::nullopt;
}

}  // namespace vaultara::app
