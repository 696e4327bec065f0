/*
 * Defines the built-in functions and CallBuiltIn, which runs a call node. kBuiltIns gives each
 * function its name, id, argument limits and result class; the compiler sizes a call's children by
 * the most arguments. CallBuiltIn first rejects a call missing a required argument and then
 * switches on the id, and Arguments evaluates an argument only when a function reads it. Texts
 * that need storage are built in the call node's mutable scratch, and FORMAT and DEFORMAT cache
 * their compiled picture on the node. Clock and settings are read through the node's platform
 * pointer.
 */
#include "data/expressions/expression_functions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/expressions/expression_evaluator.h"
#include "data/pictures/date_time.h"
#include "data/pictures/picture_compiler.h"
#include "data/pictures/picture_deformat.h"
#include "data/pictures/picture_format.h"
#include "data/text/character_tables.h"
#include "data/text/text_variable.h"
#include "platform/platform.h"
#include "platform/profile_strings.h"

namespace vaultara::data {

// The picture a FORMAT or DEFORMAT call compiled last, kept with its node so
// that a constant picture is compiled once.
struct CompiledPicture {
  // The trimmed picture text the cached picture was compiled from.
  std::string text;
  PictureTemplate picture;
};

namespace {

constexpr ValueClass kI = ValueClass::kInteger;
constexpr ValueClass kR = ValueClass::kReal;
constexpr ValueClass kS = ValueClass::kString;

// Columns are name, id, the most arguments, the fewest required, and the result class: CHOOSE
// takes up to 25 and needs 2, while AGE needs only the birth date. Row order need not follow the
// ids, since InfoOf indexes by id.
constexpr BuiltInInfo kBuiltIns[] = {
    {"ABS", BuiltIn::kAbs, 1, 1, kR},           {"ACOS", BuiltIn::kAcos, 1, 1, kR},
    {"AGE", BuiltIn::kAge, 2, 1, kS},           {"ALL", BuiltIn::kAll, 2, 1, kS},
    {"ASIN", BuiltIn::kAsin, 1, 1, kR},         {"ATAN", BuiltIn::kAtan, 1, 1, kR},
    {"BAND", BuiltIn::kBand, 2, 2, kI},         {"BOR", BuiltIn::kBor, 2, 2, kI},
    {"BSHIFT", BuiltIn::kBshift, 2, 2, kI},     {"BXOR", BuiltIn::kBxor, 2, 2, kI},
    {"CENTER", BuiltIn::kCenter, 2, 1, kS},     {"CHOOSE", BuiltIn::kChoose, 25, 2, kS},
    {"CHR", BuiltIn::kChr, 1, 1, kS},           {"CLIP", BuiltIn::kClip, 1, 1, kS},
    {"CLOCK", BuiltIn::kClock, 0, 0, kI},       {"COS", BuiltIn::kCos, 1, 1, kR},
    {"DATE", BuiltIn::kDate, 3, 3, kI},         {"DAY", BuiltIn::kDay, 1, 1, kI},
    {"DEFORMAT", BuiltIn::kDeformat, 2, 1, kS}, {"FORMAT", BuiltIn::kFormat, 2, 2, kS},
    {"GETINI", BuiltIn::kGetIni, 4, 2, kS},     {"INLIST", BuiltIn::kInList, 25, 2, kI},
    {"INRANGE", BuiltIn::kInRange, 3, 3, kI},   {"INSTRING", BuiltIn::kInString, 4, 2, kI},
    {"INT", BuiltIn::kInt, 1, 1, kI},           {"LEFT", BuiltIn::kLeft, 2, 1, kS},
    {"LEN", BuiltIn::kLen, 1, 1, kI},           {"LOG10", BuiltIn::kLog10, 1, 1, kR},
    {"LOGE", BuiltIn::kLogE, 1, 1, kR},         {"LOWER", BuiltIn::kLower, 1, 1, kS},
    {"MATCH", BuiltIn::kMatch, 3, 2, kI},       {"MEMORY", BuiltIn::kMemory, 1, 0, kI},
    {"MONTH", BuiltIn::kMonth, 1, 1, kI},       {"NULL", BuiltIn::kNull, 1, 1, kI},
    {"NUMERIC", BuiltIn::kNumeric, 1, 1, kI},   {"RANDOM", BuiltIn::kRandom, 2, 2, kI},
    {"RIGHT", BuiltIn::kRight, 2, 1, kS},       {"ROUND", BuiltIn::kRound, 2, 1, kR},
    {"SIN", BuiltIn::kSin, 1, 1, kR},           {"SQL", BuiltIn::kSql, 0, 0, kI},
    {"SQRT", BuiltIn::kSqrt, 1, 1, kR},         {"SUB", BuiltIn::kSub, 3, 2, kS},
    {"TAN", BuiltIn::kTan, 1, 1, kR},           {"TODAY", BuiltIn::kToday, 0, 0, kI},
    {"UPPER", BuiltIn::kUpper, 1, 1, kS},       {"VAL", BuiltIn::kVal, 1, 1, kI},
    {"YEAR", BuiltIn::kYear, 1, 1, kI},
};

// Sizes InfoOf's lookup array by the value of kYear; an id above it resolves to the first row.
constexpr size_t kBuiltInCount = static_cast<size_t>(BuiltIn::kYear) + 1;

// A zero of the class, without posting any error; text classes get an empty text.
ExpressionValue Zero(ValueClass value_class) {
  if (value_class == kR) return ExpressionValue::Real(0.0);
  if (value_class == kI) return ExpressionValue::Integer(0);
  return ExpressionValue::Text({});
}

// A non-finite result, such as LOGE(0) or SQRT(-1), posts 800 and gives 0.
ExpressionValue Real(double value) {
  if (!std::isfinite(value)) {
    PostError(err::kInvalidExpression);
    return ExpressionValue::Real(0.0);
  }
  return ExpressionValue::Real(value);
}

ExpressionValue Integer(int64_t value) { return ExpressionValue::Integer(value); }

// The 32 bits are read as signed, so 0xFFFFFFFF comes back as -1.
ExpressionValue Bits(uint32_t value) {
  return ExpressionValue::Integer(static_cast<int32_t>(value));
}

// Drops trailing blanks only; an empty or all-blank text gives an empty view.
std::string_view ClipBlanks(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view TrimBlanks(std::string_view text) {
  text = ClipBlanks(text);
  size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// Bounds a requested length to 0..kMaxBuiltTextLength, so a negative width gives an empty text.
int64_t LengthLimit(int64_t length) { return std::clamp<int64_t>(length, 0, kMaxBuiltTextLength); }

// The arguments of one call, read on demand.
class Arguments {
 public:
  // Holds the call by reference and evaluates on each accessor call, so reading one argument twice
  // evaluates it twice. Has is false past the children or for an omitted argument. The other
  // accessors dereference the child and need Has to hold, which CallBuiltIn ensures for required
  // positions.
  explicit Arguments(const ExpressionNode& call) : call_(call) {}
  bool Has(size_t i) const { return i < call_.children.size() && call_.children[i] != nullptr; }
  const ExpressionNode& Node(size_t i) const { return *call_.children[i]; }
  ExpressionValue Value(size_t i) const { return EvaluateNode(Node(i)); }
  std::string_view Text(size_t i) const { return EvaluateText(Node(i)); }
  int64_t Int(size_t i) const { return EvaluateInteger(Node(i)); }
  // The fallback stands in for an omitted argument, as for AGE's base date or LEFT's width.
  int64_t Int(size_t i, int64_t fallback) const { return Has(i) ? Int(i) : fallback; }
  double Real(size_t i) const { return EvaluateReal(Node(i)); }
  // Keeps the low 32 bits of the integer value.
  uint32_t Low32(size_t i) const { return static_cast<uint32_t>(Int(i)); }

 private:
  const ExpressionNode& call_;
};

// Wildcard match: "*" any run, "?" any one character. Iterative, with one
// back-track point, so any pattern runs in time proportional to the product
// of the lengths at worst.
bool WildcardMatch(std::string_view text, std::string_view pattern, bool ignore_case) {
  // star remembers only the latest "*", and resume marks where its run last began. On a mismatch
  // the pattern returns to just past the star and the run grows by one character. Example: with
  // "XAC" against "*C", X and A each fail against C and extend the run, then C matches. Stars left
  // at the pattern's end match nothing.
  auto fold = [ignore_case](char c) { return ignore_case ? UpperLetter(c) : c; };
  size_t t = 0, p = 0;
  size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(text[t]))) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// Month and day may overflow and roll over: DATE(13,1,2000) is 1 January 2001, and DATE(3,0,2000)
// is 29 February 2000, the day before 1 March. The first bounds keep the arithmetic small. A year
// or day number outside the calendar's range gives 0.
int32_t DateFrom(int64_t month, int64_t day, int64_t year) {
  if (month < -120000 || month > 120000 || year < 0 || year > 20000 || day < -4000000 ||
      day > 4000000) {
    return 0;
  }
  int64_t months = year * 12 + (month - 1);
  int y = static_cast<int>(months / 12);
  int m = static_cast<int>(months % 12) + 1;
  if (y < kFirstYear || y > kLastYear) return 0;
  int64_t result = DayNumber(y, m, 1) + day - 1;
  if (result < kFirstDayNumber || result > kLastDayNumber) return 0;
  return static_cast<int32_t>(result);
}

// A negative day number for the platform's date is given as 0.
int32_t Today(platform::Platform& platform) {
  platform::LocalTime now = platform.Now();
  int32_t day = DayNumber(now.year, now.month, now.day);
  return day < 0 ? 0 : day;
}

// which picks day (0), month (1) or year (2); a date outside the range gives 0.
ExpressionValue DatePart(int64_t date, int which) {
  CalendarDate parts;
  if (date < kFirstDayNumber || date > kLastDayNumber ||
      !SplitDayNumber(static_cast<int32_t>(date), &parts)) {
    return Integer(0);
  }
  return Integer(which == 0 ? parts.day : which == 1 ? parts.month : parts.year);
}

// The base defaults to today, and whole months drop one when the base's day of month is before the
// birth's. Example: born 2020-01-15 with base 2022-01-10 gives 726 days and 24 - 1 = 23 months, so
// "23 MOS". Under 61 days, days are given; from 24 months, whole years. A bad date, or a birth
// after the base, gives an empty text without posting.
ExpressionValue Age(const Arguments& args, platform::Platform& platform, std::string* out) {
  int64_t birth = args.Int(0);
  int64_t base = args.Int(1, Today(platform));
  CalendarDate b, n;
  if (birth < kFirstDayNumber || birth > kLastDayNumber || base < kFirstDayNumber ||
      base > kLastDayNumber || birth > base || !SplitDayNumber(static_cast<int32_t>(birth), &b) ||
      !SplitDayNumber(static_cast<int32_t>(base), &n)) {
    return ExpressionValue::Text({});
  }
  int64_t days = base - birth;
  int months = (n.year - b.year) * 12 + (n.month - b.month) - (n.day < b.day ? 1 : 0);
  if (days < 61) {
    TextFromInteger(days, out);
    out->append(" DAYS");
  } else if (months < 24) {
    TextFromInteger(months, out);
    out->append(" MOS");
  } else {
    TextFromInteger(months / 12, out);
    out->append(" YRS");
  }
  return ExpressionValue::Text(*out);
}

// The cache is created on first use and reused while the trimmed text is unchanged and the last
// compile was valid. So a constant picture compiles once, while an invalid one is compiled again
// on every call. The reference lasts until the next PictureOf on the same node.
const PictureTemplate& PictureOf(const ExpressionNode& call, std::string_view text) {
  text = TrimBlanks(text);
  if (!call.picture) call.picture = std::make_shared<CompiledPicture>();
  CompiledPicture& cached = *call.picture;
  if (cached.text != text || !cached.picture.valid()) {
    cached.text.assign(text);
    cached.picture = CompilePicture(text);
  }
  return cached.picture;
}

// Chooses the formatter by the value's class; text and picture values both use the text one.
ExpressionValue Format(const ExpressionNode& call, const Arguments& args) {
  ExpressionValue value = args.Value(0);
  const PictureTemplate& picture = PictureOf(call, args.Text(1));
  switch (value.value_class) {
    case ValueClass::kInteger:
      call.scratch = FormatValue(value.integer, picture);
      break;
    case ValueClass::kReal:
      call.scratch = FormatValue(value.real, picture);
      break;
    default:
      call.scratch = FormatValue(value.text, picture);
      break;
  }
  return ExpressionValue::Text(call.scratch);
}

// Without a picture, the text is read through a string picture as wide as itself, capped at
// kMaxPictureWidth, and an empty text gives "0" without calling DeformatText. With a picture, the
// platform's current year is passed along.
ExpressionValue Deformat(const ExpressionNode& call, const Arguments& args) {
  std::string_view text = args.Text(0);
  if (args.Has(1)) {
    call.scratch = DeformatText(text, PictureOf(call, args.Text(1)), call.platform->Now().year);
  } else {
    PictureTemplate picture;
    picture.kind = PictureKind::kString;
    picture.width = static_cast<int>(std::min<size_t>(text.size(), kMaxPictureWidth));
    call.scratch = picture.width == 0 ? std::string("0") : DeformatText(text, picture);
  }
  return ExpressionValue::Text(call.scratch);
}

ExpressionValue GetIni(const ExpressionNode& call, const Arguments& args) {
  // Blanks are clipped from the end of every argument. A missing or blank file name falls back to
  // the user profile path.
  std::string section(ClipBlanks(args.Text(0)));
  std::string key(ClipBlanks(args.Text(1)));
  std::string fallback(args.Has(2) ? ClipBlanks(args.Text(2)) : std::string_view());
  std::string file(args.Has(3) ? ClipBlanks(args.Text(3)) : std::string_view());
  if (file.empty()) file = platform::UserProfilePath();
  call.scratch = platform::GetProfileString(*call.platform, file, section, key, fallback);
  return ExpressionValue::Text(call.scratch);
}

// The result is n blanks with the body written at offset at, n being the width bounded by
// LengthLimit and defaulting to the text's length. LEFT drops leading blanks and cuts the tail;
// RIGHT drops trailing blanks and keeps the last n characters. CENTER trims both ends and pads
// left by half the spare, rounded down, so CENTER("ab",5) is " ab  ".
ExpressionValue Justified(const ExpressionNode& call, const Arguments& args) {
  std::string_view text = args.Text(0);
  int64_t width = LengthLimit(args.Int(1, static_cast<int64_t>(text.size())));
  size_t n = static_cast<size_t>(width);
  std::string& out = call.scratch;
  out.assign(n, ' ');
  std::string_view body;
  size_t at = 0;
  switch (call.function) {
    case BuiltIn::kLeft: {
      size_t first = text.find_first_not_of(' ');
      body = first == std::string_view::npos ? std::string_view() : text.substr(first);
      body = body.substr(0, std::min(body.size(), n));
      break;
    }
    case BuiltIn::kRight:
      body = ClipBlanks(text);
      if (body.size() > n) body.remove_prefix(body.size() - n);
      at = n - body.size();
      break;
    default:  // CENTER
      body = TrimBlanks(text);
      body = body.substr(0, std::min(body.size(), n));
      at = (n - body.size()) / 2;
      break;
  }
  out.replace(at, body.size(), body);
  return ExpressionValue::Text(out);
}

ExpressionValue Repeated(const ExpressionNode& call, const Arguments& args) {
  // ALL repeats the text up to n characters, 255 by default, cutting the last copy: ALL("ab",5) is
  // "ababa". An empty text returns early because the loop could never lengthen the result.
  std::string_view text = args.Text(0);
  size_t n = static_cast<size_t>(LengthLimit(args.Int(1, 255)));
  std::string& out = call.scratch;
  out.clear();
  if (text.empty()) return ExpressionValue::Text(out);
  while (out.size() < n) out.append(text.substr(0, n - out.size()));
  return ExpressionValue::Text(out);
}

ExpressionValue Choose(const ExpressionNode& call, const Arguments& args) {
  // n picks child n, counting the first choice as 1. When n is out of range or names an omitted
  // argument, the last given choice is used, so CHOOSE(5,'x','y') gives 'y'. The choice always
  // comes back as text.
  size_t last = 0;
  for (size_t i = 1; i < call.children.size(); ++i) {
    if (args.Has(i)) last = i;
  }
  int64_t n = args.Int(0);
  size_t pick =
      (n >= 1 && n < static_cast<int64_t>(call.children.size()) && args.Has(static_cast<size_t>(n)))
          ? static_cast<size_t>(n)
          : last;
  return ExpressionValue::Text(args.Text(pick));
}

ExpressionValue InList(const ExpressionNode& call, const Arguments& args) {
  // Gives the position of the first item equal to the value by CompareValues, counting from 1 and
  // skipping omitted ones, or else 0. Items after a match are never evaluated.
  ExpressionValue value = args.Value(0);
  for (size_t i = 1; i < call.children.size(); ++i) {
    if (!args.Has(i)) continue;
    if (CompareValues(value, args.Value(i)) == 0) {
      return Integer(static_cast<int64_t>(i));
    }
  }
  return Integer(0);
}

ExpressionValue Random(const Arguments& args) {
  // One generator serves all calls and is seeded from random_device on first use. The bounds are
  // inclusive and taken in either order, so RANDOM(10,1) acts as RANDOM(1,10).
  static std::mt19937_64 generator{std::random_device{}()};
  int64_t low = args.Int(0);
  int64_t high = args.Int(1);
  if (low > high) std::swap(low, high);
  return Integer(std::uniform_int_distribution<int64_t>(low, high)(generator));
}

ExpressionValue Round(const Arguments& args) {
  // The step's sign is ignored, and a zero step leaves the value as it is. std::round takes halves
  // away from zero, so ROUND(17,5) is round(3.4)*5 = 15 and ROUND(2.5) is 3.
  double value = args.Real(0);
  double step = args.Has(1) ? std::fabs(args.Real(1)) : 1.0;
  if (step == 0.0) return Real(value);
  return Real(std::round(value / step) * step);
}

ExpressionValue Shift(const Arguments& args) {
  // Positive counts shift left and negative ones right on the unsigned bits, so BSHIFT(-1,-28) is
  // 15. Counts of 32 or more either way give 0, which also keeps the shift within the width where
  // C++ defines it.
  uint32_t value = args.Low32(0);
  int64_t count = args.Int(1);
  if (count >= 32 || count <= -32) return Bits(0);
  return Bits(count >= 0 ? value << count : value >> -count);
}

}  // namespace

std::span<const BuiltInInfo> BuiltIns() { return kBuiltIns; }

// Built once on first call. Slots start at the first row, so any id without a row of its own gets
// that row.
const BuiltInInfo& InfoOf(BuiltIn id) {
  // Indexed by id, so that a call node finds its function at once.
  static const std::array<const BuiltInInfo*, kBuiltInCount> by_id = [] {
    std::array<const BuiltInInfo*, kBuiltInCount> table;
    table.fill(&kBuiltIns[0]);
    for (const BuiltInInfo& info : kBuiltIns) table[static_cast<size_t>(info.id)] = &info;
    return table;
  }();
  size_t index = static_cast<size_t>(id);
  return index < by_id.size() ? *by_id[index] : kBuiltIns[0];
}

// Counts from 1; a start of 0 counts as 1, and a negative one counts from the end, -1 being the
// last character. A start past the end or a length of 0 gives empty; a negative or too long length
// gives the rest. With "HELLO", (-3,2) is "LL" and (2,-1) is "ELLO".
std::string_view SubText(std::string_view text, int64_t start, int64_t length) {
  int64_t size = static_cast<int64_t>(text.size());
  if (start == 0) start = 1;
  if (start < 0) start = std::max<int64_t>(size + start + 1, 1);
  if (start > size || length == 0) return {};
  int64_t rest = size - start + 1;
  if (length < 0 || length > rest) length = rest;
  return text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

// Positions count from 1; an empty sub, one longer than text, a start of 0 or a step of 0 give 0.
// Forward, the break stops before at + step could pass last, which also keeps it from overflowing.
// Backward, a start past last is pulled back by whole strides: size 5, a sub of 2, start 9 and
// step -2 give last 4 and start 9 - 3*2 = 3.
int64_t FindInText(std::string_view sub, std::string_view text, int64_t step, int64_t start) {
  int64_t n = static_cast<int64_t>(sub.size());
  int64_t size = static_cast<int64_t>(text.size());
  if (n == 0 || n > size || start == 0 || step == 0) return 0;
  // The last position at which sub still fits.
  int64_t last = size - n + 1;
  if (step > 0) {
    if (start < 1) return 0;
    for (int64_t at = start; at <= last; at += step) {
      if (text.compare(static_cast<size_t>(at - 1), sub.size(), sub) == 0) return at;
      if (at > last - step) break;
    }
    return 0;
  }
  if (start > last) {
    // Step back to the first position that fits, keeping the stride.
    int64_t stride = -step;
    start -= ((start - last + stride - 1) / stride) * stride;
  }
  for (int64_t at = start; at >= 1; at += step) {
    if (text.compare(static_cast<size_t>(at - 1), sub.size(), sub) == 0) return at;
  }
  return 0;
}

ExpressionValue CallBuiltIn(const ExpressionNode& call) {
  // A required argument left out posts 800 and gives a zero of the result class before any
  // argument is evaluated. Text results either view an argument's text, as SUB and CLIP do, or are
  // built in call.scratch.
  const BuiltInInfo& info = InfoOf(call.function);
  Arguments args(call);
  for (size_t i = 0; i < info.required_args; ++i) {
    if (!args.Has(i)) {
      PostError(err::kInvalidExpression);
      return Zero(info.result);
    }
  }
  switch (call.function) {
    case BuiltIn::kAbs:
      return Real(std::fabs(args.Real(0)));
    case BuiltIn::kAcos:
      return Real(std::acos(args.Real(0)));
    case BuiltIn::kAsin:
      return Real(std::asin(args.Real(0)));
    case BuiltIn::kAtan:
      return Real(std::atan(args.Real(0)));
    case BuiltIn::kCos:
      return Real(std::cos(args.Real(0)));
    case BuiltIn::kSin:
      return Real(std::sin(args.Real(0)));
    case BuiltIn::kTan:
      return Real(std::tan(args.Real(0)));
    case BuiltIn::kSqrt:
      return Real(std::sqrt(args.Real(0)));
    case BuiltIn::kLog10:
      return Real(std::log10(args.Real(0)));
    case BuiltIn::kLogE:
      return Real(std::log(args.Real(0)));
    case BuiltIn::kInt:
      return Integer(IntegerFromReal(args.Real(0)));
    case BuiltIn::kRound:
      return Round(args);
    case BuiltIn::kBand:
      return Bits(args.Low32(0) & args.Low32(1));
    case BuiltIn::kBor:
      return Bits(args.Low32(0) | args.Low32(1));
    case BuiltIn::kBxor:
      return Bits(args.Low32(0) ^ args.Low32(1));
    case BuiltIn::kBshift:
      return Shift(args);
    case BuiltIn::kRandom:
      return Random(args);
    case BuiltIn::kSub:
      // With no length the rest of the text is taken; an explicit negative length becomes 0, and
      // so gives an empty text.
      return ExpressionValue::Text(
          SubText(args.Text(0), args.Int(1), args.Has(2) ? std::max<int64_t>(args.Int(2), 0) : -1));
    case BuiltIn::kUpper:
      call.scratch = ToUpper(args.Text(0));
      return ExpressionValue::Text(call.scratch);
    case BuiltIn::kLower:
      call.scratch = ToLower(args.Text(0));
      return ExpressionValue::Text(call.scratch);
    case BuiltIn::kClip:
      return ExpressionValue::Text(ClipBlanks(args.Text(0)));
    case BuiltIn::kLeft:
    case BuiltIn::kRight:
    case BuiltIn::kCenter:
      return Justified(call, args);
    case BuiltIn::kAll:
      return Repeated(call, args);
    case BuiltIn::kChr:
      // Only the low 8 bits count, so CHR(321) is CHR(65).
      call.scratch.assign(1, static_cast<char>(args.Low32(0) & 0xFF));
      return ExpressionValue::Text(call.scratch);
    case BuiltIn::kVal: {
      // The first character's code, 0 to 255; an empty text gives 0.
      std::string_view text = args.Text(0);
      return Integer(text.empty() ? 0 : static_cast<uint8_t>(text[0]));
    }
    case BuiltIn::kLen:
      return Integer(static_cast<int64_t>(args.Text(0).size()));
    case BuiltIn::kInString: {
      // The step defaults to the length of sub, so only positions that far apart are tried from
      // the start. INSTRING('AB','XXAB') finds 3, but INSTRING('AB','XABX') finds nothing, as only
      // positions 1 and 3 are tried.
      std::string_view sub = args.Text(0);
      std::string_view text = args.Text(1);
      int64_t step = args.Int(2, static_cast<int64_t>(sub.size()));
      return Integer(FindInText(sub, text, step, args.Int(3, 1)));
    }
    case BuiltIn::kMatch: {
      // Trailing blanks are clipped from text and pattern; a nonzero third argument folds case
      // through UpperLetter.
      std::string_view text = ClipBlanks(args.Text(0));
      std::string_view pattern = ClipBlanks(args.Text(1));
      return Integer(WildcardMatch(text, pattern, args.Int(2, 0) != 0));
    }
    case BuiltIn::kNumeric:
      return Integer(IsNumericText(args.Text(0)));
    case BuiltIn::kFormat:
      return Format(call, args);
    case BuiltIn::kDeformat:
      return Deformat(call, args);
    case BuiltIn::kChoose:
      return Choose(call, args);
    case BuiltIn::kInList:
      return InList(call, args);
    case BuiltIn::kInRange: {
      // Inclusive at both ends and compared by CompareValues; a low bound above the high one
      // always gives 0.
      ExpressionValue value = args.Value(0);
      bool in =
          CompareValues(args.Value(1), value) <= 0 && CompareValues(value, args.Value(2)) <= 0;
      return Integer(in);
    }
    case BuiltIn::kToday:
      return Integer(Today(*call.platform));
    case BuiltIn::kClock: {
      // Hundredths of a second since midnight, plus one: midnight is 1 and 01:00:00 is 360001.
      platform::LocalTime now = call.platform->Now();
      return Integer(static_cast<int64_t>(now.hour) * 360000 + now.minute * 6000 +
                     now.second * 100 + now.millisecond / 10 + 1);
    }
    case BuiltIn::kDate:
      return Integer(DateFrom(args.Int(0), args.Int(1), args.Int(2)));
    case BuiltIn::kDay:
      return DatePart(args.Int(0), 0);
    case BuiltIn::kMonth:
      return DatePart(args.Int(0), 1);
    case BuiltIn::kYear:
      return DatePart(args.Int(0), 2);
    case BuiltIn::kAge:
      return Age(args, *call.platform, &call.scratch);
    case BuiltIn::kGetIni:
      return GetIni(call, args);
    // NULL and MEMORY always give 0 and SQL gives 1; the raw text the compiler kept for SQL is not
    // read here.
    case BuiltIn::kNull:
    case BuiltIn::kMemory:
      return Integer(0);
    case BuiltIn::kSql:
      return Integer(1);
    // kNone gives a zero of its row's class without posting.
    case BuiltIn::kNone:
      break;
  }
  return Zero(info.result);
}

}  // namespace vaultara::data
