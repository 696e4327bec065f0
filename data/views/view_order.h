#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/expressions/expression.h"
#include "data/expressions/expression_scope.h"

namespace vaultara::data {

// One item of a view's order: an expression, its direction, and where the
// item (its sign included) lies inside the order text.
struct OrderItem {
  std::unique_ptr<Expression> expression;
  bool descending = false;
  size_t start = 0;
  size_t length = 0;
};

// The result of parsing an order text.
struct ParsedOrder {
  std::vector<OrderItem> items;
  // False when an item's expression did not compile; the compiler has posted
  // its error, and items holds the items before it.
  bool ok = true;
};

// Parses an order text: items separated by commas, each optional blanks or
// tabs, an optional sign ("+" ascending, "-" descending, ascending by
// default), an expression and optional blanks. Parsing ends at the end of the
// text, or after an item that is not followed by a comma.
ParsedOrder ParseOrder(std::string_view text, ScopeStack& scopes = TheScopeStack());

}  // namespace vaultara::data
