#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/expressions/expression.h"
#include "data/expressions/expression_scope.h"
#include "data/views/view_declaration.h"
#include "data/views/view_key_range.h"

namespace vaultara::data {

// The levels below a view's primary table, read as nested loops: for the
// primary record in its buffer, every combination of one record per joined
// table (depth first, in declaration order) that the joins link and that the
// filter tests placed at each level accept.
//
// A join by key positions the child's key on the parent's linking fields
// and reads while the key's first components equal them (a key that ignores
// case compares texts without regard to case). A join by expression keeps
// the child records for which it is true; it reads them through the child's
// key that the expression and the level's filter tests bound most closely
// (comparisons of a key component with the parents' fields or constants),
// within that range, or else the whole child table. An
// outer join whose parent has no child record gives one combination with the
// child's buffer cleared; the tests of that level are still applied to it.
class ViewJoins {
 public:
  // tables: the view's tables depth first (the primary table first).
  // Compiles the expression joins; returns the compiler's error on failure.
  int32_t Build(const std::vector<const ViewTable*>& tables, ScopeStack& scopes);
  // The filter parts tested at each level (index 0 is the primary's).
  void SetTests(std::vector<std::vector<const ExpressionNode*>> tests);

  size_t Levels() const { return tables_.size(); }
  // Whether every test of level accepts the buffers as they are.
  bool Accepts(size_t level) const;

  // Calls complete once per combination below the primary record, with every
  // table's buffer holding it; Position(level) names each level's record
  // meanwhile. Returns the first read error other than the end of a child's
  // records.
  int32_t Expand(const std::function<void()>& complete);
  // The position of level's record in the combination being completed: "1"
  // and the table's position for a record, "2" for an outer join's cleared
  // buffer.
  const std::string& Position(size_t level) const { return positions_[level]; }

 private:
  struct Level {
    const ViewTable* table = nullptr;
    const ViewJoin* join = nullptr;  // how it hangs below its parent
    size_t parent = 0;
    std::unique_ptr<Expression> expression;
    // For a join by expression: the stretch of one of the child's keys that
    // the expression and the level's tests leave open, with the parents'
    // values of the moment; none when no key is bounded.
    std::optional<KeyRange> range;
    bool ranged = false;  // the child is being read within range
  };

  void PlanRange(size_t level);

  int32_t ExpandLevel(size_t level, const std::function<void()>& complete);
  int32_t ReadChild(Level& level, bool first);
  bool Linked(const Level& level) const;

  std::vector<Level> tables_;
  std::vector<std::vector<const ExpressionNode*>> tests_;
  std::vector<std::string> positions_;
};

}  // namespace vaultara::data
