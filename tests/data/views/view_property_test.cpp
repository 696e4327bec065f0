/*
 * Checks View against a brute-force model. Records kept in memory are filtered with the same
 * compiled filter text, and the survivors are stable-sorted by evaluating the parsed order items
 * on each record copied into the table's buffer. Each random round picks a filter and an order,
 * reads the view forward and backward, and compares ids and item texts with the model. It then
 * probes Reset on saved positions and Set with the first n items of a random record. The second
 * test does the same over an outer join to a notes table, modelling each thing paired with every
 * note of its group, or with a cleared note.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "data/expressions/expression_compiler.h"
#include "data/expressions/expression_evaluator.h"
#include "data/views/view_order.h"
#include "tests/data/views/view_table.h"

namespace vaultara::data {
namespace {

// Random tables, filters and orders: the view must return exactly what
// filtering every record and sorting the survivors returns, both ways and
// after repositioning on a saved position.
class ViewPropertyTest : public ViewFixture {
 protected:
  // What the model says the view returns; tuples are compared even when ties leave the order of
  // ids open.
  struct Expected {
    std::vector<int32_t> ids;                      // in order when the order is total
    std::vector<std::vector<std::string>> tuples;  // the order items' texts, in order
  };

  // The order items' values of the record in the buffer, as texts.
  static std::vector<std::string> Tuple(const ParsedOrder& order) {
    std::vector<std::string> tuple;
    std::string scratch;
    // Evaluates against whatever record is in the table's buffer, so callers copy a record in
    // first; two rows equal in every item give equal tuples.
    for (const OrderItem& item : order.items) {
      tuple.emplace_back(EvaluateText(item.expression->Root()));
    }
    return tuple;
  }

  // Filters and sorts the records the way the view should. An empty filter keeps every record, and
  // an empty order leaves them in the given order, because the stable sort then finds every pair
  // equal.
  Expected BruteForce(const std::vector<std::vector<char>>& records, const std::string& filter,
                      const std::string& order_text) {
    std::unique_ptr<Expression> compiled;
    if (!filter.empty()) compiled = CompileExpression(filter);
    ParsedOrder order = ParseOrder(order_text);
    // One surviving record with its order values; texts holds owned copies of the text values,
    // which the values are pointed at once kept stops growing.
    struct Kept {
      std::vector<char> record;
      std::vector<ExpressionValue> values;
      std::vector<std::string> texts;  // backing store of text values
    };
    std::vector<Kept> kept;
    for (const auto& record : records) {
      // The filter and the items read the table's buffer, so each record is copied in before
      // evaluating.
      std::memcpy(table_->record.data(), record.data(), record.size());
      if (compiled != nullptr && !compiled->Truth()) continue;
      Kept k{record, {}, {}};
      for (const OrderItem& item : order.items) {
        ExpressionValue v = EvaluateNode(item.expression->Root());
        k.texts.emplace_back(v.IsText() ? std::string(v.text) : std::string());
        k.values.push_back(v);
      }
      kept.push_back(std::move(k));
    }
    // Done only after the loop: pushing into kept moves entries and their strings, and a short
    // string's characters move with it, so pointing the values earlier could leave them referring
    // to moved-from storage.
    for (Kept& k : kept) {
      for (size_t i = 0; i < k.values.size(); ++i) {
        if (k.values[i].IsText()) k.values[i].text = k.texts[i];
      }
    }
    // Stable, so rows equal in every item keep record order. For example, two rank-3 records under
    // 'T:RANK' stay in id order while the view may return them the other way, which is why ids are
    // compared only under a total order.
    std::stable_sort(kept.begin(), kept.end(), [&](const Kept& a, const Kept& b) {
      for (size_t i = 0; i < order.items.size(); ++i) {
        int c = CompareValues(a.values[i], b.values[i]);
        if (order.items[i].descending) c = -c;
        if (c != 0) return c < 0;
      }
      return false;
    });
    Expected expected;
    for (const Kept& k : kept) {
      // Each kept record is copied back so its id and item texts are read in the final order.
      std::memcpy(table_->record.data(), k.record.data(), k.record.size());
      expected.ids.push_back(table_->Id());
      expected.tuples.push_back(Tuple(order));
    }
    return expected;
  }
};

TEST_F(ViewPropertyTest, RandomFiltersAndOrdersMatchBruteForce) {
  // A fixed seed makes every run draw the same table and rounds.
  std::mt19937 random(19);
  const std::vector<std::string> names{"abc", "ABC",  "Abd",  "ab",  "",     "abc d", "b",  "B",
                                       "ba",  "zeta", "Zeta", "a'b", "abcd", "_x",    "ZZ", "aBc"};
  const std::vector<std::string> groups{"a", "B", "b", "", "c", "cc"};
  std::vector<std::vector<char>> records;
  // Ids 1 to 300 are added in order, so records[id - 1] holds the record of that id; the Set
  // probes below rely on it.
  for (int32_t id = 1; id <= 300; ++id) {
    Add(id, names[random() % names.size()], groups[random() % groups.size()],
        static_cast<int32_t>(random() % 6));
    records.push_back(table_->record);
  }
  const std::vector<std::string> filters{
      "", "T:RANK >= 3", "T:GRP = 'b'", "SUB(T:NAME, 1, 2) = 'ab'", "UPPER(T:NAME) < 'B'",
      "T:RANK <> 2 AND T:GRP <> ''", "T:ID % 7 = 0 OR T:RANK = 5", "T:NAME = ''", "T:ID > 1000",
      // Filters that bound a key.
      "T:GRP = 'b' AND T:RANK > 2", "T:GRP >= 'b'", "T:RANK < 3 AND 'a' = T:GRP", "'b' < T:GRP",
      "T:ID >= 100 AND T:ID <= 150", "T:ID > 290.5 OR T:ID < 3", "T:ID < 20.5",
      "T:NAME[1 : 2] = 'ab'", "LOWER(T:NAME) >= 'b' AND LOWER(T:NAME) < 'zeta'", "T:NAME = 'abc'",
      "SUB(T:NAME, 1, 3) = 'abc'", "SUB(UPPER(T:NAME), 1, 2) = 'AB'",
      "T:GRP = 'cc' AND T:RANK = 4"};
  // The last item is computed from two fields, so orders using it cannot be served wholly by a
  // key.
  const std::vector<std::string> items{"T:GRP",  "T:NAME", "UPPER(T:NAME)",        "LOWER(T:NAME)",
                                       "T:RANK", "T:ID",   "T:RANK * 2 - T:ID % 3"};
  for (int round = 0; round < 120; ++round) {
    const std::string& filter = filters[random() % filters.size()];
    std::string order;
    // Zero to three random items, each possibly descending; for example, a count of 2 could give
    // '-T:RANK, LOWER(T:NAME)'.
    const size_t count = random() % 4;
    for (size_t i = 0; i < count; ++i) {
      if (!order.empty()) order += ", ";
      if (random() % 2) order += "-";
      order += items[random() % items.size()];
    }
    const bool total = random() % 2 == 0;
    // Ending with T:ID or -T:ID makes the order total, since ids are unique; with no other items
    // the order is just that id item.
    if (total) order += std::string(order.empty() ? "" : ",") + (random() % 2 ? "-T:ID" : "T:ID");
    SCOPED_TRACE(std::string("filter \"").append(filter).append("\" order \"").append(order) +
                 "\"");

    const Expected expected = BruteForce(records, filter, order);
    View& view = OpenView(filter, order);
    ParsedOrder parsed = ParseOrder(order);
    std::vector<int32_t> ids;
    std::vector<std::vector<std::string>> tuples;
    std::vector<std::string> positions;
    ASSERT_EQ(view.Set(), 0);
    while (view.Next() == 0) {
      ids.push_back(table_->Id());
      tuples.push_back(Tuple(parsed));
      positions.push_back(view.Position());
    }
    // 33 is the end of the rows, not a failure.
    ASSERT_EQ(ErrorCode(), 33);
    EXPECT_EQ(tuples, expected.tuples);
    // Without a total order, tied rows may come in any order, so only the same ids are required;
    // the tuple check above still fixes each row's item values.
    if (total) {
      EXPECT_EQ(ids, expected.ids);
    } else {
      EXPECT_EQ(std::multiset<int32_t>(ids.begin(), ids.end()),
                std::multiset<int32_t>(expected.ids.begin(), expected.ids.end()));
    }
    EXPECT_EQ(view.Records(), static_cast<int32_t>(expected.ids.size()));

    std::vector<int32_t> backward;
    // After Set, Previous reads from the last row back to the first.
    ASSERT_EQ(view.Set(), 0);
    while (view.Previous() == 0) backward.push_back(table_->Id());
    EXPECT_EQ(backward, Reversed(ids));

    if (ids.empty()) continue;
    for (int probe = 0; probe < 3; ++probe) {
      const size_t k = random() % ids.size();
      // The helper gets the forward ids and the saved row's index k, so it can check what is read
      // from that position.
      ExpectResetReads(view, positions[k], ids, k);
    }

    // Set with n and the values of any record: the first row read is the
    // first whose first n items are at or after them.
    if (parsed.items.empty()) continue;
    // Set(n) takes its values from the record in the buffer. For example, with order 'T:GRP,
    // -T:RANK', n of 2 and a target of ('b', 3), the expected first row has a group after 'b', or
    // group 'b' and rank 3 or lower.
    for (int probe = 0; probe < 3; ++probe) {
      // The target may be any record, even one the filter drops, so its values need not equal any
      // row's.
      const std::vector<char>& target = records[random() % records.size()];
      const size_t n = 1 + random() % parsed.items.size();
      std::memcpy(table_->record.data(), target.data(), target.size());
      std::vector<ExpressionValue> wanted;
      std::vector<std::string> texts;
      for (size_t i = 0; i < n; ++i) {
        const ExpressionValue v = EvaluateNode(parsed.items[i].expression->Root());
        texts.emplace_back(v.IsText() ? std::string(v.text) : std::string());
        wanted.push_back(v);
      }
      // The texts vector has stopped growing, so the values can now point at its strings.
      for (size_t i = 0; i < n; ++i) {
        if (wanted[i].IsText()) wanted[i].text = texts[i];
      }
      const std::vector<std::string>* first = nullptr;
      // Scans the model's rows for the first whose first n items compare at or after the target's,
      // with each descending item flipped.
      for (size_t row = 0; row < expected.ids.size() && first == nullptr; ++row) {
        std::memcpy(table_->record.data(),
                    records[static_cast<size_t>(expected.ids[row]) - 1].data(), target.size());
        int c = 0;
        for (size_t i = 0; i < n && c == 0; ++i) {
          c = CompareValues(EvaluateNode(parsed.items[i].expression->Root()), wanted[i]);
          if (parsed.items[i].descending) c = -c;
        }
        // The tuple is kept, not the id, because under a partial order the view may start at any
        // of several tied rows.
        if (c >= 0) first = &expected.tuples[row];
      }
      // The scan overwrote the buffer, so the target is put back before Set reads its values.
      std::memcpy(table_->record.data(), target.data(), target.size());
      SCOPED_TRACE("set with " + std::to_string(n));
      ASSERT_EQ(view.Set(static_cast<int32_t>(n)), 0);
      // When no row is at or after the target, reading ends at once.
      if (first == nullptr) {
        EXPECT_EQ(view.Next(), 33);
      } else {
        ASSERT_EQ(view.Next(), 0);
        EXPECT_EQ(Tuple(parsed), *first);
      }
    }
  }
}

}  // namespace
}  // namespace vaultara::data

namespace vaultara::data {
namespace {

// The same over an outer join of every thing to the notes of its group.
TEST_F(ViewPropertyTest, RandomFiltersAndOrdersOverAnOuterJoinMatchBruteForce) {
  // Notes live in the same file as the things, with field prefix C; binding its record lets
  // filters and orders name C: fields.
  ViewTestTable notes(driver_, PathOf("views.zph"), "notes", "C");
  TheScopeStack().BindRecord(notes.declaration, notes.record.data(), &notes.fcb);
  ASSERT_EQ(Create(notes.fcb), 0);
  ASSERT_EQ(Open(notes.fcb, 0x42), 0);
  std::mt19937 random(23);
  const std::vector<std::string> groups{"a", "B", "b", "", "c", "none"};
  const std::vector<std::string> names{"x", "Y", "y", "", "zz"};
  std::vector<std::vector<char>> things;
  for (int32_t id = 1; id <= 120; ++id) {
    Add(id, names[random() % names.size()], groups[random() % groups.size()],
        static_cast<int32_t>(random() % 4));
    things.push_back(table_->record);
  }
  std::vector<std::vector<char>> all_notes;
  for (int32_t id = 1; id <= 30; ++id) {
    // No note for the group "none".
    notes.Set(id, names[random() % names.size()], groups[random() % (groups.size() - 1)],
              static_cast<int32_t>(random() % 4));
    ASSERT_EQ(data::Add(notes.fcb), 0);
    all_notes.push_back(notes.record);
  }
  // Joins each thing to the notes whose group key equals its T:GRP; a thing with no such note
  // still appears once, with the notes buffer cleared.
  ViewJoin join;
  join.child.file = &notes.fcb;
  join.key = notes.fcb.keys[2].get();  // C:K_GRP
  join.parent_fields = {3};            // T:GRP
  declaration_.primary.joins = {join};

  const std::vector<std::string> filters{"",
                                         "C:NAME = 'y'",
                                         "T:RANK > 1 AND C:RANK < 2",
                                         "C:ID = 0",
                                         "T:GRP = 'b' AND C:NAME <> ''",
                                         "T:RANK = C:RANK OR C:ID = 0"};
  const std::vector<std::string> items{"T:NAME", "C:NAME", "T:GRP", "C:RANK", "T:RANK"};
  // The note record that the model pairs with a thing that has no note of its group.
  std::vector<char> cleared(notes.record.size());
  ClearRecord(notes.declaration, cleared.data(), 0);
  for (int round = 0; round < 30; ++round) {
    const std::string& filter = filters[random() % filters.size()];
    std::string order;
    // Up to two random items, then 'T:ID, -C:ID', which together make every row distinct; for
    // example 'C:RANK, T:ID, -C:ID'.
    for (size_t i = 0, count = random() % 3; i < count; ++i) {
      order += (random() % 2 ? "-" : "") + items[random() % items.size()] + ", ";
    }
    order += "T:ID, -C:ID";
    SCOPED_TRACE(std::string("filter \"").append(filter).append("\" order \"").append(order) +
                 "\"");

    // Every thing with each note of its group, or with a cleared note.
    std::unique_ptr<Expression> compiled;
    if (!filter.empty()) compiled = CompileExpression(filter);
    ParsedOrder parsed = ParseOrder(order);
    std::vector<std::pair<std::vector<std::string>, std::string>> expected;
    for (const auto& thing : things) {
      std::vector<const std::vector<char>*> matches;
      for (const auto& note : all_notes) {
        // Groups are matched by comparing the 6 bytes at offset 16 exactly, byte for byte.
        if (std::memcmp(thing.data() + 16, note.data() + 16, 6) == 0) matches.push_back(&note);
      }
      // Outer join: a thing with no note of its group is paired once with the cleared note.
      if (matches.empty()) matches.push_back(&cleared);
      for (const auto* note : matches) {
        std::memcpy(table_->record.data(), thing.data(), thing.size());
        std::memcpy(notes.record.data(), note->data(), note->size());
        // The filter sees both buffers, so it can test fields of the thing and the note together.
        if (compiled != nullptr && !compiled->Truth()) continue;
        expected.emplace_back(Tuple(parsed),
                              std::to_string(table_->Id()) + "/" + std::to_string(notes.Id()));
      }
    }
    // The tuples end with the two ids, which order every row; the other
    // items are texts or single digits, which compare as texts.
    std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      for (size_t i = 0; i < parsed.items.size(); ++i) {
        // The last two items are the ids, compared as numbers; as texts, '10' would sort before
        // '9'.
        const bool numeric = i >= parsed.items.size() - 2;
        int c = numeric ? (std::stoll(a.first[i]) > std::stoll(b.first[i])) -
                              (std::stoll(a.first[i]) < std::stoll(b.first[i]))
                        : CompareValues(ExpressionValue::Text(a.first[i]),
                                        ExpressionValue::Text(b.first[i]));
        if (parsed.items[i].descending) c = -c;
        if (c != 0) return c < 0;
      }
      return false;
    });
    std::vector<std::string> want;
    want.reserve(expected.size());
    for (const auto& e : expected) want.push_back(e.second);

    View& view = OpenView(filter, order);
    std::vector<std::string> got;
    std::vector<std::string> positions;
    ASSERT_EQ(view.Set(), 0);
    while (view.Next() == 0) {
      got.push_back(std::to_string(table_->Id()) + "/" + std::to_string(notes.Id()));
      positions.push_back(view.Position());
    }
    EXPECT_EQ(got, want);
    std::vector<std::string> backward;
    ASSERT_EQ(view.Set(), 0);
    // Previous from Set reads backward; inserting each row at the front rebuilds the forward order
    // for the comparison with want.
    while (view.Previous() == 0) {
      backward.insert(backward.begin(),
                      std::to_string(table_->Id()) + "/" + std::to_string(notes.Id()));
    }
    EXPECT_EQ(backward, want);
    if (got.empty()) continue;
    const size_t k = random() % got.size();
    // After a reset to a saved row, Next must return that row again.
    ASSERT_EQ(view.Reset(positions[k]), 0);
    ASSERT_EQ(view.Next(), 0);
    EXPECT_EQ(std::to_string(table_->Id()) + "/" + std::to_string(notes.Id()), got[k]);
  }
  // The view reaches notes.fcb through the join, and notes is destroyed when this function
  // returns, so the view is released first.
  view_.reset();
}

}  // namespace
}  // namespace vaultara::data
