/*
 * Checks PackedListReader against hand-built byte strings. Initialise and AppendLayoutItem set a
 * layout of items bound to variables, and SetSource hands over the data. Each Next then fills the
 * bound variables from one record and returns 0, or returns 5 once the list ends. The cases cover
 * each termination style (a one- or two-byte record count, reading to the end, a terminator
 * record) and data cut short inside a record.
 */
#include "framework/data/packed_list_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vaultara::framework {
namespace {

// Casts each int to char, so values above 127 such as 0xBD or 200 become single raw bytes.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// A reader of (control number, tip text) records, as the toolbar reads them.
class PackedListReaderTest : public ::testing::Test {
 protected:
  // Binds a packed unsigned short to control_ and then a counted text to the 40-character tip_
  // buffer, so each record is read as the number first and the text second.
  void Layout(uint8_t termination) {
    reader_.Initialise(termination);
    reader_.AppendLayoutItem(PackedUShort, AnyValue::Refer(control_));
    reader_.AppendLayoutItem(PackedCountedText,
                             AnyValue::Refer(data::FieldType::kString, tip_.data(), tip_.size()));
  }
  std::string Tip() const {
    std::string t(tip_.data(), tip_.size());
    // Drops trailing spaces, which the tests treat as the buffer's padding; an all-space buffer
    // makes find_last_not_of return npos, and npos + 1 wraps to 0, so the result is an empty
    // string.
    return t.substr(0, t.find_last_not_of(' ') + 1);
  }

  PackedListReader reader_;
  int32_t control_ = 0;
  std::array<char, 40> tip_{};
};

TEST_F(PackedListReaderTest, ATipTableWithACountByte) {
  Layout(PackedCount8);
  const std::string tip = "Save changes and go to last record";
  // Count byte 2, then for each record the number low byte first (0xBD + 0x0B * 256 = 3005), a
  // length byte and that many characters.
  std::string data =
      Bytes({2, 0xBD, 0x0B, static_cast<int>(tip.size())}) + tip + Bytes({0xBE, 0x0B, 0});
  reader_.SetSource(data);
  ASSERT_EQ(reader_.Next(), 0);
  EXPECT_EQ(control_, 3005);
  EXPECT_EQ(Tip(), tip);
  ASSERT_EQ(reader_.Next(), 0) << "a text of length 0 is empty and takes one byte";
  EXPECT_EQ(control_, 3006);
  EXPECT_EQ(Tip(), "");
  EXPECT_EQ(reader_.Next(), 5);

  // New data starts again at record 1.
  reader_.SetSource(Bytes({1, 0x01, 0x00, 1, 'x'}));
  EXPECT_EQ(reader_.RecordPnt, 1);
  ASSERT_EQ(reader_.Next(), 0);
  EXPECT_EQ(control_, 1);
  EXPECT_EQ(Tip(), "x");
  EXPECT_EQ(reader_.Next(), 5);

  reader_.SetSource(Bytes({0}));
  EXPECT_EQ(reader_.Next(), 5) << "a count of 0";
}

TEST_F(PackedListReaderTest, EveryTerminationAndItemType) {
  Layout(PackedCount16);
  reader_.SetSource(Bytes({1, 0, 7, 0, 2, 'o', 'k'}));
  ASSERT_EQ(reader_.Next(), 0);
  EXPECT_EQ(control_, 7);
  EXPECT_EQ(reader_.Next(), 5);

  Layout(PackedToEnd);
  reader_.SetSource(Bytes({1, 0, 1, 'a', 2, 0, 1, 'b'}));
  EXPECT_EQ(reader_.Next(), 0);
  EXPECT_EQ(reader_.Next(), 0);
  EXPECT_EQ(Tip(), "b");
  EXPECT_EQ(reader_.Next(), 5);

  // Until a record whose first item is the marker, which it keeps.
  reader_.Initialise(PackedTerminator);
  reader_.TerminatorValue = "END";
  int32_t number = 0, small = 0, byte = 0;
  reader_.AppendLayoutItem(PackedZeroEndedText,
                           AnyValue::Refer(data::FieldType::kString, tip_.data(), tip_.size()));
  reader_.AppendLayoutItem(PackedLong, AnyValue::Refer(number));
  reader_.AppendLayoutItem(PackedShort, AnyValue::Refer(small));
  reader_.AppendLayoutItem(PackedByte, AnyValue::Refer(byte));
  // The long reads 01 00 02 00 low byte first as 0x00020001, the signed short FE FF as -2, and the
  // byte 200 as 200.
  reader_.SetSource(std::string("one\0", 4) + Bytes({0x01, 0x00, 0x02, 0x00, 0xFE, 0xFF, 200}) +
                    std::string("END\0", 4) + Bytes({9, 9, 9, 9, 9, 9, 9}));
  ASSERT_EQ(reader_.Next(), 0);
  EXPECT_EQ(Tip(), "one");
  EXPECT_EQ(number, 0x00020001);
  EXPECT_EQ(small, -2);
  EXPECT_EQ(byte, 200);
  EXPECT_EQ(reader_.Next(), 5);
  EXPECT_EQ(Tip(), "END");
  reader_.Kill();
}

TEST_F(PackedListReaderTest, DataShorterThanItsRecordsEndsTheList) {
  Layout(PackedCount8);
  for (const std::string& data :
       {Bytes({3, 1, 0, 5, 'a'}), Bytes({3, 1}), Bytes({3}), Bytes({3, 1, 0})}) {
    reader_.SetSource(data);
    EXPECT_EQ(reader_.Next(), 5) << data.size();
  }
  reader_.Initialise(PackedToEnd);
  reader_.AppendLayoutItem(PackedZeroEndedText,
                           AnyValue::Refer(data::FieldType::kString, tip_.data(), tip_.size()));
  reader_.SetSource("no end");
  EXPECT_EQ(reader_.Next(), 5);
}

}  // namespace
}  // namespace vaultara::framework
