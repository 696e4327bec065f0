#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/files/file_control_block.h"

namespace vaultara::data {

struct ViewJoin;

// One table of a view and what the view reads of it: the fields it projects
// (1-based numbers in its record declaration; empty projects every field),
// the memos it reads (1-based memo numbers) and the tables joined below it.
struct ViewTable {
  FileControlBlock* file = nullptr;
  std::vector<int32_t> fields;
  std::vector<int32_t> memos;
  std::vector<ViewJoin> joins;
};

// How a child table hangs below its parent. A join by key names a key of
// the child and 1..n fields of the parent: the child rows are those whose
// first n key components equal those fields. A join by expression names a
// text evaluated with both tables' fields bound: the child rows are those for
// which it is true. An inner join drops a parent that has no child row; an
// outer one returns it once with the child's record buffer cleared.
struct ViewJoin {
  ViewTable child;
  KeyControlBlock* key = nullptr;
  std::vector<int32_t> parent_fields;
  std::string expression;
  bool inner = false;
};

// What a browse reads, fixed when the program is built: the primary table,
// whose records drive the view, and the tables joined to it.
struct ViewDeclaration {
  ViewTable primary;

  // Every table of the view, depth first, the primary table first. The join
  // level of a table is its index here.
  std::vector<const ViewTable*> Tables() const;
};

}  // namespace vaultara::data
