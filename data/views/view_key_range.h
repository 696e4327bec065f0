#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/expressions/expression_node.h"
#include "data/files/file_control_block.h"
#include "data/values/expression_value.h"

namespace vaultara::data {

struct CharacterTables;

// How an expression wraps the field it names.
enum class Fold { kNone, kUpper, kLower };

// The parts of node joined by AND at its top, in order (node itself when it
// is no AND).
void SplitAtAnd(const ExpressionNode& node, std::vector<const ExpressionNode*>* parts);

// The field (0-based in its declaration) of table that node is nothing but,
// or UPPER or LOWER of (*fold tells which); -1 otherwise.
int32_t NamedField(const ExpressionNode& node, const FileControlBlock& table, Fold* fold);

// A key that ignores case stores its texts with every upper-case letter
// turned into its lower-case partner, so it delivers the order of LOWER of
// the field. It delivers the order of UPPER too when the collation sorts
// every two characters alike after either fold (the plain rules do not: they
// put "_" between "Z" and "a").
bool UpperSortsAsLower(const CharacterTables& tables);

// Writes value into one field of record as the field's type holds it;
// false when the field then holds something else (a text cut short, a
// number out of range or with its fraction cut off). *relation gets how the
// held value compares with value.
bool WriteFieldValue(const FieldDescriptor& field, char* record, const ExpressionValue& value,
                     int* relation);

// The stretch of one key that a filter leaves open: equal values for the
// key's first components and, on the component after them, a lower and an
// upper limit. It comes from the filter's parts joined by AND at the top
// that compare a key component (=, <, <=, >, >=, either side) with something
// that names no field of the view's tables, and from a "begins with" part:
// SUB(field, 1, n) = text or field[1 : n] = text, text n characters long,
// which limits the field to [text, text advanced by one in the collation).
//
// A range only spares reads: the filter is still tested on every record, so
// a range may be wider than the filter, never narrower. A limit the field
// cannot hold exactly is widened to the nearest value it holds,
// and a key that ignores case takes an order test only on LOWER of the
// field (or UPPER when the collation sorts both alike), an equality or a
// "begins with" on the field in any case.
//
// The expressions the limits come from belong to the filter and are
// evaluated each time a read starts, so program variables they name count
// with their values at that moment.
class KeyRange {
 public:
  KeyRange() = default;

  // The range the filter allows on key; view_tables are the files whose
  // fields the limits must not name.
  static KeyRange Derive(const ExpressionNode& filter, KeyControlBlock& key,
                         const std::vector<const FileControlBlock*>& view_tables);
  // The same from parts that all hold (joined by AND).
  static KeyRange Derive(const std::vector<const ExpressionNode*>& parts, KeyControlBlock& key,
                         const std::vector<const FileControlBlock*>& view_tables);

  // How much of the key the range fixes: two per equal component, one more
  // for a limit on the next. 0: no range.
  int32_t Score() const;
  KeyControlBlock* Key() const { return key_; }

  // Whether the range, with its limits' values now, leaves out every record
  // whose key components are all zero or blank.
  bool KeepsOutBlank();

  // After Start: whether the range holds, and (for component j of its equal
  // part) whether the field's value in image equals the range's.
  bool Active() const { return active_; }
  size_t EqualCount() const { return equal_images_.size(); }
  bool HasLimits() const { return !low_image_.empty() || !high_image_.empty(); }
  bool EqualHolds(size_t j, const char* image) const;

  // Positions the key's sequence at the start of the range in the direction
  // of reading (key_forward: the key's own order), leaving the record buffer
  // as it was. Returns the statement's outcome.
  int32_t Start(bool key_forward);
  // Evaluates the limits as Start does but leaves the key's sequence where it
  // is, for a read resumed at a saved position; false when they do not
  // evaluate (the range then limits nothing).
  bool Prepare();
  // Where the record in the table's buffer lies against the range in that
  // direction of reading: -1 before its start, 0 inside it, 1 beyond its end.
  // Always 0 before Start or Prepare.
  int Side(bool key_forward) const;
  // Whether the record in the table's buffer lies beyond the range's end in
  // that direction (reading on would find nothing more in the range).
  bool Beyond(bool key_forward) const { return Side(key_forward) > 0; }

 private:
  struct Limit {
    const ExpressionNode* value = nullptr;        // the value, or the text of a prefix
    const ExpressionNode* prefix_test = nullptr;  // the SUB or slice of a prefix
    Fold fold = Fold::kNone;                      // of the field in an order test
    bool lower = false;
    bool upper = false;
    bool strict = false;  // < or >
  };

  bool Evaluate();
  int Compare(int32_t component, const std::string& bound) const;

  KeyControlBlock* key_ = nullptr;
  bool active_ = false;  // Start or Prepare evaluated the limits
  std::vector<const ExpressionNode*> equal_;
  std::vector<Limit> limits_;  // on component equal_.size()
  // Evaluated by Start: the field images of the equal values, and of the
  // lower and upper limits (empty when none).
  std::vector<std::string> equal_images_;
  std::string low_image_;
  std::string high_image_;
  // The range ends before a row equal to the limit (a strict limit held
  // exactly, or the end of a prefix).
  bool low_exclusive_ = false;
  bool high_exclusive_ = false;
};

}  // namespace vaultara::data
