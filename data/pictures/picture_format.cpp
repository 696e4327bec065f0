/*
 * Turns values into display text laid out by a compiled picture template. Each FormatValue
 * overload brings its input to a DigitString, which holds digits, the point position and a sign,
 * and then chooses a formatter by picture kind. Numbers are split at the point, rounded half up to
 * the template's fraction cells and written cell by cell; grouping, signs and a floating currency
 * are added after the digits. Scientific pictures normalize a mantissa with a three-digit
 * exponent. Dates and times take the integer part as a day number or time value and print each run
 * of cells, using locale month names and AM/PM. For a valid picture each result has the picture's
 * width.
 */
#include "data/pictures/picture_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "data/decimal/decimal_conversions.h"
#include "data/pictures/date_time.h"
#include "data/text/character_tables.h"
#include "data/text/locale_texts.h"

namespace vaultara::data {
namespace {

// The implied point cell counts as a digit cell, since it holds a digit with the point after it.
bool IsDigitCell(uint8_t code) {
  return code == kCellDigit || code == kCellDigitBlankZero || code == kCellImpliedPoint;
}

// A number split at its decimal point, without leading integer zeros.
struct SplitNumber {
  std::string integer;  // empty for values below 1
  std::string fraction;
  bool negative = false;

  // Empty parts count as zero too, so a value with no digits is zero.
  bool zero() const {
    return std::all_of(integer.begin(), integer.end(), [](char c) { return c == '0'; }) &&
           std::all_of(fraction.begin(), fraction.end(), [](char c) { return c == '0'; });
  }
};

// integer_digits says where the point falls among the digits. "12" with 4 gives integer "1200".
// "5" with -2 gives fraction "005", that is 0.005. "0123" with 2 gives "01" and "23". Leading
// integer zeros are then removed, and all of them go when the integer is only zeros.
SplitNumber Split(const DigitString& value) {
  SplitNumber n;
  n.negative = value.negative;
  const std::string& d = value.digits;
  const int length = static_cast<int>(d.size());
  const int k = value.integer_digits;
  if (k >= length) {
    n.integer = d + std::string(static_cast<size_t>(k - length), '0');
  } else if (k <= 0) {
    n.fraction = std::string(static_cast<size_t>(-k), '0') + d;
  } else {
    n.integer = d.substr(0, static_cast<size_t>(k));
    n.fraction = d.substr(static_cast<size_t>(k));
  }
  n.integer.erase(0, n.integer.find_first_not_of('0') == std::string::npos
                         ? n.integer.size()
                         : n.integer.find_first_not_of('0'));
  return n;
}

// Adds one unit at the last digit of integer + fraction.
void Increment(SplitNumber* n) {
  // Carries from the last fraction digit through the integer. When every digit is 9, all become 0
  // and a 1 goes in front, so 9.99 becomes 10.00 and .99 with an empty integer becomes 1.00.
  for (std::string* part : {&n->fraction, &n->integer}) {
    for (auto it = part->rbegin(); it != part->rend(); ++it) {
      if (*it != '9') {
        ++*it;
        return;
      }
      *it = '0';
    }
  }
  n->integer.insert(n->integer.begin(), '1');
}

// Rounds half up (on the magnitude) to `places` fraction digits.
void RoundTo(SplitNumber* n, size_t places) {
  // A short fraction is padded with zeros. Otherwise the first dropped digit decides: "125" to 2
  // places keeps "12", and its '5' increments it to "13". The fraction ends with exactly places
  // digits; only the integer may grow.
  if (n->fraction.size() <= places) {
    n->fraction.resize(places, '0');
    return;
  }
  const bool up = n->fraction[places] >= '5';
  n->fraction.resize(places);
  if (up) Increment(n);
}

// The integer part of a number, saturated to 64 bits (for dates and times).
int64_t IntegerOf(const DigitString& value) {
  const SplitNumber n = Split(value);
  int64_t result = 0;
  for (char c : n.integer) {
    // The test comes before the multiply, so the result saturates at the largest int64, negated
    // for negative values, rather than overflowing.
    if (result > std::numeric_limits<int64_t>::max() / 10 - 1) {
      result = std::numeric_limits<int64_t>::max();
      break;
    }
    result = result * 10 + (c - '0');
  }
  return n.negative ? -result : result;
}

std::string TextOf(const DigitString& value) {
  const SplitNumber n = Split(value);
  // Zero never gets a minus. An empty integer shows as "0", and fraction digits are kept as they
  // are, trailing zeros included.
  std::string text = n.negative && !n.zero() ? "-" : "";
  text += n.integer.empty() ? "0" : n.integer;
  if (!n.fraction.empty()) text += "." + n.fraction;
  return text;
}

std::string Fit(std::string text, int width) {
  // Pads with blanks or cuts to exactly width characters.
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

std::string FormatDateOrTime(int64_t value, const PictureTemplate& t) {
  const bool is_date = t.kind == PictureKind::kDate;
  CalendarDate date;
  TimeOfDay time;
  // Values outside 32 bits are replaced by -1 before splitting.
  const bool in_range =
      value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
  const int32_t v = in_range ? static_cast<int32_t>(value) : -1;
  const bool valid = is_date ? SplitDayNumber(v, &date) : SplitTimeValue(v, &time);
  bool twelve_hour = false;
  for (int i = 0; i < t.width; ++i) twelve_hour |= t.cells[i].code == kCellAmPm;
  // Twelve-hour pictures show hours 0 and 12 as 12, and 13 as 1.
  const int hour = twelve_hour ? (time.hour % 12 == 0 ? 12 : time.hour % 12) : time.hour;
  const LocaleTexts& texts = CurrentLocaleTexts();

  std::string out;
  for (int i = 0; i < t.width;) {
    const PictureCell& cell = t.cells[i];
    int run = 1;
    while (i + run < t.width && t.cells[i + run].code == cell.code) ++run;
    // A run of digit cells prints its part zero-padded to the run width, keeping only the low
    // digits of a longer part: year 2024 in three cells gives "024".
    int part = -1;
    switch (cell.code) {
      case kCellMonth:
        part = date.month;
        break;
      case kCellDay:
        part = date.day;
        break;
      case kCellYear:
        // Runs of one or two year cells show the year modulo 100.
        part = run <= 2 ? date.year % 100 : date.year;
        break;
      case kCellHour:
        part = hour;
        break;
      case kCellMinute:
        part = time.minute;
        break;
      case kCellSecond:
        part = time.second;
        break;
      default:
        break;
    }
    if (part >= 0) {
      // An invalid value shows blanks for every part, while separators and literals still print.
      if (!valid) {
        out.append(static_cast<size_t>(run), ' ');
      } else {
        std::string digits(static_cast<size_t>(run), '0');
        for (int k = run - 1, p = part; k >= 0; --k, p /= 10)
          digits[k] = static_cast<char>('0' + p % 10);
        // Leading zeros show the display character where that is not a digit.
        for (int k = 0; k < run - 1 && digits[k] == '0'; ++k) {
          if (!IsAsciiDigit(t.cells[i + k].display)) digits[k] = t.cells[i + k].display;
        }
        out += digits;
      }
      i += run;
      continue;
    }
    if (cell.code == kCellMonthName) {
      if (!valid) {
        out.append(static_cast<size_t>(run), ' ');
      } else {
        // A shorter name closes up: the following cells move left.
        std::string name = texts.month_names[date.month - 1].substr(0, static_cast<size_t>(run));
        if (t.picture_number != 4 && t.picture_number != 18) {
          for (char& c : name) c = UpperLetter(c);
        }
        out += name;
      }
      i += run;
      continue;
    }
    if (cell.code == kCellAmPm) {
      // The pair of cells shows the first two letters of the locale text, or a blank where the
      // text is shorter or the value invalid.
      const std::string& text = time.hour >= 12 ? texts.pm : texts.am;
      out += valid && !text.empty() ? text[0] : ' ';
      if (i + 1 < t.width) out += valid && text.size() > 1 ? text[1] : ' ';
      i += 2;
      continue;
    }
    out += cell.display;
    ++i;
  }
  // Fit pads, at the right end, what a shortened month name left out.
  return Fit(std::move(out), t.width);
}

// Shows the grouping cells: their character when a digit stands to the left,
// else a continued asterisk fill, a sign moved one cell right, or a blank.
void ShowGrouping(const PictureTemplate& t, std::string* out) {
  for (int i = 0; i < t.width; ++i) {
    if (t.cells[i].code != kCellGrouping) continue;
    // out is updated in place, so an asterisk put into one grouping cell is seen by the next one.
    const char left = i > 0 ? (*out)[i - 1] : ' ';
    if (IsAsciiDigit(left)) {
      (*out)[i] = t.cells[i].display;
    } else if (left == '*') {
      (*out)[i] = '*';
    } else if (i > 0 && t.cells[i - 1].code == kCellSign && (left == '-' || left == '(')) {
      (*out)[i] = left;
      (*out)[i - 1] = ' ';
    } else {
      (*out)[i] = ' ';
    }
  }
}

// Rounds to the fraction cells and right-aligns the integer digits in the integer cells; signs,
// grouping and floating currency are then laid over the result.
std::string FormatNumber(const DigitString& value, const PictureTemplate& t) {
  SplitNumber n = Split(value);
  if (t.blank_if_zero && n.zero()) return std::string(static_cast<size_t>(t.width), ' ');

  // The point: a decimal point cell, or the implied point after its digit.
  int point = t.width;
  // The point falls after an implied point cell, whose digit belongs to the integer, or at a
  // decimal point cell. Without either, all digit cells are integer cells.
  for (int i = 0; i < t.width; ++i) {
    if (t.cells[i].code == kCellDecimalPoint || t.cells[i].code == kCellImpliedPoint) {
      point = t.cells[i].code == kCellImpliedPoint ? i + 1 : i;
      break;
    }
  }
  std::vector<int> integer_cells;
  std::vector<int> fraction_cells;
  std::vector<int> grouping_cells;
  for (int i = 0; i < t.width; ++i) {
    const uint8_t code = t.cells[i].code;
    if (IsDigitCell(code)) (i < point ? integer_cells : fraction_cells).push_back(i);
    if (code == kCellGrouping) grouping_cells.push_back(i);
  }
  // Rounding comes before counting integer digits because it can add one: 9.996 in two fraction
  // cells gives 10.00.
  RoundTo(&n, fraction_cells.size());

  PictureTemplate cells = t;
  const size_t needed = n.integer.size();
  // Extra integer digits borrow the leftmost grouping cells, so four digit cells and one grouping
  // cell hold 12345. If even that is short, the field shows '#', or blanks for a pattern picture
  // with no integer cells.
  if (needed > integer_cells.size()) {
    const size_t missing = needed - integer_cells.size();
    if (missing > grouping_cells.size()) {
      const bool blank = t.kind == PictureKind::kPattern && integer_cells.empty();
      return std::string(static_cast<size_t>(t.width), blank ? ' ' : '#');
    }
    // The leftmost grouping cells take digits instead.
    for (size_t k = 0; k < missing; ++k) cells.cells[grouping_cells[k]].code = kCellDigit;
    integer_cells.clear();
    for (int i = 0; i < point && i < t.width; ++i) {
      if (IsDigitCell(cells.cells[i].code)) integer_cells.push_back(i);
    }
  }

  // Literal, currency, point and digit cells start with their display character, and the rest stay
  // blank until filled below.
  std::string out(static_cast<size_t>(t.width), ' ');
  for (int i = 0; i < t.width; ++i) {
    const uint8_t code = cells.cells[i].code;
    if (code == kCellLiteral || code == kCellCurrency || code == kCellDecimalPoint ||
        IsDigitCell(code)) {
      out[i] = cells.cells[i].display;
    }
  }
  for (size_t k = 0; k < n.integer.size(); ++k) {
    // Integer digits are right-aligned, and the cells to their left keep their display.
    out[integer_cells[integer_cells.size() - n.integer.size() + k]] = n.integer[k];
  }
  // After RoundTo the fraction has exactly one digit per fraction cell.
  for (size_t k = 0; k < fraction_cells.size(); ++k) out[fraction_cells[k]] = n.fraction[k];
  const bool negative = n.negative && !n.zero();
  for (int i = 0; i < t.width; ++i) {
    // Sign cells show their character only for a nonzero negative value.
    if (cells.cells[i].code == kCellSign && negative) out[i] = cells.cells[i].display;
  }
  ShowGrouping(cells, &out);

  // With blank leading digits, a leading currency and sign float to the
  // first digit shown.
  if (!integer_cells.empty() && cells.cells[integer_cells.front()].code == kCellDigitBlankZero) {
    // Currency cells always float, but sign cells only when they show something. With "$" and "-"
    // collected and the first digit in cell 5, they are written to cells 3 and 4.
    std::string leading;
    int i = 0;
    for (;
         i < t.width && (cells.cells[i].code == kCellCurrency || cells.cells[i].code == kCellSign);
         ++i) {
      if (cells.cells[i].code == kCellCurrency || out[i] != ' ') leading += out[i];
      out[i] = ' ';
    }
    int first = i;
    while (first < t.width && !IsAsciiDigit(out[first])) ++first;
    // The start is clamped to cell 0 when the leading characters outnumber the cells before the
    // digit.
    const int start = std::max(0, first - static_cast<int>(leading.size()));
    for (size_t k = 0; k < leading.size() && start + static_cast<int>(k) < t.width; ++k) {
      out[start + k] = leading[k];
    }
  }
  return out;
}

// The last four cells are the exponent, a sign and three digits, and cell 0 is the mantissa's
// sign. Digit cells before the decimal point cell take the mantissa's integer digits, and those
// after it take its fraction.
std::string FormatScientific(const DigitString& value, const PictureTemplate& t) {
  SplitNumber n = Split(value);
  if (t.blank_if_zero && n.zero()) return std::string(static_cast<size_t>(t.width), ' ');
  std::vector<int> integer_cells;
  std::vector<int> fraction_cells;
  int point = 0;
  while (point < t.width && t.cells[point].code != kCellDecimalPoint) ++point;
  for (int i = 0; i < t.width - 3; ++i) {
    if (IsDigitCell(t.cells[i].code)) (i < point ? integer_cells : fraction_cells).push_back(i);
  }
  const int int_count = static_cast<int>(integer_cells.size());
  const int frac_count = static_cast<int>(fraction_cells.size());

  // The mantissa: its first digit is the value's first significant one, with
  // int_count digits before the point (0.ddd when there are none).
  std::string all = n.integer + n.fraction;
  const size_t first = all.find_first_not_of('0');
  int exponent = 0;
  std::string mantissa(static_cast<size_t>(int_count + frac_count), '0');
  if (first != std::string::npos) {
    // For 1234.5 with one integer cell the first digit is at power 3, so the exponent is 3. For
    // 0.00456, the integer is "" and all is "00456", so first is 2 and the power is 0 - 1 - 2 =
    // -3.
    const int first_power = static_cast<int>(n.integer.size()) - 1 - static_cast<int>(first);
    exponent = first_power - (int_count - 1);
    SplitNumber m;
    m.integer = all.substr(first, static_cast<size_t>(int_count));
    m.integer.resize(static_cast<size_t>(int_count), '0');
    m.fraction = all.size() > first + static_cast<size_t>(int_count)
                     ? all.substr(first + static_cast<size_t>(int_count))
                     : "";
    // 1234.5 with two fraction cells rounds to 1.23.
    RoundTo(&m, static_cast<size_t>(frac_count));
    std::string digits = m.integer + m.fraction;
    if (static_cast<int>(digits.size()) > int_count + frac_count) {  // 9.99 rounded to 10.0
      // Dropping the extra digit is exact, since rounding overflow leaves a 1 followed only by
      // zeros.
      digits.pop_back();
      ++exponent;
    }
    mantissa = digits.substr(0, static_cast<size_t>(int_count + frac_count));
    mantissa.resize(static_cast<size_t>(int_count + frac_count), '0');
  }
  // A zero keeps an all-zero mantissa and exponent 0. Exponents beyond three digits fill the field
  // with '#'.
  if (std::abs(exponent) > 999) return std::string(static_cast<size_t>(t.width), '#');

  std::string out(static_cast<size_t>(t.width), ' ');
  // Every cell starts with its display character, so suppressed leading integer cells show it.
  for (int i = 0; i < t.width; ++i) out[i] = t.cells[i].display;
  bool shown = false;  // leading integer zeros stay blank, all but the last
  for (int k = 0; k < int_count; ++k) {
    const char digit = mantissa[static_cast<size_t>(k)];
    shown |= digit != '0' || k == int_count - 1;
    out[integer_cells[k]] = shown ? digit : t.cells[integer_cells[k]].display;
  }
  for (int k = 0; k < frac_count; ++k) out[fraction_cells[k]] = mantissa[int_count + k];
  // Cell 0 is always the sign, and shows a minus only for a negative value with a nonzero digit.
  out[0] = n.negative && first != std::string::npos ? '-' : ' ';
  ShowGrouping(t, &out);
  // Exponent 3 writes "+003", and -12 writes "-012".
  out[t.width - 4] = exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  out[t.width - 3] = static_cast<char>('0' + magnitude / 100);
  out[t.width - 2] = static_cast<char>('0' + magnitude / 10 % 10);
  out[t.width - 1] = static_cast<char>('0' + magnitude % 10);
  return out;
}

DigitString DigitsOfInteger(int64_t value) {
  DigitString d;
  d.negative = value < 0;
  // Negating in unsigned arithmetic gives the magnitude of the lowest int64 without signed
  // overflow.
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  d.digits = std::to_string(magnitude);
  d.integer_digits = static_cast<int>(d.digits.size());
  return d;
}

}  // namespace

// String and key-in pictures show the plain number text cut or padded to width. Dates and times
// use the saturated integer part, which blank_if_zero shows as blanks when it is 0.
std::string FormatValue(const DigitString& value, const PictureTemplate& picture) {
  if (!picture.valid()) return "";
  switch (picture.kind) {
    case PictureKind::kString:
    case PictureKind::kKeyIn:
      return Fit(TextOf(value), picture.width);
    case PictureKind::kDate:
    case PictureKind::kTime: {
      const int64_t v = IntegerOf(value);
      if (picture.blank_if_zero && v == 0)
        return std::string(static_cast<size_t>(picture.width), ' ');
      return FormatDateOrTime(v, picture);
    }
    case PictureKind::kScientific:
      return FormatScientific(value, picture);
    case PictureKind::kNumeric:
    case PictureKind::kPattern:
      return FormatNumber(value, picture);
  }
  return "";
}

std::string FormatValue(int32_t value, const PictureTemplate& picture) {
  return FormatValue(int64_t{value}, picture);
}

std::string FormatValue(int64_t value, const PictureTemplate& picture) {
  return FormatValue(DigitsOfInteger(value), picture);
}

std::string FormatValue(double value, const PictureTemplate& picture) {
  // Infinity and NaN are shown as 0.
  if (!std::isfinite(value)) value = 0;
  if (picture.kind == PictureKind::kDate || picture.kind == PictureKind::kTime) {
    // The value is truncated toward zero and clamped to ±1e15 so the conversion to int64 is
    // defined.
    return FormatValue(static_cast<int64_t>(std::clamp(std::trunc(value), -1e15, 1e15)), picture);
  }
  // The shortest digits that read back as the same real.
  char text[400];
  // Fixed format without a precision gives the shortest round-trip digits: 12.5 gives digits "125"
  // with 2 integer digits, and 0.05 gives "005" with 1.
  const auto end =
      std::to_chars(text, text + sizeof text, std::fabs(value), std::chars_format::fixed).ptr;
  DigitString d;
  d.negative = value < 0;
  d.digits.clear();
  d.integer_digits = 0;
  bool point = false;
  for (const char* p = text; p < end; ++p) {
    if (*p == '.') {
      point = true;
      continue;
    }
    d.digits += *p;
    if (!point) ++d.integer_digits;
  }
  return FormatValue(d, picture);
}

std::string FormatValue(std::string_view text, const PictureTemplate& picture) {
  // String and key-in pictures take the text unchanged, and other kinds parse it as a decimal
  // first.
  if (picture.kind == PictureKind::kString || picture.kind == PictureKind::kKeyIn) {
    return Fit(std::string(text), picture.width);
  }
  DigitString d;
  DigitsFromDecimal(DecimalFromText(text), &d);
  return FormatValue(d, picture);
}

}  // namespace vaultara::data
