#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vaultara::data {
class InternationalSettings;
}

namespace vaultara::app {

// Reads the system's date and time formats and installs them for the
// program, with one change: a short date that shows the year in two digits
// shows it in four, so that every date a person types or reads names its
// century and a typed four-digit year is never cut to two.
void LoadProgramDateFormats(data::InternationalSettings& settings);

// An expiry date as a person types it outside the program's windows: ISO
// 8601 ("2027-03-31") or the short date exactly as the program shows it
// ("03/31/2027"); blanks around it are ignored and an empty text is no date
// (0). nullopt for anything else, a date that does not exist or one outside
// the years the program keeps (1801 to 9999).
std::optional<int32_t> ParseDate(const std::string& text);
// The forms ParseDate takes, for a message: "2027-03-31 or 03/31/2027".
std::string DateFormats();
// The day number as ISO 8601; empty for 0.
std::string IsoDate(int32_t day);
// The day number in the program's short date form; empty for 0.
std::string ShortDate(int32_t day);

}  // namespace vaultara::app
