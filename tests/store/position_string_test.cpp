/*
 * Checks that MakePosition puts a record number big-endian in front of a value, and that
 * ReadPosition splits it again and pads short input with zero bytes.
 */
#include "store/tables/position_string.h"

#include <gtest/gtest.h>

#include <string>

namespace vaultara::store {
namespace {

TEST(PositionString, CarriesTheRecordNumberBigEndianThenTheValue) {
  const std::string position = MakePosition(0x01020304, "key");
  EXPECT_EQ(position, "\x01\x02\x03\x04key");
  uint32_t record = 0;
  std::string value;
  // Asking for 5 value bytes from a 3-byte value gives two trailing zero bytes.
  ReadPosition(position, 5, &record, &value);
  EXPECT_EQ(record, 0x01020304u);
  EXPECT_EQ(value, std::string("key\0\0", 5));
  // One byte supplies only the record's high byte; the rest reads as zero.
  ReadPosition("\x01", 2, &record, &value);  // short texts read as zero-filled
  EXPECT_EQ(record, 0x01000000u);
  EXPECT_EQ(value, std::string(2, '\0'));
}

}  // namespace
}  // namespace vaultara::store
