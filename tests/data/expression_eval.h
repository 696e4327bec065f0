#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/expressions/expression_compiler.h"
#include "data/expressions/expression_scope.h"

namespace vaultara::data::testing {

// The text of an expression's value, or nullopt when it does not compile.
inline std::optional<std::string> EvalText(
    std::string_view text, ScopeStack& scopes,
    platform::Platform& platform = platform::RealPlatform()) {
  std::unique_ptr<Expression> e = CompileExpression(text, scopes, platform);
  if (!e) return std::nullopt;
  return std::string(e->Text());
}

}  // namespace vaultara::data::testing
