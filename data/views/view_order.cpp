#include "data/views/view_order.h"

#include "data/expressions/expression_compiler.h"

namespace vaultara::data {

namespace {

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

}  // namespace

ParsedOrder ParseOrder(std::string_view text, ScopeStack& scopes) {
  ParsedOrder parsed;
  size_t at = SkipBlanks(text, 0);
  while (at < text.size()) {
    OrderItem item;
    item.start = at;
    if (text[at] == '+' || text[at] == '-') {
      item.descending = text[at] == '-';
      at = SkipBlanks(text, at + 1);
    }
    size_t end = at;
    item.expression = CompilePrefix(text, &end, scopes);
    if (item.expression == nullptr) {
      parsed.ok = false;
      break;
    }
    // The compiler stops at the first token it did not use; the item ends
    // with the last character before that, blanks left out.
    size_t last = end;
    while (last > at && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    item.length = last - item.start;
    parsed.items.push_back(std::move(item));
    at = SkipBlanks(text, end);
    if (at >= text.size() || text[at] != ',') break;
    at = SkipBlanks(text, at + 1);
  }
  return parsed;
}

}  // namespace vaultara::data
