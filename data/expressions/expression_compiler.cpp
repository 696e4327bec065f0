/*
 * Parses expression text into a tree of ExpressionNode by recursive descent, one Parser method per
 * precedence level from ParseOr down to ParsePrimary. Each level takes its operands from the next
 * tighter level and folds its own operators to the left with MakeBinary. Operator, slice,
 * subscript and most call nodes pass through Checked, which records their height and turns an
 * over-tall tree into null, while ParseNested caps bracket and argument depth. A null travels
 * straight up and ends the parse, and Parse then posts 800 unless ParseName has already posted
 * 801. The two compile functions differ only in how they treat tokens left over after the
 * expression.
 */
#include "data/expressions/expression_compiler.h"

#include <optional>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/expressions/expression_errors.h"
#include "data/expressions/expression_functions.h"
#include "data/expressions/expression_lexer.h"

namespace vaultara::data {
namespace {

using NodePtr = std::unique_ptr<ExpressionNode>;

// Limits that keep the parser's and the evaluator's recursion well inside
// the stack whatever the text: nested parentheses and arguments, and the
// height of the tree (a long chain "1+1+...+1" is as deep as it is long).
constexpr int kMaxNesting = 100;
constexpr uint32_t kMaxHeight = 400;

// One more than the tallest child's stored height, so children must already carry their own
// height. Null children, which are omitted call arguments, count as zero.
uint32_t HeightOf(const ExpressionNode& node) {
  uint32_t height = 0;
  for (const NodePtr& child : node.children) {
    if (child && child->height > height) height = child->height;
  }
  return height + 1;
}

// Recursive descent over the grammar in expression_compiler.h; each level is
// one method. A method returns null on failure and the parse stops there.
class Parser {
 public:
  // The lexer starts at position within text. Scopes and platform are held by reference, and the
  // platform's address is copied into every call node, so both must outlive the parser.
  Parser(std::string_view text, size_t position, ScopeStack& scopes, platform::Platform& platform)
      : lexer_(text, position), scopes_(scopes), platform_(platform) {}

  // Fail posts only when nothing has been posted yet, so an 801 from ParseName is not replaced by
  // 800 here.
  NodePtr Parse() {
    NodePtr root = ParseOr();
    if (!root) Fail();
    return root;
  }
  // Public so the compile functions can see where the parse stopped: its start for CompilePrefix,
  // and kEnd for CompileExpression.
  const Token& Current() const { return lexer_.Current(); }
  // posted_ keeps a parser to a single error, whichever comes first.
  void Fail() {
    if (!posted_) PostError(err::kInvalidExpression);
    posted_ = true;
  }

 private:
  // The operator word a name token stands for, if any.
  ExpressionOperator WordOf(const Token& token) const {
    // Whether a name such as AND acts as an operator is decided by the symbol the scope stack
    // binds to it, not by the parser. An unbound name or any other token kind is no operator.
    if (token.kind != TokenKind::kName) return ExpressionOperator::kNone;
    const Symbol* symbol = scopes_.Find(token.text);
    if (symbol == nullptr || symbol->kind != SymbolKind::kOperatorWord) {
      return ExpressionOperator::kNone;
    }
    return symbol->op;
  }

  // Sets only kind, class and operator; children, values and height are left for the caller.
  static NodePtr Make(NodeKind kind, ValueClass value_class, ExpressionOperator op) {
    auto node = std::make_unique<ExpressionNode>();
    node->kind = kind;
    node->value_class = value_class;
    node->op = op;
    return node;
  }

  // Null when the combined height is too great. Callers assign that to left, which ends their loop
  // on left and hands the null upward.
  static NodePtr MakeBinary(ExpressionOperator op, ValueClass value_class, NodePtr left,
                            NodePtr right) {
    NodePtr node = Make(NodeKind::kBinary, value_class, op);
    node->children.push_back(std::move(left));
    node->children.push_back(std::move(right));
    return Checked(std::move(node));
  }

  // The node with its height set; null when the tree grows too high.
  static NodePtr Checked(NodePtr node) {
    node->height = HeightOf(*node);
    if (node->height > kMaxHeight) return nullptr;
    return node;
  }

  // An expression nested in parentheses, brackets or arguments.
  NodePtr ParseNested() {
    // The counter is left raised on the early return; the null ends the whole parse, so it is
    // never read again.
    if (++nesting_ > kMaxNesting) return nullptr;
    NodePtr node = ParseOr();
    --nesting_;
    return node;
  }

  // OR and XOR share the lowest level and group to the left: "a OR b XOR c" is (a OR b) XOR c. The
  // result is classed as an integer truth value.
  NodePtr ParseOr() {
    NodePtr left = ParseAnd();
    while (left) {
      ExpressionOperator op = WordOf(Current());
      if (op != ExpressionOperator::kOr && op != ExpressionOperator::kXor) break;
      lexer_.Advance();
      NodePtr right = ParseAnd();
      if (!right) return nullptr;
      left = MakeBinary(op, ValueClass::kInteger, std::move(left), std::move(right));
    }
    return left;
  }

  // AND binds tighter than OR: "a OR b AND c" is a OR (b AND c).
  NodePtr ParseAnd() {
    NodePtr left = ParseNot();
    while (left && WordOf(Current()) == ExpressionOperator::kAnd) {
      lexer_.Advance();
      NodePtr right = ParseNot();
      if (!right) return nullptr;
      left = MakeBinary(ExpressionOperator::kAnd, ValueClass::kInteger, std::move(left),
                        std::move(right));
    }
    return left;
  }

  // Sees both spellings of NOT: the "~" token and a name bound as the NOT operator word.
  bool AtNot() const {
    return Current().kind == TokenKind::kTilde || WordOf(Current()) == ExpressionOperator::kNot;
  }

  // A run of prefixes is reduced to its parity, so NOT NOT x yields x itself with no node, and
  // three NOTs yield one kNot node. Because this level sits above comparison, "NOT a = b" negates
  // the whole comparison.
  NodePtr ParseNot() {
    bool negate = false;
    while (AtNot()) {
      negate = !negate;
      lexer_.Advance();
    }
    NodePtr operand = ParseComparison();
    if (!operand || !negate) return operand;
    NodePtr node = Make(NodeKind::kUnary, ValueClass::kInteger, ExpressionOperator::kNot);
    node->children.push_back(std::move(operand));
    return Checked(std::move(node));
  }

  // Only =, < and > are single tokens; <>, <= and >= are assembled from two of them by
  // TakeComparison.
  static bool IsComparisonToken(TokenKind kind) {
    return kind == TokenKind::kEqual || kind == TokenKind::kLess || kind == TokenKind::kGreater;
  }

  // The logical complement of each comparison. The default stands for kLessEqual, the only one of
  // the six not listed.
  static ExpressionOperator Negated(ExpressionOperator op) {
    switch (op) {
      case ExpressionOperator::kEqual:
        return ExpressionOperator::kNotEqual;
      case ExpressionOperator::kNotEqual:
        return ExpressionOperator::kEqual;
      case ExpressionOperator::kLess:
        return ExpressionOperator::kGreaterEqual;
      case ExpressionOperator::kGreaterEqual:
        return ExpressionOperator::kLess;
      case ExpressionOperator::kGreater:
        return ExpressionOperator::kLessEqual;
      default:
        return ExpressionOperator::kGreater;  // of <=
    }
  }

  // The comparison operator at the current token, consumed; kNone (nothing
  // consumed) when there is none.
  ExpressionOperator TakeComparison() {
    // A NOT or "~" is consumed only when lexer_.Next() shows a comparison token after it.
    // Otherwise nothing is taken, and in "a NOT b" the NOT is left for the levels above, where it
    // ends the expression. Example: "a ~< b" sets negate, reads kLess with no pair, and Negated
    // turns it into kGreaterEqual.
    bool negate = false;
    if (AtNot()) {
      if (!IsComparisonToken(lexer_.Next().kind)) return ExpressionOperator::kNone;
      negate = true;
      lexer_.Advance();
    }
    TokenKind first = Current().kind;
    if (!IsComparisonToken(first)) return ExpressionOperator::kNone;
    lexer_.Advance();
    TokenKind second = Current().kind;
    ExpressionOperator op = ExpressionOperator::kNone;
    bool pair = true;
    // In each branch the comma expression clears pair when the second token is not part of the
    // operator, so that token stays unconsumed and starts the right operand. In "a < 5" the 5 is
    // kept; in "a = < 5" both "=" and "<" are taken as kLessEqual.
    if (first == TokenKind::kLess) {
      op = second == TokenKind::kGreater ? ExpressionOperator::kNotEqual
           : second == TokenKind::kEqual ? ExpressionOperator::kLessEqual
                                         : (pair = false, ExpressionOperator::kLess);
    } else if (first == TokenKind::kGreater) {
      op = second == TokenKind::kEqual ? ExpressionOperator::kGreaterEqual
                                       : (pair = false, ExpressionOperator::kGreater);
    } else {
      op = second == TokenKind::kLess      ? ExpressionOperator::kLessEqual
           : second == TokenKind::kGreater ? ExpressionOperator::kGreaterEqual
                                           : (pair = false, ExpressionOperator::kEqual);
    }
    if (pair) lexer_.Advance();
    return negate ? Negated(op) : op;
  }

  // Comparisons chain to the left, so "a < b < c" compares the 0 or 1 of a < b with c.
  NodePtr ParseComparison() {
    NodePtr left = ParseConcatenation();
    while (left) {
      ExpressionOperator op = TakeComparison();
      if (op == ExpressionOperator::kNone) break;
      NodePtr right = ParseConcatenation();
      if (!right) return nullptr;
      left = MakeBinary(op, ValueClass::kInteger, std::move(left), std::move(right));
    }
    return left;
  }

  // & binds looser than + and -, so "a & b + c" joins a with the sum b + c. The node is classed as
  // a string.
  NodePtr ParseConcatenation() {
    NodePtr left = ParseAdditive();
    while (left && Current().kind == TokenKind::kAmpersand) {
      lexer_.Advance();
      NodePtr right = ParseAdditive();
      if (!right) return nullptr;
      left = MakeBinary(ExpressionOperator::kConcatenate, ValueClass::kString, std::move(left),
                        std::move(right));
    }
    return left;
  }

  // Sums and differences are classed as real whatever their operands' classes.
  NodePtr ParseAdditive() {
    NodePtr left = ParseMultiplicative();
    while (left) {
      TokenKind kind = Current().kind;
      if (kind != TokenKind::kPlus && kind != TokenKind::kMinus) break;
      lexer_.Advance();
      NodePtr right = ParseMultiplicative();
      if (!right) return nullptr;
      ExpressionOperator op =
          kind == TokenKind::kPlus ? ExpressionOperator::kAdd : ExpressionOperator::kSubtract;
      left = MakeBinary(op, ValueClass::kReal, std::move(left), std::move(right));
    }
    return left;
  }

  // The switch returns left as soon as the current token is no multiplicative operator, so the
  // loop itself only ends on a null.
  NodePtr ParseMultiplicative() {
    NodePtr left = ParsePower();
    while (left) {
      ExpressionOperator op;
      switch (Current().kind) {
        case TokenKind::kMultiply:
          op = ExpressionOperator::kMultiply;
          break;
        case TokenKind::kDivide:
          op = ExpressionOperator::kDivide;
          break;
        case TokenKind::kModulus:
          op = ExpressionOperator::kModulus;
          break;
        default:
          return left;
      }
      lexer_.Advance();
      NodePtr right = ParsePower();
      if (!right) return nullptr;
      left = MakeBinary(op, ValueClass::kReal, std::move(left), std::move(right));
    }
    return left;
  }

  // ^ groups to the left and its operands come from ParseSign. So "2^3^2" is (2^3)^2 = 64, "-2^2"
  // is (-2)^2 = 4, and "2^-1" parses.
  NodePtr ParsePower() {
    NodePtr left = ParseSign();
    while (left && Current().kind == TokenKind::kPower) {
      lexer_.Advance();
      NodePtr right = ParseSign();
      if (!right) return nullptr;
      left = MakeBinary(ExpressionOperator::kPower, ValueClass::kReal, std::move(left),
                        std::move(right));
    }
    return left;
  }

  // Only the parity of the minus signs counts, and pluses are dropped: "--x" is x with no node,
  // "+-x" one kNegate node. Prefixes are looped, not recursed, so a long run costs no stack.
  NodePtr ParseSign() {
    bool negate = false;
    while (Current().kind == TokenKind::kPlus || Current().kind == TokenKind::kMinus) {
      if (Current().kind == TokenKind::kMinus) negate = !negate;
      lexer_.Advance();
    }
    NodePtr operand = ParsePrimary();
    if (!operand || !negate) return operand;
    NodePtr node = Make(NodeKind::kUnary, ValueClass::kReal, ExpressionOperator::kNegate);
    node->children.push_back(std::move(operand));
    return Checked(std::move(node));
  }

  // Consumes the token only when it is of the given kind.
  bool Expect(TokenKind kind) {
    if (Current().kind != kind) return false;
    lexer_.Advance();
    return true;
  }

  // token refers to the lexer's current token, so each case copies what it needs before calling
  // Advance. Parentheses add no node of their own. Any token that cannot start an operand, such as
  // ")" or the end, fails with null.
  NodePtr ParsePrimary() {
    const Token& token = Current();
    switch (token.kind) {
      case TokenKind::kLeftParen: {
        lexer_.Advance();
        NodePtr inner = ParseNested();
        if (!inner || !Expect(TokenKind::kRightParen)) return nullptr;
        return inner;
      }
      case TokenKind::kInteger: {
        NodePtr node = Make(NodeKind::kConstant, ValueClass::kInteger, ExpressionOperator::kNone);
        node->integer = token.integer;
        lexer_.Advance();
        return node;
      }
      case TokenKind::kReal: {
        NodePtr node = Make(NodeKind::kConstant, ValueClass::kReal, ExpressionOperator::kNone);
        node->real = token.real;
        lexer_.Advance();
        return node;
      }
      case TokenKind::kString:
      case TokenKind::kPicture: {
        ValueClass value_class =
            token.kind == TokenKind::kString ? ValueClass::kString : ValueClass::kPicture;
        NodePtr node = Make(NodeKind::kConstant, value_class, ExpressionOperator::kNone);
        node->text = token.text;
        lexer_.Advance();
        return node;
      }
      case TokenKind::kName:
        return ParseName();
      default:
        return nullptr;
    }
  }

  // The name is copied before Advance moves the lexer. An unbound name posts 801 and marks posted_
  // so Parse keeps that error; an operator word where an operand belongs fails quietly and becomes
  // 800. A variable node copies the symbol's name and variable description, and "[" is looked for
  // only right after a variable.
  NodePtr ParseName() {
    std::string name = Current().text;
    const Symbol* symbol = scopes_.Find(name);
    if (symbol == nullptr) {
      PostNoBind(name);
      posted_ = true;
      return nullptr;
    }
    if (symbol->kind == SymbolKind::kOperatorWord) return nullptr;
    lexer_.Advance();
    if (symbol->kind == SymbolKind::kFunction) return ParseCall(symbol->function);
    NodePtr node = Make(NodeKind::kVariable, symbol->variable.Class(), ExpressionOperator::kNone);
    node->name = symbol->name;
    node->variable = symbol->variable;
    if (Current().kind != TokenKind::kLeftBracket) return node;
    lexer_.Advance();
    return ParseSubscripts(std::move(node));
  }

  // After "[": subscripts of an array, or a slice of a text.
  NodePtr ParseSubscripts(NodePtr variable) {
    // The first expression decides the form: a ":" after it makes a slice, otherwise a comma list
    // follows. A non-array variable with one item becomes a one-character slice. Otherwise the
    // count must equal the dimensions exactly, so a 3 by 4 array takes [i,j], while [i] fails, as
    // do two items on a non-array. Subscripts become the variable node's own children.
    std::vector<NodePtr> items;
    NodePtr first = ParseNested();
    if (!first) return nullptr;
    if (Current().kind == TokenKind::kColon) {
      lexer_.Advance();
      NodePtr end = ParseNested();
      if (!end || !Expect(TokenKind::kRightBracket)) return nullptr;
      return MakeSlice(std::move(variable), std::move(first), std::move(end));
    }
    items.push_back(std::move(first));
    while (Current().kind == TokenKind::kComma) {
      lexer_.Advance();
      NodePtr item = ParseNested();
      if (!item) return nullptr;
      items.push_back(std::move(item));
    }
    if (!Expect(TokenKind::kRightBracket)) return nullptr;
    const std::vector<uint32_t>& dimensions = variable->variable.dimensions;
    if (dimensions.empty() && items.size() == 1) {
      // One character of a text: a slice from the position to itself.
      return MakeSlice(std::move(variable), std::move(items[0]), nullptr);
    }
    if (items.size() != dimensions.size()) return nullptr;
    variable->children = std::move(items);
    return Checked(std::move(variable));
  }

  // Children are the text, the start and, when given, the end; with only two children the
  // evaluator takes the end to be the start.
  static NodePtr MakeSlice(NodePtr text, NodePtr start, NodePtr end) {
    NodePtr node = Make(NodeKind::kSlice, ValueClass::kString, ExpressionOperator::kNone);
    node->children.push_back(std::move(text));
    node->children.push_back(std::move(start));
    if (end) node->children.push_back(std::move(end));
    return Checked(std::move(node));
  }

  // Children are sized to max_args up front so each argument keeps its position, and an omitted
  // one stays null. "f(,x)" leaves child 0 empty and "f(a,)" the last; CallBuiltIn checks both
  // later against required_args. More arguments than max_args fail: ABS(1,2) reaches the loop
  // again with count 1 and returns null. SQL takes raw text up to ")" through TakeRaw.
  NodePtr ParseCall(BuiltIn function) {
    const BuiltInInfo& info = InfoOf(function);
    if (!Expect(TokenKind::kLeftParen)) return nullptr;
    NodePtr node = Make(NodeKind::kCall, info.result, ExpressionOperator::kNone);
    node->function = function;
    node->platform = &platform_;
    node->children.resize(info.max_args);
    if (function == BuiltIn::kSql) {
      if (!lexer_.TakeRaw(&node->text) || !Expect(TokenKind::kRightParen)) return nullptr;
      return node;
    }
    if (Expect(TokenKind::kRightParen)) return node;
    size_t count = 0;
    while (true) {
      if (count >= info.max_args) return nullptr;
      if (Current().kind != TokenKind::kComma && Current().kind != TokenKind::kRightParen) {
        NodePtr argument = ParseNested();
        if (!argument) return nullptr;
        node->children[count] = std::move(argument);
      }
      ++count;
      if (Expect(TokenKind::kRightParen)) return Checked(std::move(node));
      if (!Expect(TokenKind::kComma)) return nullptr;
    }
  }

  ExpressionLexer lexer_;
  ScopeStack& scopes_;
  platform::Platform& platform_;
  // Set once an error has been posted, by Fail or by ParseName for an unbound name.
  bool posted_ = false;
  // Depth of ParseNested calls now open, checked against kMaxNesting.
  int nesting_ = 0;
};

}  // namespace

// Trailing tokens are not an error here: the parse stops at the first token no level accepts. For
// "a+b c" the tree is a+b and *position moves to the start of c.
std::unique_ptr<Expression> CompilePrefix(std::string_view text, size_t* position,
                                          ScopeStack& scopes, platform::Platform& platform) {
  scopes.PrepareCompilation();
  Parser parser(text, *position, scopes, platform);
  NodePtr root = parser.Parse();
  if (!root) return nullptr;
  *position = parser.Current().start;
  return std::make_unique<Expression>(std::move(root));
}

std::unique_ptr<Expression> CompileExpression(std::string_view text, ScopeStack& scopes,
                                              platform::Platform& platform) {
  scopes.PrepareCompilation();
  Parser parser(text, 0, scopes, platform);
  NodePtr root = parser.Parse();
  if (!root) return nullptr;
  // Leftover tokens in a whole-text compile post 800 through Fail, and the finished tree is
  // discarded; for "a+b c" this happens at c.
  if (parser.Current().kind != TokenKind::kEnd) {
    parser.Fail();
    return nullptr;
  }
  return std::make_unique<Expression>(std::move(root));
}

}  // namespace vaultara::data
