/*
 * Flattens a view declaration's join tree into a list, depth first, each table ahead of the tables
 * joined below it, so the primary table comes first.
 */
#include "data/views/view_declaration.h"

namespace vaultara::data {

namespace {

void Collect(const ViewTable& table, std::vector<const ViewTable*>* out) {
  out->push_back(&table);
  for (const ViewJoin& join : table.joins) Collect(join.child, out);
}

}  // namespace

std::vector<const ViewTable*> ViewDeclaration::Tables() const {
  std::vector<const ViewTable*> tables;
  Collect(primary, &tables);
  return tables;
}

}  // namespace vaultara::data
