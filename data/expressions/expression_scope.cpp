/*
 * Keeps the stacks of name scopes that expression compilation looks names up in, plus process-wide
 * wrappers over one shared stack. Bind cuts a name, upper-cases it into a key and stores the
 * symbol in the last scope. PrepareCompilation adds the operator words and built-ins once per
 * scope, without replacing program bindings. Find walks from the current scope downward and stops
 * at a scope that hides its outer ones. PopScope on the base scope posts an error and calls a
 * replaceable fatal handler.
 */
#include "data/expressions/expression_scope.h"

#include <cstdio>
#include <cstdlib>

#include "data/errors/error_texts.h"
#include "data/expressions/expression_errors.h"
#include "data/expressions/expression_functions.h"
#include "data/expressions/expression_lexer.h"
#include "data/text/character_tables.h"

namespace vaultara::data {
namespace {

constexpr const char* kMismatchedPop = "Mismatched POPSCOPE";

// Ends the process, so PopScope's own return after the handler call is reached only when an
// installed handler returns.
void DefaultFatal(int32_t code, const char* text) {
  std::fprintf(stderr, "Error %d: %s\n", static_cast<int>(code), text);
  std::exit(EXIT_FAILURE);
}

// A function-local static is set up on first use; SetScopeFatalHandler assigns through the
// returned reference.
ScopeFatalHandler& FatalHandler() {
  static ScopeFatalHandler handler = DefaultFatal;
  return handler;
}

// Upper-casing makes "total", "Total" and "TOTAL" the same map key.
std::string Key(std::string_view name) { return ToUpper(name); }

struct OperatorWord {
  const char* name;
  ExpressionOperator op;
};
constexpr OperatorWord kOperatorWords[] = {
    {"AND", ExpressionOperator::kAnd},
    {"OR", ExpressionOperator::kOr},
    {"XOR", ExpressionOperator::kXor},
    {"NOT", ExpressionOperator::kNot},
};

}  // namespace

std::string_view CutSymbolName(std::string_view name) {
  size_t i = 0;
  while (i < name.size() && IsNameCharacter(name[i])) ++i;
  // Example: "Amount$x" stops at '$' (index 6) and keeps it, giving "Amount$"; "A##" keeps only
  // one '#'.
  if (i < name.size() && (name[i] == '#' || name[i] == '$' || name[i] == '"')) ++i;
  // The cap applies after the suffix is kept, so a name of 120 name characters plus "$" is cut to
  // 99 characters and loses the "$".
  if (i > kMaxSymbolName) i = kMaxSymbolName;
  return name.substr(0, i);
}

// Starts with the base scope, so back() is valid; ClearScopes and PopScope never leave fewer than
// one.
ScopeStack::ScopeStack() : scopes_(1) {}

bool ScopeStack::Bind(std::string_view name, const ExpressionVariable& variable) {
  name = CutSymbolName(name);
  if (name.empty() || !variable.Readable()) return false;
  Symbol symbol;
  symbol.kind = SymbolKind::kVariable;
  symbol.name.assign(name);
  symbol.variable = variable;
  // operator[] replaces any symbol already under this key in the current scope, including a
  // built-in inserted by PrepareCompilation.
  scopes_.back().symbols[Key(name)] = std::move(symbol);
  return true;
}

void ScopeStack::BindRecord(const RecordDeclaration& declaration, char* record, const void* table) {
  for (const FieldDescriptor& field : declaration.fields) {
    Bind(field.label, ExpressionVariable::Field(field, record, table));
  }
}

void ScopeStack::PushScope(bool keep_outer) {
  scopes_.emplace_back();
  scopes_.back().outer_visible = keep_outer;
}

void ScopeStack::PopScope() {
  // Only the base scope is left, so there is nothing to restore.
  if (scopes_.size() <= 1) {
    PostExpressionError(err::kMismatchedScope, kMismatchedPop);
    FatalHandler()(err::kMismatchedScope, kMismatchedPop);
    return;
  }
  scopes_.pop_back();
}

void ScopeStack::ClearScopes() {
  scopes_.clear();
  // The new base scope has built_ins false, so the next PrepareCompilation inserts the built-in
  // names again.
  scopes_.emplace_back();
}

void ScopeStack::PrepareCompilation() {
  Scope& scope = scopes_.back();
  if (scope.built_ins) return;
  scope.built_ins = true;
  for (const OperatorWord& word : kOperatorWords) {
    Symbol symbol;
    symbol.kind = SymbolKind::kOperatorWord;
    symbol.name = word.name;
    symbol.op = word.op;
    // try_emplace leaves a name the program already bound in this scope as it is.
    scope.symbols.try_emplace(word.name, std::move(symbol));
  }
  for (const BuiltInInfo& info : BuiltIns()) {
    Symbol symbol;
    symbol.kind = SymbolKind::kFunction;
    symbol.name = info.name;
    symbol.function = info.id;
    scope.symbols.try_emplace(info.name, std::move(symbol));
  }
}

const Symbol* ScopeStack::Find(std::string_view name) const {
  // The name is cut to kMaxSymbolName before upper-casing, matching the length limit applied to
  // keys that Bind stored.
  std::string key = Key(name.substr(0, kMaxSymbolName));
  // Counts down from the current scope; the post-decrement in the condition visits size-1 down to
  // 0 without wrapping the unsigned index.
  for (size_t i = scopes_.size(); i-- > 0;) {
    const Scope& scope = scopes_[i];
    auto it = scope.symbols.find(key);
    if (it != scope.symbols.end()) return &it->second;
    // A scope pushed with keep_outer false ends the search, so names saved below it are not found.
    if (!scope.outer_visible) break;
  }
  return nullptr;
}

ScopeStack& TheScopeStack() {
  static ScopeStack stack;
  return stack;
}

bool Bind(std::string_view name, const ExpressionVariable& variable) {
  return TheScopeStack().Bind(name, variable);
}
void PushScope(bool keep_outer) { TheScopeStack().PushScope(keep_outer); }
void PopScope() { TheScopeStack().PopScope(); }
void ClearScopes() { TheScopeStack().ClearScopes(); }

ScopeFatalHandler SetScopeFatalHandler(ScopeFatalHandler handler) {
  ScopeFatalHandler previous = FatalHandler();
  // Replacing nullptr with DefaultFatal keeps the handler non-null when PopScope calls it.
  FatalHandler() = handler == nullptr ? DefaultFatal : handler;
  return previous;
}

}  // namespace vaultara::data
