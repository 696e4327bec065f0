/*
 * Turns the raw value of an environment line into items in two passes. Decode resolves "<n>" and
 * "<<" escapes into characters marked as coded. ParseEnvironmentValue then either hands the
 * decoded characters to QuotedItems or splits them at commas. Only uncoded characters can act as
 * quotes, blanks or separators.
 */
#include "data/text/environment_value.h"

#include "data/text/character_tables.h"

namespace vaultara::data {
namespace {

// One character of a decoded value; `coded` when it was written as "<n>" or
// "<<" and so never acts as a separator or quote.
struct ValueChar {
  char c;
  bool coded;
};

// Each "<digits" run becomes one coded character, and the byte after the digits is consumed
// whatever it is. So "<65>x" gives coded "A" then "x", while "<65" at the very end gives "A" with
// nothing dropped.
std::optional<std::vector<ValueChar>> Decode(std::string_view raw) {
  std::vector<ValueChar> out;
  size_t i = 0;
  while (i < raw.size()) {
    char c = raw[i];
    if (c == '<' && i + 1 < raw.size() && raw[i + 1] == '<') {
      out.push_back({'<', true});
      i += 2;
    } else if (c == '<' && i + 1 < raw.size() && IsAsciiDigit(raw[i + 1])) {
      int code = 0;
      for (++i; i < raw.size() && IsAsciiDigit(raw[i]); ++i) {
        code = code * 10 + (raw[i] - '0');
        if (code > 255) return std::nullopt;
      }
      out.push_back({static_cast<char>(code), true});
      if (i < raw.size()) ++i;  // the character that ends the digits
    } else {
      out.push_back({c, false});
      ++i;
    }
    // The limit counts decoded characters, not raw bytes: "<65>" counts as one.
    if (out.size() > kMaxEnvironmentValue) return std::nullopt;
  }
  return out;
}

bool Is(const ValueChar& v, char c) { return !v.coded && v.c == c; }
bool IsBlank(const ValueChar& v) { return Is(v, ' ') || Is(v, '\t'); }

std::optional<std::vector<std::string>> QuotedItems(const std::vector<ValueChar>& value, size_t i) {
  std::vector<std::string> items;
  for (;;) {
    while (i < value.size() && (IsBlank(value[i]) || Is(value[i], ','))) ++i;
    if (i == value.size()) return items;
    // Any plain character between items other than a blank, a comma or a quote makes the whole
    // value malformed, e.g. the x in "a" x "b".
    if (!Is(value[i], '"')) return std::nullopt;
    std::string item;
    for (++i;; ++i) {
      if (i == value.size()) return std::nullopt;
      if (Is(value[i], '"')) {
        if (i + 1 < value.size() && Is(value[i + 1], '"')) {
          item.push_back('"');
          ++i;
          continue;
        }
        ++i;
        break;
      }
      item.push_back(value[i].c);
    }
    items.push_back(std::move(item));
  }
}

}  // namespace

std::optional<std::vector<std::string>> ParseEnvironmentValue(std::string_view raw,
                                                              ValueShape shape) {
  std::optional<std::vector<ValueChar>> value = Decode(raw);
  if (!value) return std::nullopt;
  size_t first = 0;
  while (first < value->size() && IsBlank((*value)[first])) ++first;
  if (first < value->size() && Is((*value)[first], '"')) return QuotedItems(*value, first);

  // Starting with one empty item means an empty value yields a single empty item rather than none.
  // An unquoted value keeps its leading blanks.
  std::vector<std::string> items(1);
  for (const ValueChar& v : *value) {
    // Only plain commas split. Under kList, "a,<44>b" gives "a" and ",b"; under kText every comma
    // stays in the one item.
    if (shape == ValueShape::kList && Is(v, ',')) {
      items.emplace_back();
    } else {
      items.back().push_back(v.c);
    }
  }
  return items;
}

}  // namespace vaultara::data
