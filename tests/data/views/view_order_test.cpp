#include <gtest/gtest.h>

#include "tests/data/views/view_table.h"

namespace vaultara::data {
namespace {

class ViewOrderTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    AddProduce();
  }
};

TEST_F(ViewOrderTest, NoOrderReadsEveryRecordInRecordOrder) {
  View& view = OpenView("", "");
  EXPECT_EQ(view.OrderKey(), nullptr);
  EXPECT_EQ(ReadAll(view), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(ReadAll(view, false), (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(view.Records(), 6);
}

TEST_F(ViewOrderTest, KeyCoversFirstItemTiesSortedInMemoryBothDirections) {
  View& view = OpenView("", "T:GRP, T:NAME");
  ASSERT_NE(view.OrderKey(), nullptr);
  EXPECT_EQ(view.OrderKey()->label, "T:K_GRP");
  EXPECT_EQ(view.ServedItems(), 1);
  // fruit: Apple < fig < pear (plain collation: upper case first); veg:
  // apple < bean < leek.
  const std::vector<int32_t> expected{2, 5, 1, 4, 6, 3};
  EXPECT_EQ(ReadAll(view), expected);
  EXPECT_EQ(ReadAll(view, false), Reversed(expected));
  // A second item descending sorts the ties the other way.
  view.SetOrder("T:GRP, -T:NAME");
  EXPECT_EQ(ReadAll(view), (std::vector<int32_t>{1, 5, 2, 3, 6, 4}));
}

TEST_F(ViewOrderTest, KeyChosenForTheItemsItServes) {
  struct Case {
    const char* order;
    const char* key;  // nullptr: no key serves item 1
    int32_t served;
  } cases[] = {
      {"T:ID", "T:K_ID", 1},
      {"LOWER(T:NAME)", "T:K_NAME", 1},
      // The name key ignores case: it holds names in lower case, which sort
      // as upper case does only when nothing sorts between "Z" and "a".
      {"UPPER(T:NAME)", nullptr, 0},
      {"T:NAME", nullptr, 0},
      {"T:GRP, -T:RANK", "T:K_GRPRANK", 2},
      {"-T:GRP, T:RANK", "T:K_GRPRANK", 2},
      {"T:GRP, T:RANK", "T:K_GRP", 1},
      {"T:RANK", nullptr, 0},
  };
  for (const Case& c : cases) {
    View& view = OpenView("", c.order);
    const KeyControlBlock* key = view.OrderKey();
    EXPECT_EQ(key == nullptr ? std::string() : key->label, c.key == nullptr ? "" : c.key)
        << c.order;
    EXPECT_EQ(view.ServedItems(), c.served) << c.order;
  }
}

TEST_F(ViewOrderTest, DescendingFirstItemReadsAscendingKeyBackwards) {
  View& view = OpenView("", "-T:GRP, T:RANK");
  // veg by rank: leek(1), bean(2), apple(7); fruit: pear(3), then fig and
  // Apple (both 5), the key's order of equal values read backwards.
  const std::vector<int32_t> expected{3, 6, 4, 1, 5, 2};
  EXPECT_EQ(ReadAll(view), expected);
  EXPECT_EQ(ReadAll(view, false), Reversed(expected));
}

TEST_F(ViewOrderTest, FilterAndOrderWithoutKeySortsTheWholeResult) {
  View& view = OpenView("T:RANK >= 3", "-T:RANK, T:ID");
  EXPECT_EQ(view.OrderKey(), nullptr);
  EXPECT_EQ(ReadAll(view), (std::vector<int32_t>{4, 2, 5, 1}));
  EXPECT_EQ(ReadAll(view, false), (std::vector<int32_t>{1, 5, 2, 4}));
  EXPECT_EQ(view.Records(), 4);
}

TEST_F(ViewOrderTest, TurningAtTheEndsAndPastThem) {
  View& view = OpenView("", "T:GRP, T:NAME");
  ASSERT_EQ(view.Set(), 0);
  for (int32_t id : {2, 5, 1, 4}) {
    ASSERT_EQ(view.Next(), 0);
    EXPECT_EQ(table_->Id(), id);
  }
  ASSERT_EQ(view.Previous(), 0);
  EXPECT_EQ(table_->Id(), 1);
  ASSERT_EQ(view.Previous(), 0);
  EXPECT_EQ(table_->Id(), 5);
  ASSERT_EQ(view.Skip(3), 0);
  EXPECT_EQ(table_->Id(), 6);
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(view.Next(), 33);
  EXPECT_EQ(table_->Id(), 3);  // the buffers keep the last row read
  ASSERT_EQ(view.Previous(), 0);
  EXPECT_EQ(table_->Id(), 3);
  ASSERT_EQ(view.Previous(), 0);
  EXPECT_EQ(table_->Id(), 6);
}

TEST_F(ViewOrderTest, PositionsResetAndRegetInsideSortedGroups) {
  View& view = OpenView("", "T:GRP, T:NAME");
  ASSERT_EQ(view.Set(), 0);
  std::vector<std::string> positions;
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(view.Next(), 0);
    positions.push_back(view.Position());
  }
  const std::vector<int32_t> expected{2, 5, 1, 4, 6, 3};
  for (size_t i = 0; i < positions.size(); ++i) {
    ExpectResetReads(view, positions[i], expected, i);
    ASSERT_EQ(view.Reget(positions[i]), 0);
    EXPECT_EQ(table_->Id(), expected[i]);
  }
  EXPECT_EQ(view.Reset("garbage"), 81);
}

TEST_F(ViewOrderTest, SetWithValuesStartsAtTheFirstRowAtOrAfterThem) {
  View& view = OpenView("", "T:GRP, T:NAME");
  table_->Set(0, "bean", "veg", 0);
  ASSERT_EQ(view.Set(2), 0);
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(table_->Id(), 6);
  table_->Set(0, "", "veg", 0);
  ASSERT_EQ(view.Set(1), 0);
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(table_->Id(), 4);
  table_->Set(0, "", "zzz", 0);
  ASSERT_EQ(view.Set(1), 0);
  EXPECT_EQ(view.Next(), 33);

  // Through a key whose second component descends, read either way: the
  // key is sought on the values, the components after them at their start.
  struct Case {
    const char* order;
    const char* group;
    int32_t rank;
    int32_t n;
    int32_t id;
  };
  for (const Case& c :
       {Case{"T:GRP, -T:RANK, T:ID", "veg", 0, 1, 4}, Case{"T:GRP, -T:RANK, T:ID", "veg", 2, 2, 6},
        Case{"T:GRP, -T:RANK, T:ID", "fruit", 4, 2, 1},
        Case{"-T:GRP, T:RANK, T:ID", "veg", 9, 1, 3},
        Case{"-T:GRP, T:RANK, T:ID", "fruit", 4, 2, 2}, Case{"-T:GRP, T:RANK", "fruit", 6, 2, 0}}) {
    View& keyed = OpenView("", c.order);
    EXPECT_EQ(keyed.ServedItems(), 2) << c.order;
    table_->Set(0, "", c.group, c.rank);
    ASSERT_EQ(keyed.Set(c.n), 0);
    if (c.id == 0) {
      EXPECT_EQ(keyed.Next(), 33) << c.order;
      continue;
    }
    ASSERT_EQ(keyed.Next(), 0) << c.order;
    EXPECT_EQ(table_->Id(), c.id) << c.order << " " << c.group << " " << c.rank;
  }
}

TEST_F(ViewOrderTest, ErrorsThroughTheErrorState) {
  View view(declaration_);
  EXPECT_EQ(view.Next(), 37);
  ASSERT_EQ(view.Open(), 0);
  view.SetFilter("T:NOSUCH = 1");
  EXPECT_EQ(view.Next(), 801);
  view.SetFilter("T:ID = ");
  EXPECT_EQ(view.Next(), 800);
  view.SetFilter("");
  view.SetOrder("T:ID, (");
  EXPECT_EQ(view.Next(), 800);
  view.SetOrder(" -T:GRP ,T:ID");
  EXPECT_EQ(view.OrderItemText(1), "-T:GRP");
  EXPECT_EQ(view.OrderItemText(2), "T:ID");
  EXPECT_EQ(view.OrderItemText(3), "");
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(table_->Id(), 3);
}

TEST_F(ViewOrderTest, WritingStatementsActOnTheCurrentRowsRecord) {
  View& view = OpenView("", "T:GRP, T:NAME");
  ASSERT_EQ(view.Set(), 0);
  ASSERT_EQ(view.Next(), 0);  // Apple, id 2, with fig and pear read into the group
  table_->Set(2, "Apricot", "fruit", 5);
  ASSERT_EQ(view.Put(), 0);
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(table_->Id(), 5);
  ASSERT_EQ(view.Delete(), 0);
  // The deleted row is passed over both ways.
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(table_->Id(), 1);
  ASSERT_EQ(view.Previous(), 0);
  EXPECT_EQ(table_->Id(), 2);
  table_->Set(0, "", "", 0);
  EXPECT_EQ(view.Records(), 5);
  EXPECT_EQ(ReadAll(view), (std::vector<int32_t>{2, 1, 4, 6, 3}));
  ASSERT_EQ(view.Set(), 0);
  ASSERT_EQ(view.Next(), 0);
  EXPECT_EQ(std::string(table_->record.data() + 4, 7), "Apricot");
}

// A view that projects some fields of its table reads those alone: the
// others keep what the program put in the buffer, and a put through the view
// keeps their values on file.
TEST_F(ViewOrderTest, OnlyProjectedFieldsAreReadAndPutKeepsTheOthers) {
  declaration_.primary.fields = {1, 2};  // T:ID, T:NAME
  View& view = OpenView("T:RANK >= 3", "T:GRP, -T:NAME");
  table_->Set(0, "", "zz", 99);
  ASSERT_EQ(view.Set(), 0);
  ASSERT_EQ(view.Next(), 0);
  ASSERT_EQ(view.Next(), 0);  // fig, id 5, with pear and Apple read meanwhile
  EXPECT_EQ(table_->Id(), 5);
  EXPECT_EQ(std::string(table_->record.data() + 4, 3), "fig");
  EXPECT_EQ(std::string(table_->record.data() + 16, 2), "zz") << "the group is not projected";
  std::memcpy(table_->record.data() + 4, "kiwi", 4);
  ASSERT_EQ(view.Put(), 0);
  table_->Set(5, "", "", 0);
  ASSERT_EQ(GetFileKey(table_->fcb, *table_->fcb.keys[0]), 0);
  EXPECT_EQ(std::string(table_->record.data() + 4, 4), "kiwi");
  EXPECT_EQ(std::string(table_->record.data() + 16, 5), "fruit");
  int32_t rank = 0;
  std::memcpy(&rank, table_->record.data() + 22, 4);
  EXPECT_EQ(rank, 5);
}

// A row read again under watch and written back after another handle changed
// its record fails with 89 and leaves the other's change; unwatched, the
// write goes through.
TEST_F(ViewOrderTest, AWatchedRowChangedByAnotherIsNotOverwritten) {
  ViewTestTable other(driver_, PathOf("views.zph"), "things");
  ASSERT_EQ(Open(other.fcb, 0x42), 0);
  View& view = OpenView("", "T:GRP, T:NAME");
  ASSERT_EQ(view.Set(), 0);
  ASSERT_EQ(view.Next(), 0);  // Apple, id 2
  const std::string position = view.Position();
  for (bool watched : {true, false}) {
    if (watched) {
      ASSERT_EQ(view.Watch(), 0);
    }
    ASSERT_EQ(view.Reget(position), 0);
    other.Set(2, "", "", 0);
    ASSERT_EQ(GetFileKey(other.fcb, *other.fcb.keys[0]), 0);
    other.Set(2, watched ? "Apricot" : "Avocado", "fruit", 5);
    ASSERT_EQ(Put(other.fcb), 0);

    table_->Set(2, "Banana", "fruit", 5);
    EXPECT_EQ(view.Put(), watched ? 89 : 0);
    table_->Set(2, "", "", 0);
    ASSERT_EQ(GetFileKey(table_->fcb, *table_->fcb.keys[0]), 0);
    EXPECT_EQ(std::string(table_->record.data() + 4, 7), watched ? "Apricot" : "Banana ");
  }
  // Watched and unchanged, the write goes through.
  ASSERT_EQ(view.Set(), 0);
  ASSERT_EQ(view.Next(), 0);
  ASSERT_EQ(view.Watch(), 0);
  ASSERT_EQ(view.Reget(view.Position()), 0);
  table_->Set(table_->Id(), "Cherry", "fruit", 5);
  EXPECT_EQ(view.Put(), 0);
  view_.reset();
}

}  // namespace
}  // namespace vaultara::data
