#include "app/entry_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vaultara::app {
namespace {

// The ids of the entries a search finds, in the order they were added.
std::vector<int32_t> Found(EntrySearch& search, std::string_view query, int32_t expiring_by = 0) {
  const size_t count = search.Find(query, expiring_by);
  std::vector<int32_t> ids;
  for (const uint32_t entry : search.Matches()) ids.push_back(search.IdAt(entry));
  EXPECT_EQ(ids.size(), count);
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
  search.Clear();
  EXPECT_EQ(search.Find("cre"), 0u);
  EXPECT_EQ(search.EntryOf(1), EntrySearch::kNone);
}

// The list shows what is found from memory: in the order the entries were
// added (the list's, not the ids'), each found again by its id, and
// narrowed to the entries expiring by a day when the list shows only those.
TEST(EntrySearchTest, KeepsTheOrderAddedFindsPlacesByIdAndNarrowsToExpiring) {
  EntrySearch search;
  search.Add(7, {"alpha mail"}, 0);
  search.Add(3, {"beta mail"}, 100);
  search.Add(0, {"never added: no id"});
  search.Add(9, {"gamma"}, 300);
  search.Add(1, {"delta mail"}, 200);
  EXPECT_EQ(search.Size(), 4u);
  EXPECT_EQ(Found(search, "mail"), (std::vector<int32_t>{7, 3, 1}));
  EXPECT_EQ(Found(search, "mail", 200), (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(Found(search, "", 150), (std::vector<int32_t>{3}));
  EXPECT_EQ(search.Matches(), (std::vector<uint32_t>{1}));
  const std::pair<int32_t, size_t> places[] = {
      {7, 0}, {3, 1}, {9, 2}, {1, 3}, {4, EntrySearch::kNone}};
  for (const auto& [id, place] : places) EXPECT_EQ(search.EntryOf(id), place) << id;
  search.Add(4, {"epsilon"});
  EXPECT_EQ(search.EntryOf(4), 4u);
}

}  // namespace
}  // namespace vaultara::app
