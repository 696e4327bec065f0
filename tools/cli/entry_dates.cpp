/*
 * Turns typed expiry dates into day numbers and back. An exact ISO form is checked field by field
 * against the calendar. Any other text goes through the deformatter with the short date picture,
 * and the same picture formats a day number for display. Day 0 stands for no date both ways.
 */
#include "tools/cli/entry_dates.h"

#include <cstdio>

#include "data/date_time.h"
#include "data/picture_compiler.h"
#include "data/picture_deformat.h"
#include "data/picture_format.h"

namespace vaultara::cli {

namespace {

constexpr const char* kShortDatePicture = "@d17";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // Strips spaces at both ends only, e.g. "  ab " gives first 2, last 3, so "ab"; all spaces or
  // empty gives an empty text.
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

std::optional<int32_t> ParseDate(const std::string& typed) {
  const std::string text = Trimmed(typed);
  // Blank input is a valid "no date" (0), not a failure.
  if (text.empty()) return 0;
  int year = 0, month = 0, day = 0;
  int consumed = 0;
  // The length, the hyphen positions and the %n count of 10 keep forms such as "2027-3-31" out of
  // this branch, so they fall through to the short date form.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-' &&
      std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) == 3 &&
      consumed == 10) {
    // A text shaped as ISO but naming no real day is refused here, never retried as a short date.
    if (year < data::kFirstYear || year > data::kLastYear || month < 1 || month > 12 || day < 1 ||
        day > data::DaysInMonth(year, month)) {
      return std::nullopt;
    }
    return data::DayNumber(year, month, day);
  }
  const std::string number = data::DeformatText(text, data::CompilePicture(kShortDatePicture));
  // These three results of the deformatter are refused as unreadable.
  if (number.empty() || number == "-1" || number == "0") return std::nullopt;
  try {
    // Stol throws on text that is not a number or does not fit a long; the catch turns that into
    // nullopt.
    const long value = std::stol(number);
    if (value < data::kFirstDayNumber || value > data::kLastDayNumber) return std::nullopt;
    return static_cast<int32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string IsoDate(int32_t day) {
  data::CalendarDate date;
  if (day == 0 || !data::SplitDayNumber(day, &date)) return {};
  char text[16];
  // Zero-padded, so year 2027, month 3, day 31 gives "2027-03-31".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string ShortDate(int32_t day) {
  if (day == 0) return {};
  // The formatted picture may carry padding spaces, which are trimmed off.
  return Trimmed(data::FormatValue(day, data::CompilePicture(kShortDatePicture)));
}

}  // namespace vaultara::cli
