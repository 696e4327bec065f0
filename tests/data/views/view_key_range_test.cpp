#include <gtest/gtest.h>

#include "data/files/file_callback.h"
#include "tests/data/views/view_table.h"

namespace vaultara::data {
namespace {

// Counts the sequential reads issued on a file.
class ReadCounter : public FileCallbackInterface {
 public:
  bool OperationStarting(Op op, const OperationCall&, std::string*, std::string*) override {
    if (op == Op::kNext || op == Op::kPrevious) ++reads;
    return true;
  }
  bool OperationFinished(Op, const OperationCall&, std::string*, std::string*) override {
    return true;
  }
  int reads = 0;
};

// 100 records in five groups of twenty; names "n000".."n099" with a few
// that share and extend a prefix.
class ViewKeyRangeTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    const char* groups[] = {"a", "b", "c", "d", "e"};
    for (int32_t id = 1; id <= 100; ++id) {
      char name[8];
      std::snprintf(name, sizeof name, "n%03d", id - 1);
      Add(id, name, groups[(id - 1) / 20], id % 7);
    }
    Add(101, "abc", "x", 1);     // the constant itself
    Add(102, "abcdef", "x", 2);  // longer
    Add(103, "ABC", "x", 3);     // other case: not "abc" for SUB
    Add(104, "abd", "x", 4);
    Add(105, "ab", "x", 5);
    Add(106, "abc", "y", 6);
    AttachCallback(table_->fcb, counter_);
  }
  void TearDown() override {
    DetachCallback(table_->fcb, counter_);
    ViewFixture::TearDown();
  }

  // The rows both ways, and the reads the forward pass took.
  std::vector<int32_t> Rows(const std::string& filter, const std::string& order, int* reads) {
    View& view = OpenView(filter, order);
    counter_.reads = 0;
    std::vector<int32_t> rows = ReadAll(view);
    *reads = counter_.reads;
    EXPECT_EQ(ReadAll(view, false), Reversed(rows)) << filter;
    return rows;
  }

  ReadCounter counter_;
};

TEST_F(ViewKeyRangeTest, FilterOnKeyComponentsReadsOnlyTheRange) {
  struct Case {
    const char* filter;
    const char* order;
    std::vector<int32_t> rows;
  } cases[] = {
      {"T:GRP = 'c'", "", {41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                           51, 52, 53, 54, 55, 56, 57, 58, 59, 60}},
      // Equal ranks come in the key's order of records, backwards when the
      // key is read backwards.
      {"'c' = T:GRP AND T:RANK >= 5", "T:GRP, -T:RANK", {41, 48, 55, 47, 54}},
      {"T:GRP = 'c' AND T:RANK < 2", "-T:GRP, T:RANK", {56, 49, 42, 57, 50, 43}},
      {"T:ID > 95 AND T:ID <= 98", "", {96, 97, 98}},
      {"T:ID >= 97.5 AND 99 >= T:ID", "-T:ID", {99, 98}},
      {"T:GRP = 'x' AND T:ID = 104", "", {104}},
  };
  for (const Case& c : cases) {
    int reads = 0;
    EXPECT_EQ(Rows(c.filter, c.order, &reads), c.rows) << c.filter;
    // Reads start at a limit's value (or the nearest the field holds) and
    // end one record past the range.
    EXPECT_LE(reads, static_cast<int>(c.rows.size()) + 2) << c.filter;
  }
  // The same filter written so that no key bounds it reads everything.
  int reads = 0;
  EXPECT_EQ(Rows("T:GRP & '' = 'c'", "", &reads).size(), 20u);
  EXPECT_GT(reads, 100);
}

TEST_F(ViewKeyRangeTest, BeginsWithGivesTheSameRowsAsWithoutTheRewrite) {
  // On the name key, which ignores case: the range is taken on the lower-case
  // names, and the test itself still tells "ABC" from "abc".
  for (const char* order : {"", "LOWER(T:NAME)", "-LOWER(T:NAME), T:ID"}) {
    int with_range = 0;
    int without = 0;
    const std::vector<int32_t> rows = Rows("SUB(T:NAME, 1, 3) = 'abc'", order, &with_range);
    const std::vector<int32_t> plain = Rows("SUB(T:NAME & '', 1, 3) = 'abc'", order, &without);
    auto sorted = [](std::vector<int32_t> ids) {
      std::sort(ids.begin(), ids.end());
      return ids;
    };
    // Without an order the rows come in the order of whatever key is read.
    if (*order != '\0') {
      EXPECT_EQ(rows, plain) << order;
    }
    EXPECT_EQ(sorted(rows), sorted(plain)) << order;
    EXPECT_EQ(sorted(rows), (std::vector<int32_t>{101, 102, 106})) << order;
    EXPECT_LT(with_range, 10) << order;
    EXPECT_GT(without, 100) << order;
  }
  int reads = 0;
  EXPECT_EQ(Rows("T:NAME[1 : 3] = 'n01'", "", &reads).size(), 10u);
  EXPECT_LT(reads, 15);
}

// A browse keeps its place across a change of filter: it saves the position
// of its row, sets the new filter and resets the view there. A position
// outside the new range goes on from the range's start, or ends at once
// beyond it, without reading the records in between.
TEST_F(ViewKeyRangeTest, ResetOutsideTheRangeReadsOnlyTheRange) {
  struct Case {
    const char* filter;
    const char* order;
    int32_t saved;  // the id whose row's position (in the order, unfiltered) is reset to
    std::vector<int32_t> rows;
  } cases[] = {
      {"T:GRP = 'c'", "T:GRP", 5, {41, 42, 43, 44, 45, 46, 47, 48, 49, 50,
                                   51, 52, 53, 54, 55, 56, 57, 58, 59, 60}},
      {"T:GRP = 'c'",
       "T:GRP",
       45,
       {45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60}},
      {"T:GRP = 'c'", "T:GRP", 95, {}},
      {"T:GRP = 'c'", "-T:GRP", 95, {60, 59, 58, 57, 56, 55, 54, 53, 52, 51,
                                     50, 49, 48, 47, 46, 45, 44, 43, 42, 41}},
      {"T:GRP = 'c'", "-T:GRP", 5, {}},
      {"T:GRP = 'c' AND T:RANK >= 5", "T:GRP, -T:RANK", 6, {41, 48, 55, 47, 54}},
      // On the key's descending component: 47 (rank 5) lies before the ranks
      // up to 3 of "c", 44 (rank 2) after the ranks 5 and up.
      {"T:GRP = 'c' AND T:RANK <= 3",
       "T:GRP, -T:RANK",
       47,
       {45, 52, 59, 44, 51, 58, 43, 50, 57, 42, 49, 56}},
      {"T:GRP = 'c' AND T:RANK >= 5", "T:GRP, -T:RANK", 44, {}},
      {"T:GRP = 'b' AND T:RANK >= 5", "T:GRP, -T:RANK", 44, {}},
      {"SUB(T:NAME, 1, 3) = 'n05'", "LOWER(T:NAME)", 2, {51, 52, 53, 54, 55, 56, 57, 58, 59, 60}},
      {"SUB(T:NAME, 1, 3) = 'n05'", "LOWER(T:NAME)", 101, {51, 52, 53, 54, 55, 56, 57, 58, 59, 60}},
      {"SUB(T:NAME, 1, 3) = 'n05'", "LOWER(T:NAME)", 80, {}},
  };
  for (const Case& c : cases) {
    View& unfiltered = OpenView("", c.order);
    std::string position;
    ASSERT_EQ(unfiltered.Set(), 0);
    while (position.empty() && unfiltered.Next() == 0) {
      if (table_->Id() == c.saved) position = unfiltered.Position();
    }
    ASSERT_FALSE(position.empty()) << c.filter;
    View& view = OpenView(c.filter, c.order);
    counter_.reads = 0;
    std::vector<int32_t> rows;
    if (view.Reset(position) == 0) {
      while (view.Next() == 0) rows.push_back(table_->Id());
    }
    EXPECT_EQ(ErrorCode(), 33) << c.filter << " from " << c.saved;
    EXPECT_EQ(rows, c.rows) << c.filter << " from " << c.saved;
    EXPECT_LE(counter_.reads, static_cast<int>(c.rows.size()) + 4)
        << c.filter << " from " << c.saved;
  }
}

TEST_F(ViewKeyRangeTest, APrefixEndingInABlankKeepsTheNamesThatGoOnAfterIt) {
  Add(107, "ab cd", "x", 7);
  for (const char* order : {"", "LOWER(T:NAME)"}) {
    int reads = 0;
    std::vector<int32_t> rows = Rows("SUB(T:NAME, 1, 3) = 'ab '", order, &reads);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<int32_t>{105, 107})) << order;
  }
}

TEST_F(ViewKeyRangeTest, RangeLimitsAreEvaluatedWhenReadingStarts) {
  int32_t wanted = 5;
  ASSERT_TRUE(Bind("WANTED", ExpressionVariable::Long(&wanted)));
  View& view = OpenView("T:ID = WANTED", "");
  EXPECT_EQ(ReadAll(view), (std::vector<int32_t>{5}));
  wanted = 77;
  EXPECT_EQ(ReadAll(view), (std::vector<int32_t>{77}));
  // A value the field cannot hold gives no range, and no row.
  view.SetFilter("T:ID = 5.5");
  EXPECT_EQ(ReadAll(view), (std::vector<int32_t>{}));
}

}  // namespace
}  // namespace vaultara::data
