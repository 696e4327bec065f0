#include "shell/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vaultara::app {

namespace {

// The reason nlohmann gives for a parse error, in the shell's words and
// without the text it had read (which may be a secret): the lexer's own
// message when a token was malformed, else what was expected.
std::string ParseErrorReason(const Json::exception& ex, const std::string& last_token) {
  if (ex.id == 406) return "a number is out of range (beyond what a double holds)";
  std::string what = ex.what();
  const size_t colon = what.find(": ");
  if (colon != std::string::npos) what.erase(0, colon + 2);
  const std::string read = "; last read: '" + last_token + "'";
  if (const size_t at = what.find(read); at != std::string::npos) {
    // "syntax error while parsing value - invalid literal; last read: 'no'"
    what.erase(at, read.size());
    const size_t dash = what.find(" - ");
    if (dash != std::string::npos && what.compare(0, 13, "syntax error ") == 0) {
      what.erase(0, dash + 3);
    }
    return what;
  }
  // "syntax error while parsing object key - unexpected ','; expected string literal"
  static constexpr std::pair<const char*, const char*> kExpected[] = {
      {"; expected string literal", "expected a member name"},
      {"; expected end of input", "unexpected text after the value"},
      {"; expected '}'", "expected ',' or '}'"},
      {"; expected ']'", "expected ',' or ']'"},
      {"; expected ':'", "expected ':'"},
  };
  for (const auto& [suffix, reason] : kExpected) {
    const std::string_view tail(suffix);
    if (what.size() >= tail.size() &&
        what.compare(what.size() - tail.size(), tail.size(), tail) == 0) {
      return reason;
    }
  }
  if (const size_t at = what.find(" - unexpected "); at != std::string::npos) {
    return what.substr(at + 3, what.find(';', at) - at - 3);
  }
  // A form not met before: whatever it quotes goes.
  return what.substr(0, what.find("; last read"));
}

// Where the reader stood after position characters of text: "column 7", or
// "line 2, column 7" when the text has several lines.
std::string PlaceIn(std::string_view text, size_t position) {
  const std::string_view read = text.substr(0, std::min(position, text.size()));
  const size_t newline = read.rfind('\n');
  const size_t column = newline == std::string_view::npos ? position : position - newline - 1;
  if (text.find('\n') == std::string_view::npos) return "column " + std::to_string(column);
  const auto line = std::count(read.begin(), read.end(), '\n') + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Whether a number's text has a non-zero digit before its exponent.
bool NonZeroDigits(std::string_view number) {
  for (const char c : number) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

// Builds the value from nlohmann's events, appending members in the order
// read, and keeps the limits of json.h.
class Builder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit Builder(std::string_view text) : text_(text) {}

  bool null() { return Put(Json()) != nullptr; }
  bool boolean(bool value) { return Put(Json(value)) != nullptr; }
  bool number_integer(number_integer_t value) { return Put(Json(value)) != nullptr; }
  bool number_unsigned(number_unsigned_t value) { return Put(Json(value)) != nullptr; }
  bool number_float(number_float_t value, const string_t& text) {
    // strtod gives zero for a number too small for a double: as unfaithful
    // as the infinity nlohmann refuses for one too large.
    if (value == 0 && NonZeroDigits(text)) {
      return Fail("a number is out of range (beyond what a double holds)");
    }
    return Put(Json(value)) != nullptr;
  }
  bool string(string_t& value) { return Put(Json(std::move(value))) != nullptr; }
  bool binary(binary_t&) { return Fail("binary values are not JSON"); }
  bool start_object(size_t) { return Open(Json::object()); }
  bool key(string_t& name) {
    key_ = std::move(name);
    return true;
  }
  bool end_object() {
    const Json::object_t& members = open_.back()->get_ref<const Json::object_t&>();
    std::vector<const std::string*> names;
    names.reserve(members.size());
    for (const auto& member : members) names.push_back(&member.first);
    std::sort(names.begin(), names.end(), [](auto a, auto b) { return *a < *b; });
    const auto twice =
        std::adjacent_find(names.begin(), names.end(), [](auto a, auto b) { return *a == *b; });
    if (twice != names.end()) return Fail("member \"" + **twice + "\" is given twice");
    open_.pop_back();
    return true;
  }
  bool start_array(size_t) { return Open(Json::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(size_t position, const std::string& last_token, const Json::exception& ex) {
    return Fail(ParseErrorReason(ex, last_token) + " at " + PlaceIn(text_, position));
  }

  Json& root() { return root_; }
  const std::string& error() const { return error_; }

 private:
  bool Fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
  }

  // Adds value to the innermost open list or object (or makes it the root)
  // and returns where it now is; nullptr past the limit of values.
  Json* Put(Json value) {
    if (++values_ > kMaxJsonValues) {
      Fail("more than " + std::to_string(kMaxJsonValues) + " values");
      return nullptr;
    }
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      auto& items = parent.get_ref<Json::array_t&>();
      items.push_back(std::move(value));
      return &items.back();
    }
    AddMember(parent, std::move(key_), std::move(value));
    return &parent.get_ref<Json::object_t&>().back().second;
  }

  // Opens a list or object. The innermost is the only one that grows, so
  // the pointers to those around it stay valid.
  bool Open(Json container) {
    if (open_.size() >= kMaxJsonDepth) {
      return Fail("lists and objects nested deeper than " + std::to_string(kMaxJsonDepth));
    }
    Json* at = Put(std::move(container));
    if (at == nullptr) return false;
    open_.push_back(at);
    return true;
  }

  std::string_view text_;
  Json root_;
  std::vector<Json*> open_;
  std::string key_;
  size_t values_ = 0;
  std::string error_;
};

void AppendReal(double value, std::string* out) {
  if (!std::isfinite(value)) {
    *out += "null";
    return;
  }
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out->append(buffer, result.ptr);
}

void Write(const Json& value, std::string* out) {
  switch (value.type()) {
    case Json::value_t::number_float:
      AppendReal(value.get<double>(), out);
      break;
    case Json::value_t::array: {
      *out += '[';
      bool first = true;
      for (const Json& item : value) {
        if (!first) *out += ", ";
        first = false;
        Write(item, out);
      }
      *out += ']';
      break;
    }
    case Json::value_t::object: {
      *out += '{';
      bool first = true;
      for (const auto& [name, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) *out += ", ";
        first = false;
        *out += Json(name).dump();
        *out += ": ";
        Write(member, out);
      }
      *out += '}';
      break;
    }
    default:
      // Null, true and false, integers and texts as nlohmann writes them.
      *out += value.dump();
      break;
  }
}

}  // namespace

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
  Builder builder(text);
  if (!Json::sax_parse(text, &builder)) {
    if (error != nullptr) *error = builder.error();
    return std::nullopt;
  }
  return std::move(builder.root());
}

std::string WriteJson(const Json& value) {
  std::string out;
  Write(value, &out);
  return out;
}

void AddMember(Json& object, std::string name, Json value) {
  if (!object.is_object()) object = Json::object();
  object.get_ref<Json::object_t&>().emplace_back(std::move(name), std::move(value));
}

const Json* FindMember(const Json& json, std::string_view name) {
  if (!json.is_object()) return nullptr;
  for (const auto& member : json.get_ref<const Json::object_t&>()) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

std::optional<int64_t> JsonInteger(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<int64_t>();
  if (value.is_number_unsigned()) {
    const uint64_t n = value.get<uint64_t>();
    if (n <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(n);
    }
    return std::nullopt;
  }
  if (!value.is_number_float()) return std::nullopt;
  // 1e3 or 5.0 are integers too, when exact.
  const double real = value.get<double>();
  if (std::isfinite(real) && std::trunc(real) == real && std::fabs(real) < 9.0e15) {
    return static_cast<int64_t>(real);
  }
  return std::nullopt;
}

}  // namespace vaultara::app
