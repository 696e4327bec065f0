#include "app/entry_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaultara::app {
namespace {

// The ids an entry search marks.
std::vector<int32_t> Found(EntrySearch& search, std::string_view query) {
  search.Find(query);
  std::vector<int32_t> ids;
  for (size_t i = 0; i < search.Hits().size(); ++i) {
    if (search.Hits()[i] != 0) ids.push_back(static_cast<int32_t>(i + 1));
  }
  return ids;
}

TEST(EntrySearchTest, FoldsCaseAndAccentsOfWindows1252Text) {
  EXPECT_EQ(FoldForSearch("Cr\xe9"
                          "dit Agricole"),
            "credit agricole");
  EXPECT_EQ(FoldForSearch("CR\xc9"
                          "DIT"),
            "credit");
  EXPECT_EQ(FoldForSearch("\xc5ngstr\xf6m na\xefve \xc7"
                          "A"),
            "angstrom naive ca");
  EXPECT_EQ(FoldForSearch("Stra\xdf"
                          "e"),
            "strasse");
  EXPECT_EQ(FoldForSearch("MixedCase 42!"), "mixedcase 42!");
}

TEST(EntrySearchTest, EveryWordInSomeFieldInAnyCaseWithOrWithoutAccents) {
  EntrySearch search;
  // name, user id, category, vendor, vendor address, notes
  search.Add(1, {"Cr\xe9"
                 "dit Mutuel",
                 "ann", "Banking", "CM", "https://cm.example", ""});
  search.Add(2, {"Mail", "ann@example.org", "Mail", "Example", "", "old credit card"});
  search.Add(4, {"Forum", "bob", "", "", "", "R\xc9SUM\xc9 kept here"});
  struct Case {
    const char* query;
    std::vector<int32_t> ids;
  };
  const Case cases[] = {
      {"cre", {1, 2}},            // name with an accent, notes without
      {"CR\xc9", {1, 2}},         // the query's accent counts for nothing
      {"ann", {1, 2}},            // user ids
      {"bank", {1}},              // category
      {"cm.example", {1}},        // vendor address
      {"example", {1, 2}},        // vendor, user id, address
      {"resume", {4}},            // notes in capitals with accents
      {"ann mail", {2}},          // every word
      {"  credit   card ", {2}},  // blanks around and between
      {"dit mutuel", {1}},
      {"mutuelann", {}},  // no word runs from one field into the next
      {"zzz", {}},
      {"", {1, 2, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(Found(search, c.query), c.ids) << c.query;
  EXPECT_EQ(search.Hits().size(), 4u);
  search.Clear();
  EXPECT_EQ(search.Find("cre"), 0u);
  EXPECT_EQ(search.Hits().size(), 1u);  // still something to bind
}

}  // namespace
}  // namespace vaultara::app
