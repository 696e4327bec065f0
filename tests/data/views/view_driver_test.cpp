/*
 * A view declared on the produce table through ViewDriver is driven by the same statements as an
 * open file. These cover open, properties, set, next and previous, positions, skips, writes to the
 * primary table, and close. ReadOn collects the table's current Id after each successful read.
 */
#include "data/views/view_driver.h"

#include <gtest/gtest.h>

#include "tests/data/views/view_table.h"

namespace vaultara::data {
namespace {

// A view's control block answers the file statements like an open file.
class ViewDriverTest : public ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    AddProduce();
    driver_view_.Declare(view_file_, declaration_);
    ClearErrors();
  }
  void TearDown() override {
    // Destroy runs only while the control block still holds state.
    if (view_file_.state() != nullptr) Destroy(view_file_);
    ViewFixture::TearDown();
  }

  std::vector<int32_t> ReadOn(bool forward = true) {
    std::vector<int32_t> ids;
    while ((forward ? data::Next(view_file_) : data::Previous(view_file_)) == 0) {
      ids.push_back(table_->Id());
    }
    // Every read run must end with code 33 set on the view file, not some other error.
    EXPECT_EQ(ErrorCode(), 33);
    EXPECT_EQ(ErrorFile(), &view_file_);
    return ids;
  }

  ViewDriver driver_view_;
  FileControlBlock view_file_;
};

TEST_F(ViewDriverTest, StatementsReadTheView) {
  EXPECT_EQ(data::Next(view_file_), 37) << "not open";
  ASSERT_EQ(Open(view_file_, 0x22), 0);
  ASSERT_EQ(SetProperty(view_file_, view_property::kFilter, "T:ID <> 3"), 0);
  ASSERT_EQ(SetProperty(view_file_, view_property::kOrder, "-T:GRP, LOWER(T:NAME), T:ID"), 0);
  // The order index counts from 1, so index 2 names the second item.
  EXPECT_EQ(GetProperty(view_file_, view_property::kOrder, 2), "LOWER(T:NAME)");
  EXPECT_EQ(GetProperty(view_file_, view_property::kFilter), "T:ID <> 3");
  EXPECT_EQ(GetProperty(view_file_, view_property::kTables), "1");

  ASSERT_EQ(SetFile(view_file_), 0);
  // The filter drops Id 3, so five rows remain, and RecordsFile counts them.
  EXPECT_EQ(ReadOn(), (std::vector<int32_t>{4, 6, 2, 5, 1}));
  EXPECT_EQ(RecordsFile(view_file_), 5);
  ASSERT_EQ(SetFile(view_file_), 0);
  // Reading backward from a fresh Set gives the forward order reversed.
  EXPECT_EQ(ReadOn(false), (std::vector<int32_t>{1, 5, 2, 6, 4}));

  // Set with n from the buffers, positions and skips.
  table_->Set(0, "g", "fruit", 0);
  // The first two order values come from the buffer, group fruit and name g, so the next read
  // gives Id 1.
  ASSERT_EQ(SetView(view_file_, 2), 0);
  ASSERT_EQ(data::Next(view_file_), 0);
  EXPECT_EQ(table_->Id(), 1);
  const std::string position = PositionFile(view_file_);
  ASSERT_EQ(SetFile(view_file_), 0);
  // Skipping 3 from the start lands on the third row of 4, 6, 2.
  ASSERT_EQ(Skip(view_file_, 3), 0);
  EXPECT_EQ(table_->Id(), 2);
  // After ResetFile, Previous yields the saved row first.
  ASSERT_EQ(ResetFile(view_file_, position), 0);
  EXPECT_EQ(ReadOn(false), (std::vector<int32_t>{1, 5, 2, 6, 4}));
  ASSERT_EQ(RegetFile(view_file_, position), 0);
  EXPECT_EQ(table_->Id(), 1);
  // A position that cannot be parsed is refused with 81.
  EXPECT_EQ(ResetFile(view_file_, "not a position"), 81);

  // Writing statements reach the primary table's record of the row.
  table_->Set(1, "plum", "fruit", 3);
  ASSERT_EQ(data::Put(view_file_), 0);
  ASSERT_EQ(data::Delete(view_file_), 0);
  EXPECT_EQ(RecordsFile(table_->fcb), 5);
  // Bytes gives 0 for a view and sets error 80 on the view file.
  EXPECT_EQ(Bytes(view_file_), 0);
  EXPECT_EQ(ErrorCode(), 80);
  EXPECT_EQ(ErrorFile(), &view_file_);
  ASSERT_EQ(Close(view_file_), 0);
  // Once the view is closed, Next fails with 37 as it did before Open.
  EXPECT_EQ(data::Next(view_file_), 37);
}

}  // namespace
}  // namespace vaultara::data
