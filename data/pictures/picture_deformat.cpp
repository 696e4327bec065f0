/*
 * Reads text shown or typed under a compiled picture back into a canonical numeric text, and
 * DeformatText chooses the reader by picture kind. Date and time texts are read by walking the
 * template in runs of equal cells, with one cursor moving through the text, so short parts, blanks
 * and left-out separators realign instead of failing. The parts then become a day number or a time
 * value, with "0" for an empty text and "-1" for an out-of-range one. Numeric, scientific and
 * pattern texts are walked in step with the cells, collecting digits, point, sign and exponent,
 * and leading zeros are then dropped. Month names and AM/PM letters come from the current locale
 * texts.
 */
#include "data/pictures/picture_deformat.h"

#include <algorithm>

#include "data/pictures/date_time.h"
#include "data/text/character_tables.h"
#include "data/text/locale_texts.h"
#include "platform/platform.h"

namespace vaultara::data {
namespace {

// The characters of a number a string picture keeps.
std::string NumberCharacters(std::string_view text) {
  // Keeps only what can belong to a number: every digit, the first point, the first e or E, a
  // minus only as the very first kept character, and a sign right after a kept e. "a-1.2.3e+4x"
  // gives "-1.23e+4", and a minus in the middle, as in "12-3", is dropped to give "123".
  std::string out;
  bool point = false;
  bool exponent = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // This is checked against what is already kept, so a sign is taken only when the e before it
    // was itself kept.
    const bool after_e = !out.empty() && (out.back() == 'e' || out.back() == 'E');
    if (IsAsciiDigit(c)) {
      out += c;
    } else if (c == '.' && !point) {
      point = true;
      out += c;
    } else if ((c == 'e' || c == 'E') && !exponent) {
      exponent = true;
      out += c;
    } else if (c == '-' && out.empty()) {
      out += c;
    } else if ((c == '+' || c == '-') && after_e) {
      out += c;
    }
  }
  return out;
}

// One date or time part being read: its digits and how many there were.
struct Part {
  // digits counts the digits actually read, and zero means the part was absent from the text; the
  // date branch uses this to tell an empty text from a bad one.
  int value = 0;
  int digits = 0;
};

// Walks the template one run of equal cells at a time while a single cursor i moves through the
// text; a run reads at most as many characters as it has cells. Parts the picture or text lacks
// stay 0.
std::string DeformatDateTime(std::string_view text, const PictureTemplate& t, int current_year) {
  Part month, day, year, hour, minute, second;
  bool am = false;
  bool pm = false;
  bool month_read = false;
  size_t i = 0;
  const LocaleTexts& texts = CurrentLocaleTexts();
  for (int c = 0; c < t.width;) {
    const uint8_t code = t.cells[c].code;
    int run = 1;
    while (c + run < t.width && t.cells[c + run].code == code) ++run;
    Part* part = nullptr;
    switch (code) {
      case kCellMonth:
        part = &month;
        break;
      case kCellDay:
        part = &day;
        break;
      case kCellYear:
        part = &year;
        break;
      case kCellHour:
        part = &hour;
        break;
      case kCellMinute:
        part = &minute;
        break;
      case kCellSecond:
        part = &second;
        break;
      default:
        break;
    }
    // For the text "7/4/98" with a two-cell month run, the '7' is read, the '/' stops the run with
    // month 7, and the separator cell that follows takes the '/'.
    if (part) {
      // A non-digit inside the run ends the part early; the text realigns.
      for (int k = 0; k < run && i < text.size(); ++k) {
        if (IsAsciiDigit(text[i])) {
          part->value = part->value * 10 + (text[i] - '0');
          ++part->digits;
          ++i;
        } else if (text[i] == ' ' && part->digits == 0) {
          // Blanks are skipped only before the first digit, so " 7" reads as 7 while "7 " leaves
          // its blank for the next cell.
          ++i;
        } else {
          break;
        }
      }
      c += run;
      continue;
    }
    if (code == kCellMonthName) {
      while (i < text.size() && text[i] == ' ') ++i;
      // Compares the text with the twelve locale short names, ignoring case. Letters left after a
      // match are skipped, so a full month name is accepted too. A month read by name counts as
      // read even with no digits.
      for (int m = 0; m < 12; ++m) {
        const std::string& name = texts.short_month_names[m];
        if (name.empty() || i + name.size() > text.size()) continue;
        if (std::equal(name.begin(), name.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                       SameLetterIgnoringCase)) {
          month.value = m + 1;
          month.digits = 1;
          month_read = true;
          i += name.size();
          break;
        }
      }
      while (i < text.size() && IsLetterChar(text[i])) ++i;
      c += run;
      continue;
    }
    if (code == kCellAmPm) {
      while (i < text.size() && text[i] == ' ') ++i;
      // pm is tried before am, and only the first letter decides. Up to two letters are used, and
      // the cell pair is consumed whatever the run length.
      if (i < text.size()) {
        if (!texts.pm.empty() && SameLetterIgnoringCase(text[i], texts.pm[0])) {
          pm = true;
        } else if (!texts.am.empty() && SameLetterIgnoringCase(text[i], texts.am[0])) {
          am = true;
        }
        if (IsLetterChar(text[i])) ++i;
        if (i < text.size() && IsLetterChar(text[i])) ++i;
      }
      c += 2;
      continue;
    }
    // Separators and literals: a separator takes any punctuation or blank; a
    // literal takes its own character or a blank. A typed text may leave
    // either out.
    if (i < text.size()) {
      const char ch = text[i];
      const bool punctuation = !IsAsciiDigit(ch) && !IsLetterChar(ch);
      if ((code == kCellSeparator && punctuation) || ch == t.cells[c].display || ch == ' ') ++i;
    }
    ++c;
  }

  if (t.kind == PictureKind::kTime) {
    bool twelve_am = false;
    // 1 PM becomes 13, 12 PM stays 12, and 12 AM becomes 0.
    if (pm && hour.value != 12) hour.value += 12;
    if (am && hour.value == 12) {
      hour.value = 0;
      twelve_am = true;
    }
    if (hour.value > 23 || minute.value > 59 || second.value > 59) return "-1";
    // 0 means no time, so an explicit 12 AM midnight gives 1, the value of 00:00:00.
    if (hour.value == 0 && minute.value == 0 && second.value == 0) return twelve_am ? "1" : "0";
    // Hundredths of a second since midnight, plus one. 1:30:15 PM gives 13*360000 + 30*6000 +
    // 15*100 + 1 = 4861501.
    return std::to_string(hour.value * 360000 + minute.value * 6000 + second.value * 100 + 1);
  }

  // A text from which nothing was read means no date rather than a bad one.
  if (month.digits == 0 && day.digits == 0 && year.digits == 0 && !month_read) return "0";
  const bool has_day = std::any_of(t.cells.begin(), t.cells.begin() + t.width,
                                   [](const PictureCell& cell) { return cell.code == kCellDay; });
  int64_t y = year.value;
  // One or two year digits go through the picture's window; three or more are taken as written.
  if (year.digits < 3) y = WindowYear(year.value, t.year_window, current_year);
  if (month.value == 0) return "-1";
  // Months past 12 carry into years, so month 14 of 1999 becomes February 2000.
  y += (month.value - 1) / 12;
  const int m = (month.value - 1) % 12 + 1;
  // Without day cells the first of the month is used.
  const int d = has_day ? day.value : 1;
  if (y < kFirstYear || y > kLastYear) return "-1";
  // The day is added to the first of the month, so day 32 of January lands on February 1 and day 0
  // on the last day of the month before.
  const int64_t number = int64_t{DayNumber(static_cast<int>(y), m, 1)} + d - 1;
  if (number < kFirstDayNumber || number > kLastDayNumber) return "-1";
  return std::to_string(number);
}

// Each non-literal cell uses one text character. A character that fits no branch, such as a
// grouping comma or currency sign, is used up and dropped. Digits go to the mantissa until an
// exponent sign cell meets a sign, then to the exponent.
std::string DeformatNumber(std::string_view text, const PictureTemplate& t) {
  char point_char = 0;
  for (int c = 0; c < t.width; ++c) {
    if (t.cells[c].code == kCellDecimalPoint) point_char = t.cells[c].display;
  }
  std::string digits;
  std::string exponent;
  bool negative = false;
  bool point = false;
  // A literal that the text leaves out is skipped without using a character.
  for (size_t i = 0, c = 0; i < text.size() && c < static_cast<size_t>(t.width); ++c) {
    const char ch = text[i];
    const PictureCell& cell = t.cells[c];
    if (cell.code == kCellLiteral) {
      if (ch == cell.display || ch == ' ') ++i;
      continue;
    }
    ++i;
    std::string& into = exponent.empty() ? digits : exponent;
    if (cell.code == kCellExponentSign && (ch == '+' || ch == '-')) {
      exponent = std::string("e") + ch;
    } else if (IsAsciiDigit(ch)) {
      into += ch;
      // An implied point cell holds the last integer digit, so the point goes right after the
      // digit it takes; only the first such point counts.
      if (cell.code == kCellImpliedPoint && !point) {
        into += '.';
        point = true;
      }
    } else if (ch == point_char && !point && exponent.empty()) {
      digits += '.';
      point = true;
    } else if (ch == ' ' && cell.code == kCellDigitBlankZero) {
      into += '0';
    } else if (ch == '(' || ch == '-') {
      negative = true;
    } else if (ch == '+') {
      negative = false;
    }
  }
  // Leading zeros of the integer part say nothing; nor does a bare point.
  const size_t dot = digits.find('.');
  std::string integer = digits.substr(0, dot);
  const std::string fraction = dot == std::string::npos ? "" : digits.substr(dot + 1);
  // "007.50" becomes "7.50", and trailing fraction zeros stay.
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  digits = (integer.empty() ? "0" : integer) + (fraction.empty() ? "" : "." + fraction);
  // A zero value, however it is written, loses its minus.
  const bool zero = digits.find_first_not_of("0.") == std::string::npos;
  return (negative && !zero ? "-" : "") + digits + exponent;
}

}  // namespace

std::string DeformatText(std::string_view text, const PictureTemplate& picture, int current_year) {
  if (!picture.valid()) return "";
  switch (picture.kind) {
    case PictureKind::kString:
      return NumberCharacters(text);
    case PictureKind::kKeyIn:
      // Only the first width characters are kept, and a shorter text is returned whole.
      return std::string(text.substr(0, static_cast<size_t>(picture.width)));
    case PictureKind::kDate:
    case PictureKind::kTime:
      return DeformatDateTime(text, picture, current_year);
    case PictureKind::kNumeric:
    case PictureKind::kScientific:
    case PictureKind::kPattern:
      return DeformatNumber(text, picture);
  }
  return "";
}

std::string DeformatText(std::string_view text, const PictureTemplate& picture) {
  // The current year is read from the real platform clock on every call.
  return DeformatText(text, picture, platform::RealPlatform().Now().year);
}

}  // namespace vaultara::data
