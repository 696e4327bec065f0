/*
 * Checks that ParseIndexComponents turns comma-separated field names, each with an optional + or -
 * and padded with spaces, into field positions with a direction, matching names regardless of
 * case, and returns 76 for empty, blank, misspelled or empty items.
 */
#include "store/tables/index_components.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaultara::store {
namespace {

TEST(IndexComponents, ReadsNamesDirectionsAndRefusesUnknownNames) {
  TableDeclaration table;
  for (const char* name : {"ID", "Name", "T:CODE"}) {
    StoredField field;
    field.type = 6;
    field.size = 4;
    field.name = name;
    table.fields.push_back(field);
  }
  struct Case {
    const char* text;
    int32_t error;
    std::vector<StoredComponent> components;
  };
  // Each expected pair is field position then direction: "-ID" gives {0, 1}, while "+name" and
  // bare "NAME" both give {1, 0}; components are compared only when no error is expected.
  const std::vector<Case> cases = {
      {"-ID,+name", 0, {{0, 1}, {1, 0}}},
      {"  t:code ,  -Name   ", 0, {{2, 0}, {1, 1}}},
      {"NAME", 0, {{1, 0}}},
      {"", 76, {}},
      {"   ", 76, {}},
      {"-ID,NMAE", 76, {}},
      {"ID,,NAME", 76, {}},
      {"ID,", 76, {}},
  };
  for (const Case& c : cases) {
    std::vector<StoredComponent> components;
    EXPECT_EQ(ParseIndexComponents(c.text, table, &components), c.error) << c.text;
    if (c.error == 0) {
      EXPECT_EQ(components, c.components) << c.text;
    }
  }
}

}  // namespace
}  // namespace vaultara::store
