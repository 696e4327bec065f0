/*
 * Enumerates a view's joined rows as nested loops below the primary record. Build pairs each table
 * with its join and parent by walking the declared tree depth first, and compiles expression
 * joins. SetTests attaches each level's filter tests and plans again each expression join's key
 * range. Expand then recurses level by level: ReadChild positions the child by key on the parent's
 * fields or through the range, reads until the link or range ends, and complete is called at the
 * bottom. Each level's buffer is saved around the descent, and positions_ names the record each
 * level holds.
 */
#include "data/views/view_join.h"

#include <cstdlib>
#include <cstring>

#include "data/errors/error_state.h"
#include "data/errors/error_texts.h"
#include "data/expressions/expression_compiler.h"
#include "data/expressions/expression_evaluator.h"
#include "data/files/statements.h"
#include "data/text/character_tables.h"
#include "data/values/field_value.h"
#include "data/values/record_declaration.h"
#include "data/views/view_key_range.h"

namespace vaultara::data {

namespace {

// Walks the table tree depth first in declaration order, appending each table's join and its
// parent's index in out; the primary gets a null join and parent 0. For a primary with children B
// (which has child D) and C, out lists primary, B, D, C with parents 0, 0, 1, 0.
void Collect(const ViewTable& table, size_t parent, const ViewJoin* join,
             std::vector<std::pair<const ViewJoin*, size_t>>* out) {
  const size_t mine = out->size();
  out->push_back({join, parent});
  for (const ViewJoin& child : table.joins) Collect(child.child, mine, &child, out);
}

// Field numbers are 1-based and may be negative (key components carry their order in the sign), so
// both -3 and 3 name fields[2].
const FieldDescriptor& FieldOf(const FileControlBlock& file, int32_t number) {
  return file.declaration->fields[static_cast<size_t>(std::abs(number) - 1)];
}

ExpressionValue ValueOf(const FileControlBlock& file, int32_t number) {
  const FieldDescriptor& field = FieldOf(file, number);
  return ReadElement(field.type, file.record + field.offset, field.size, field.decimal_places);
}

}  // namespace

int32_t ViewJoins::Build(const std::vector<const ViewTable*>& tables, ScopeStack& scopes) {
  std::vector<std::pair<const ViewJoin*, size_t>> shape;
  // shape[i] is paired with tables[i], so tables must come in the same depth-first order as
  // Collect's walk.
  Collect(*tables.front(), 0, nullptr, &shape);
  tables_.clear();
  tables_.resize(tables.size());
  positions_.assign(tables.size(), std::string());
  for (size_t i = 0; i < tables.size(); ++i) {
    Level& level = tables_[i];
    level.table = tables[i];
    level.join = shape[i].first;
    level.parent = shape[i].second;
    // A join by key compiles nothing; Linked compares its fields directly.
    if (level.join != nullptr && level.join->key == nullptr) {
      level.expression = CompileExpression(level.join->expression, scopes);
      if (level.expression == nullptr)
        return ErrorCode() != 0 ? ErrorCode() : err::kInvalidExpression;
    }
  }
  tests_.clear();
  // Level 0 is the primary, which no join reads. tests_ is empty here, so until SetTests only the
  // join expressions bound the ranges.
  for (size_t i = 1; i < tables_.size(); ++i) PlanRange(i);
  return 0;
}

void ViewJoins::SetTests(std::vector<std::vector<const ExpressionNode*>> tests) {
  tests_ = std::move(tests);
  // The tests add comparisons that can narrow a level's range, so every range is planned again.
  for (size_t i = 1; i < tables_.size(); ++i) PlanRange(i);
}

void ViewJoins::PlanRange(size_t index) {
  Level& level = tables_[index];
  level.range.reset();
  if (level.expression == nullptr) return;
  std::vector<const ExpressionNode*> parts{&level.expression->Root()};
  if (index < tests_.size()) parts.insert(parts.end(), tests_[index].begin(), tests_[index].end());
  // The limits may name the levels above, which stand still while this one
  // is read.
  std::vector<const FileControlBlock*> below;
  // below holds this level and every level after it; Derive rejects any value naming one of them.
  for (size_t i = index; i < tables_.size(); ++i) below.push_back(tables_[i].table->file);
  int32_t best = 0;
  for (const auto& key : level.table->file->keys) {
    if (key->components.empty() || (key->flags & key_flag::kIndex) != 0) continue;
    KeyRange range = KeyRange::Derive(parts, *key, below);
    // A key replaces the chosen one only with a strictly higher score, so a tie keeps the earlier
    // key, and a best score of 0 leaves the level without a range.
    if (range.Score() > best) {
      best = range.Score();
      level.range = std::move(range);
    }
  }
}

bool ViewJoins::Accepts(size_t level) const {
  if (level >= tests_.size()) return true;
  for (const ExpressionNode* test : tests_[level]) {
    if (!EvaluateTruth(*test)) return false;
  }
  return true;
}

// Whether the child record in its buffer is one of its parent's.
bool ViewJoins::Linked(const Level& level) const {
  const ViewJoin& join = *level.join;
  if (join.key == nullptr) return level.expression->Truth();
  const FileControlBlock& child = *level.table->file;
  const FileControlBlock& parent = *tables_[level.parent].table->file;
  const bool no_case = (join.key->flags & key_flag::kNoCase) != 0;
  std::string a;
  std::string b;
  // Pairs run over the shorter of the parent fields and the key components.
  for (size_t i = 0; i < join.parent_fields.size() && i < join.key->components.size(); ++i) {
    ExpressionValue mine = ValueOf(child, join.key->components[i]);
    ExpressionValue theirs = ValueOf(parent, join.parent_fields[i]);
    if (no_case && mine.IsText() && theirs.IsText()) {
      a = ToLower(mine.text);
      b = ToLower(theirs.text);
      mine.text = a;
      theirs.text = b;
    }
    if (CompareValues(mine, theirs) != 0) return false;
  }
  return true;
}

// Reads the level's first (or next) candidate record.
int32_t ViewJoins::ReadChild(Level& level, bool first) {
  FileControlBlock& child = *level.table->file;
  const ViewJoin& join = *level.join;
  if (first) {
    if (join.key == nullptr) {
      // A key that leaves out records whose components are all blank serves
      // only while the range, with this parent's values, keeps them out.
      level.ranged = level.range && ((level.range->Key()->flags & key_flag::kOpt) == 0 ||
                                     level.range->KeepsOutBlank());
      // Without a usable range, SetFile positions at the start of the whole child table.
      const int32_t error = level.ranged ? level.range->Start(true) : SetFile(child);
      if (error != 0) return error;
    } else {
      // The key positioned on the parent's linking fields, the rest of its
      // components at the start of the key's order.
      const FileControlBlock& parent = *tables_[level.parent].table->file;
      const std::string saved(child.record, child.record_length);
      std::string lowest(child.record_length, '\0');
      std::string highest(child.record_length, '\0');
      ClearRecord(*child.declaration, lowest.data(), -1);
      ClearRecord(*child.declaration, highest.data(), 1);
      for (size_t i = 0; i < join.key->components.size(); ++i) {
        const int32_t component = join.key->components[i];
        const FieldDescriptor& field = FieldOf(child, component);
        if (i < join.parent_fields.size()) {
          int relation = 0;
          WriteFieldValue(field, child.record, ValueOf(parent, join.parent_fields[i]), &relation);
        } else {
          // An ascending (positive) component takes the low cleared value and a descending one the
          // high value, so the position falls before the first linked record in key order.
          std::memcpy(child.record + field.offset,
                      (component > 0 ? lowest : highest).data() + field.offset, field.size);
        }
      }
      const int32_t error = SetKeyKey(*join.key, *join.key);
      // Positioning alone reads no record: the buffer gets its old content back, and Next below
      // brings the first candidate.
      std::memcpy(child.record, saved.data(), saved.size());
      if (error != 0) return error;
    }
  }
  const int32_t error = Next(child);
  if (error != 0) return error;
  // A key join reads no further than the parent's records, an expression
  // join no further than its range.
  if (join.key != nullptr && !Linked(level)) return err::kRecordNotAvailable;
  if (level.ranged && level.range->Beyond(true)) return err::kRecordNotAvailable;
  return 0;
}

int32_t ViewJoins::ExpandLevel(size_t index, const std::function<void()>& complete) {
  if (index >= tables_.size()) {
    complete();
    return 0;
  }
  Level& level = tables_[index];
  FileControlBlock& child = *level.table->file;
  bool found = false;
  for (bool first = true;; first = false) {
    int32_t error = ReadChild(level, first);
    if (error == err::kRecordNotAvailable) break;
    if (error != 0) return error;
    // Records inside the range that the expression rejects are skipped without ending the loop.
    if (level.join->key == nullptr && !Linked(level)) continue;
    // found is set before the tests run, so an outer join whose linked records all fail them gives
    // no cleared combination.
    found = true;
    positions_[index] =
        "1" + (level.join->key != nullptr ? PositionKey(*level.join->key) : PositionFile(child));
    if (!Accepts(index)) continue;
    // The levels below read other tables; this one's sequence and buffer
    // stay where they are meanwhile.
    const std::string image(child.record, child.record_length);
    error = ExpandLevel(index + 1, complete);
    // The buffer is put back after the descent, so later reads of this level start from the record
    // it held.
    std::memcpy(child.record, image.data(), image.size());
    if (error != 0) return error;
  }
  // An inner join with no linked record gives no combination for this branch.
  if (found || level.join->inner) return 0;
  // With no child found, the outer join's cleared buffer stands for the child, and the levels
  // below are still expanded.
  ClearRecord(*child.declaration, child.record, 0);
  positions_[index] = "2";
  if (!Accepts(index)) return 0;
  return ExpandLevel(index + 1, complete);
}

int32_t ViewJoins::Expand(const std::function<void()>& complete) {
  // Starts at level 1: the primary record is taken as it stands in its buffer.
  return ExpandLevel(1, complete);
}

}  // namespace vaultara::data
