#include <gtest/gtest.h>

#include "data/files/file_callback.h"
#include "tests/data/views/view_table.h"

namespace vaultara::data {
namespace {

// Things (T) joined to the notes (C) of their group.
class ViewJoinTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    notes_ = std::make_unique<ViewTestTable>(driver_, PathOf("views.zph"), "notes", "C");
    TheScopeStack().BindRecord(notes_->declaration, notes_->record.data(), &notes_->fcb);
    ASSERT_EQ(Create(notes_->fcb), 0);
    ASSERT_EQ(Open(notes_->fcb, 0x42), 0);
    Add(1, "pear", "fruit");
    Add(2, "leek", "veg");
    Add(3, "rock", "none");
    for (auto [id, name, group] :
         {std::tuple{10, "sweet", "fruit"}, {11, "green", "veg"}, {12, "root", "veg"}}) {
      notes_->Set(id, name, group, 0);
      ASSERT_EQ(data::Add(notes_->fcb), 0);
    }
  }
  void TearDown() override {
    view_.reset();
    notes_.reset();
    ViewFixture::TearDown();
  }

  void Join(bool inner, bool by_key = true) {
    ViewJoin join;
    join.child.file = &notes_->fcb;
    join.inner = inner;
    if (by_key) {
      join.key = notes_->fcb.keys[2].get();  // C:K_GRP
      join.parent_fields = {3};              // T:GRP
    } else {
      join.expression = "C:GRP = T:GRP";
    }
    declaration_.primary.joins = {join};
  }

  // Rows as "thing/note" ids (note 0 for a cleared note), read forward, and
  // checked to read the same backwards.
  std::vector<std::string> ReadRows(const std::string& filter, const std::string& order) {
    View& view = OpenView(filter, order);
    std::vector<std::string> rows;
    EXPECT_EQ(view.Set(), 0);
    while (view.Next() == 0) rows.push_back(Current());
    std::vector<std::string> backward;
    EXPECT_EQ(view.Set(), 0);
    while (view.Previous() == 0) backward.push_back(Current());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, rows) << filter << " / " << order;
    return rows;
  }
  std::string Current() const {
    return std::to_string(table_->Id()) + "/" + std::to_string(notes_->Id());
  }

  std::unique_ptr<ViewTestTable> notes_;
};

using Rows = std::vector<std::string>;

TEST_F(ViewJoinTest, OuterJoinGivesAParentWithoutChildOnceWithBlankFieldsInnerDropsIt) {
  for (bool by_key : {true, false}) {
    Join(false, by_key);
    EXPECT_EQ(ReadRows("", "T:ID"), (Rows{"1/10", "2/11", "2/12", "3/0"})) << by_key;
    // The cleared note: zero and blanks.
    ASSERT_EQ(view_->Set(), 0);
    ASSERT_EQ(view_->Previous(), 0);
    EXPECT_EQ(std::string(notes_->record.data() + 4, 18), std::string(18, ' '));
    Join(true, by_key);
    EXPECT_EQ(ReadRows("", "T:ID"), (Rows{"1/10", "2/11", "2/12"})) << by_key;
  }
}

TEST_F(ViewJoinTest, FilterPartsOnTheChildAreTestedOnItsRows) {
  Join(false);
  EXPECT_EQ(ReadRows("C:NAME = 'root'", "T:ID"), (Rows{"2/12"}));
  // The cleared row of a parent without notes is tested too.
  EXPECT_EQ(ReadRows("C:ID = 0", "T:ID"), (Rows{"3/0"}));
  EXPECT_EQ(ReadRows("T:ID >= 2 AND C:NAME <> 'green'", "-T:ID"), (Rows{"3/0", "2/12"}));
  // An order on the child's fields is sorted in memory.
  EXPECT_EQ(ReadRows("", "C:NAME, T:ID"), (Rows{"3/0", "2/11", "2/12", "1/10"}));
  EXPECT_EQ(ReadRows("", "T:GRP, -C:NAME"), (Rows{"1/10", "3/0", "2/12", "2/11"}));
}

TEST_F(ViewJoinTest, PositionsNameTheRowAtEveryLevel) {
  Join(false);
  for (const char* order : {"T:ID", "T:GRP, -C:NAME"}) {
    const Rows rows = ReadRows("", order);
    View& view = *view_;
    ASSERT_EQ(view.Set(), 0);
    std::vector<std::string> positions;
    while (view.Next() == 0) positions.push_back(view.Position());
    ASSERT_EQ(positions.size(), rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
      for (bool forward : {true, false}) {
        ASSERT_EQ(view.Reset(positions[k]), 0);
        ASSERT_EQ(forward ? view.Next() : view.Previous(), 0);
        EXPECT_EQ(Current(), rows[k]) << order;
        const bool inside = forward ? k + 1 < rows.size() : k > 0;
        if (inside) {
          ASSERT_EQ(forward ? view.Next() : view.Previous(), 0);
          EXPECT_EQ(Current(), rows[forward ? k + 1 : k - 1]) << order;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vaultara::data

namespace vaultara::data {
namespace {

// Counts the reads of a table's sequence.
class NextCounter : public FileCallbackInterface {
 public:
  bool OperationStarting(Op op, const OperationCall&, std::string*, std::string*) override {
    if (op == Op::kNext) ++nexts;
    return true;
  }
  bool OperationFinished(Op, const OperationCall&, std::string*, std::string*) override {
    return true;
  }
  int nexts = 0;
};

// A join by expression reads the child through the key its comparisons
// bound, with the parent's values: the same rows as a join by key, without
// reading every note for every thing.
TEST_F(ViewJoinTest, AJoinByExpressionReadsTheChildsKeyRange) {
  NextCounter counter;
  AttachCallback(notes_->fcb, counter);
  for (bool by_key : {true, false}) {
    Join(false, by_key);
    View& view = OpenView("C:NAME <> 'green' OR T:ID = 3", "T:ID");
    ASSERT_EQ(view.Set(), 0);
    counter.nexts = 0;
    std::vector<std::string> rows;
    while (view.Next() == 0) rows.push_back(Current());
    EXPECT_EQ(rows, (Rows{"1/10", "2/12", "3/0"})) << by_key;
    // fruit: its note and the one after; veg: two and the end; none: one.
    EXPECT_EQ(counter.nexts, 6) << by_key;
  }
  DetachCallback(notes_->fcb, counter);
}

}  // namespace
}  // namespace vaultara::data
