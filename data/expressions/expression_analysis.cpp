/*
 * Analyses a compiled expression tree against the join levels of the tables it reads. DependsOn
 * finds the deepest level the tree needs. PartialTruth uses it to evaluate only the parts whose
 * tables have already been read, and combines AND, OR and NOT in three-valued logic.
 */
#include "data/expressions/expression_analysis.h"

#include <algorithm>

#include "data/expressions/expression_evaluator.h"

namespace vaultara::data {

int DependsOn(const ExpressionNode& node, const LevelResolver& level_of) {
  int level = 0;
  if (node.kind == NodeKind::kVariable && node.variable.table != nullptr) {
    level = level_of(node.variable.table);
  }
  for (const auto& child : node.children) {
    // Null children are skipped and the result is the maximum, so a tree naming fields at levels 0
    // and 2 depends on level 2.
    if (child) level = std::max(level, DependsOn(*child, level_of));
  }
  return level;
}

int DependsOn(const Expression& expression, const LevelResolver& level_of) {
  return DependsOn(expression.Root(), level_of);
}

int PartialTruth(const ExpressionNode& node, int level, const LevelResolver& level_of) {
  if (node.kind == NodeKind::kBinary) {
    const ExpressionNode& left = *node.children[0];
    const ExpressionNode& right = *node.children[1];
    switch (node.op) {
      case ExpressionOperator::kAnd: {
        int a = PartialTruth(left, level, level_of);
        int b = PartialTruth(right, level, level_of);
        // Both sides are always analysed. At level 0, a false level-0 side beside an undecided
        // level-1 side gives false, while a true one gives undecided.
        if (a == kPartialFalse || b == kPartialFalse) return kPartialFalse;
        return a == kPartialTrue && b == kPartialTrue ? kPartialTrue : kPartialUndecided;
      }
      case ExpressionOperator::kOr: {
        int a = PartialTruth(left, level, level_of);
        int b = PartialTruth(right, level, level_of);
        if (a == kPartialTrue || b == kPartialTrue) return kPartialTrue;
        return a == kPartialFalse && b == kPartialFalse ? kPartialFalse : kPartialUndecided;
      }
      default:
        break;
    }
  }
  if (node.kind == NodeKind::kUnary && node.op == ExpressionOperator::kNot) {
    int a = PartialTruth(*node.children[0], level, level_of);
    // With false as 0 and true as 1, subtracting from kPartialTrue swaps them, and undecided
    // passes through unchanged.
    return a == kPartialUndecided ? a : kPartialTrue - a;
  }
  // Any other node, XOR included, is evaluated whole only when every table it names is within
  // level.
  if (DependsOn(node, level_of) > level) return kPartialUndecided;
  return EvaluateTruth(node) ? kPartialTrue : kPartialFalse;
}

int PartialTruth(const Expression& expression, int level, const LevelResolver& level_of) {
  return PartialTruth(expression.Root(), level, level_of);
}

}  // namespace vaultara::data
