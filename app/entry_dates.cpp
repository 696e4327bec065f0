/*
 * Reads and writes entry dates as day numbers, where 0 means no date. A date is shown either as
 * ISO text (IsoDate) or in the short date picture (ShortDate), and LoadProgramDateFormats widens
 * the system's short date format to a four-digit year. ParseDate accepts either form, but takes a
 * short-form text only if it reads back exactly as ShortDate would show it.
 */
#include "app/entry_dates.h"

#include <cstdio>

#include "data/pictures/date_time.h"
#include "data/pictures/picture_compiler.h"
#include "data/pictures/picture_deformat.h"
#include "data/pictures/picture_format.h"
#include "data/pictures/system_formats.h"
#include "data/text/text_variable.h"

namespace vaultara::app {

namespace {

constexpr const char* kShortDatePicture = "@d17";

// "yyyy" where the format has a year of two digits ("yy" standing alone).
std::string WithFourDigitYear(std::string format) {
  // A run of fewer than four y's becomes "yyyy", so "M/d/yy" turns into "M/d/yyyy"; a run of four
  // is kept.
  size_t at = 0;
  while ((at = format.find('y', at)) != std::string::npos) {
    size_t end = at;
    while (end < format.size() && format[end] == 'y') ++end;
    if (end - at < 4) format.replace(at, end - at, "yyyy");
    at += 4;
  }
  return format;
}

std::optional<int32_t> ParseIsoDate(const std::string& text) {
  int year = 0, month = 0, day = 0, consumed = 0;
  // Exactly ten characters with "-" at positions 4 and 7, and digits everywhere else.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  // The %n count must reach 10, so no text is left over after the day.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &consumed) != 3 ||
      consumed != 10) {
    return std::nullopt;
  }
  // The year must lie within the day-number calendar, and the day must not exceed what DaysInMonth
  // gives for that year and month.
  if (year < data::kFirstYear || year > data::kLastYear || month < 1 || month > 12 || day < 1 ||
      day > data::DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return data::DayNumber(year, month, day);
}

}  // namespace

void LoadProgramDateFormats(data::InternationalSettings& settings) {
  data::SystemFormats formats = data::ReadSystemFormats(settings);
  formats.short_date = WithFourDigitYear(formats.short_date);
  data::InstallSystemFormats(formats);
}

std::optional<int32_t> ParseDate(const std::string& typed) {
  const std::string text = std::string(data::Trim(typed));
  if (text.empty()) return 0;
  // Ten characters with "-" at position 4 are read as ISO only; if that fails, the picture is not
  // tried.
  if (text.size() == 10 && text[4] == '-') return ParseIsoDate(text);
  // The short date's picture reads many texts leniently (a lone number, other
  // separators, a year cut short); only a text that reads back exactly as
  // the program would show its date is taken.
  const std::string number = data::DeformatText(text, data::CompilePicture(kShortDatePicture));
  int32_t day = 0;
  try {
    size_t used = 0;
    const long value = std::stol(number, &used);
    // The deformatted text must be a whole number and a valid day number; any text left over or
    // any overflow is refused.
    if (used != number.size() || value < data::kFirstDayNumber || value > data::kLastDayNumber) {
      return std::nullopt;
    }
    day = static_cast<int32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  if (ShortDate(day) != text) return std::nullopt;
  return day;
}

// The same day is shown in both accepted forms.
std::string DateFormats() { return "2027-03-31 or " + ShortDate(data::DayNumber(2027, 3, 31)); }

std::string IsoDate(int32_t day) {
  data::CalendarDate date;
  // 0 and a day number that cannot be split give an empty string.
  if (day == 0 || !data::SplitDayNumber(day, &date)) return {};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
  return text;
}

std::string ShortDate(int32_t day) {
  if (day == 0) return {};
  // Trimmed so that the result compares equal to the trimmed text in ParseDate; 0 gives an empty
  // string.
  return std::string(data::Trim(data::FormatValue(day, data::CompilePicture(kShortDatePicture))));
}

}  // namespace vaultara::app
