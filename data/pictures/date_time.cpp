/*
 * Converts between calendar dates and day numbers, splits time values into parts, and places
 * two-digit years in a window around the current year. DayNumber uses a closed formula;
 * SplitDayNumber inverts it by estimating the year and then searching with DayNumber, so both stay
 * consistent by construction.
 */
#include "data/pictures/date_time.h"

namespace vaultara::data {
namespace {

// Leap days from year 0 up to and including year n.
int LeapDays(int n) { return n / 4 + n / 400 - n / 100; }

// Days before each month in a common year; the leap day is added through LeapDays in DayNumber.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

int32_t DayNumber(int year, int month, int day) {
  if (year < kFirstYear || year > kLastYear || month < 1 || month > 12) return -1;
  if (day < 1 || day > DaysInMonth(year, month)) return -1;
  // The constant fixes the origin: for 1 January 1801, 0 + 657365 + 1 + 436 - 436 - 657362 gives
  // 4.
  int32_t number =
      kDaysBeforeMonth[month - 1] + 365 * year + day + LeapDays(year) - LeapDays(1800) - 657362;
  // LeapDays(year) counts this year's 29 February, which only lies behind dates from March on, so
  // January and February of a leap year take one day off.
  if (month <= 2 && IsLeapYear(year)) --number;
  return number;
}

bool SplitDayNumber(int32_t day_number, CalendarDate* date) {
  if (day_number < kFirstDayNumber || day_number > kLastDayNumber) return false;
  // An estimate from the mean year length, then corrected by at most a year.
  int year = kFirstYear + static_cast<int>((int64_t{day_number} - kFirstDayNumber) * 400 / 146097);
  while (year > kFirstYear && DayNumber(year, 1, 1) > day_number) --year;
  while (year < kLastYear && DayNumber(year + 1, 1, 1) <= day_number) ++year;
  // Searching down from December ends because 1 January of the chosen year is at or before
  // day_number.
  int month = 12;
  while (DayNumber(year, month, 1) > day_number) --month;
  date->year = year;
  date->month = month;
  date->day = day_number - DayNumber(year, month, 1) + 1;
  return true;
}

bool SplitTimeValue(int32_t time, TimeOfDay* parts) {
  if (time < 1 || time > kLastTimeValue) return false;
  // Values start at 1 for midnight; 8640000 gives 8639999 hundredths, which is 23 h, 59 min, 59 s
  // and 99.
  const int32_t hundredths = time - 1;
  parts->hour = hundredths / 360000;
  parts->minute = hundredths / 6000 % 60;
  parts->second = hundredths / 100 % 60;
  parts->hundredths = hundredths % 100;
  return true;
}

// With window 80 and current year 2024: year 5 gives c = 19 and stays 2005; year 50 gives c = -26,
// result 2050, and since -20 >= -26 it moves to 1950; year 43 stays 2043, the last year of the
// window.
int WindowYear(int year, int window, int current_year) {
  const int c = current_year % 100 - year;
  int result = current_year - c;
  if (window - 100 >= c) result -= 100;
  if (window < c) result += 100;
  return result;
}

}  // namespace vaultara::data
