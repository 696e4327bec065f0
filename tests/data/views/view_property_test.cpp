#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "data/expression_compiler.h"
#include "data/expression_evaluator.h"
#include "data/view_order.h"
#include "tests/data/views/view_table.h"

namespace vaultara::data {
namespace {

// Random tables, filters and orders: the view must return exactly what
// filtering every record and sorting the survivors returns, both ways and
// after repositioning on a saved position.
class ViewPropertyTest : public ViewFixture {
 protected:
  struct Expected {
    std::vector<int32_t> ids;                      // in order when the order is total
    std::vector<std::vector<std::string>> tuples;  // the order items' texts, in order
  };

  // The order items' values of the record in the buffer, as texts.
  static std::vector<std::string> Tuple(const ParsedOrder& order) {
    std::vector<std::string> tuple;
    std::string scratch;
    for (const OrderItem& item : order.items) {
      tuple.emplace_back(EvaluateText(item.expression->Root()));
    }
    return tuple;
  }

  Expected BruteForce(const std::vector<std::vector<char>>& records, const std::string& filter,
                      const std::string& order_text) {
    std::unique_ptr<Expression> compiled;
    if (!filter.empty()) compiled = CompileExpression(filter);
    ParsedOrder order = ParseOrder(order_text);
    struct Kept {
      std::vector<char> record;
      std::vector<ExpressionValue> values;
      std::vector<std::string> texts;  // backing store of text values
    };
    std::vector<Kept> kept;
    for (const auto& record : records) {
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
    for (Kept& k : kept) {
      for (size_t i = 0; i < k.values.size(); ++i) {
        if (k.values[i].IsText()) k.values[i].text = k.texts[i];
      }
    }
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
      std::memcpy(table_->record.data(), k.record.data(), k.record.size());
      expected.ids.push_back(table_->Id());
      expected.tuples.push_back(Tuple(order));
    }
    return expected;
  }
};

TEST_F(ViewPropertyTest, RandomFiltersAndOrdersMatchBruteForce) {
  std::mt19937 random(19);
  const std::vector<std::string> names{"abc", "ABC",  "Abd",  "ab",  "",     "abc d", "b",  "B",
                                       "ba",  "zeta", "Zeta", "a'b", "abcd", "_x",    "ZZ", "aBc"};
  const std::vector<std::string> groups{"a", "B", "b", "", "c", "cc"};
  std::vector<std::vector<char>> records;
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
  const std::vector<std::string> items{"T:GRP",  "T:NAME", "UPPER(T:NAME)",        "LOWER(T:NAME)",
                                       "T:RANK", "T:ID",   "T:RANK * 2 - T:ID % 3"};
  for (int round = 0; round < 120; ++round) {
    const std::string filter = filters[random() % filters.size()];
    std::string order;
    const size_t count = random() % 4;
    for (size_t i = 0; i < count; ++i) {
      if (!order.empty()) order += ", ";
      if (random() % 2) order += "-";
      order += items[random() % items.size()];
    }
    const bool total = random() % 2 == 0;
    if (total) order += std::string(order.empty() ? "" : ",") + (random() % 2 ? "-T:ID" : "T:ID");
    SCOPED_TRACE("filter \"" + filter + "\" order \"" + order + "\"");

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
    ASSERT_EQ(ErrorCode(), 33);
    EXPECT_EQ(tuples, expected.tuples);
    if (total) {
      EXPECT_EQ(ids, expected.ids);
    } else {
      EXPECT_EQ(std::multiset<int32_t>(ids.begin(), ids.end()),
                std::multiset<int32_t>(expected.ids.begin(), expected.ids.end()));
    }
    EXPECT_EQ(view.Records(), static_cast<int32_t>(expected.ids.size()));

    std::vector<int32_t> backward;
    ASSERT_EQ(view.Set(), 0);
    while (view.Previous() == 0) backward.push_back(table_->Id());
    EXPECT_EQ(backward, Reversed(ids));

    if (ids.empty()) continue;
    for (int probe = 0; probe < 3; ++probe) {
      const size_t k = random() % ids.size();
      ExpectResetReads(view, positions[k], ids, k);
    }
  }
}

}  // namespace
}  // namespace vaultara::data
