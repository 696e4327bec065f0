/*
 * Tests reading records through keys. It covers the walk order of ascending and descending long
 * and real keys, and string keys that follow the collation stored with the table until a full
 * build. It also covers exact lookup by value, and refetching through a position string. TearDown
 * resets the program's character tables, so a digraph set by one test cannot change the order seen
 * by another.
 */
#include <gtest/gtest.h>

#include "data/errors/error_texts.h"
#include "data/text/character_tables.h"
#include "tests/store/key_table_fixture.h"

namespace vaultara::store {
namespace {

namespace err = data::err;
using data::key_flag::kDup;

class KeyReadingTest : public KeyTableFixture {
 protected:
  void SetUp() override {
    KeyTableFixture::SetUp();
    data::RecordDeclarationBuilder b;
    b.Long("P:ID").Long("P:N").Real("P:R").String("P:NAME", 6);
    Declare(b);
  }
  void TearDown() override {
    KeyTableFixture::TearDown();
    data::ResetCharacterTables();
  }
  int32_t AddRow(int32_t id, int32_t n, double r, const std::string& name) {
    Clear();
    SetLong("P:ID", id);
    SetLong("P:N", n);
    SetReal("P:R", r);
    SetString("P:NAME", name);
    return Add();
  }
};

TEST_F(KeyReadingTest, KeysWalkInTheirDeclaredOrder) {
  Key("P:K_N", kDup, {"P:N"});
  // The leading "-" makes the fixture store a negative component number, which declares the field
  // descending.
  Key("P:K_NDESC", kDup, {"-P:N"});
  Key("P:K_R", kDup, {"P:R"});
  Key("P:K_RDESC", kDup, {"-P:R"});
  Open();
  ASSERT_EQ(AddRow(1, 0, 3.0, "A"), 0);
  ASSERT_EQ(AddRow(2, 1, -1.0, "B"), 0);
  ASSERT_EQ(AddRow(3, -1, 0.0, "C"), 0);
  ASSERT_EQ(AddRow(4, 1, -2.5, "D"), 0);
  EXPECT_EQ(WalkLongs(0, "P:N"), (std::vector<int32_t>{-1, 0, 1, 1}));
  // Descending values 1, 1, 0, -1; the next line shows that the two 1s come in record order 2 then
  // 4.
  EXPECT_EQ(WalkLongs(1, "P:N"), (std::vector<int32_t>{1, 1, 0, -1}));
  // Equal values of a key with duplicates follow their record numbers.
  EXPECT_EQ(WalkLongs(1, "P:ID"), (std::vector<int32_t>{2, 4, 1, 3}));
  EXPECT_EQ(WalkLongs(2, "P:ID"), (std::vector<int32_t>{4, 2, 3, 1}));  // -2.5 -1 0 3
  // Descending reals 3, 0, -1, -2.5 belong to records 1, 3, 2 and 4.
  EXPECT_EQ(WalkLongs(3, "P:ID"), (std::vector<int32_t>{1, 3, 2, 4}));
}

TEST_F(KeyReadingTest, StringKeysUseTheCollationStoredWithTheTable) {
  Key("P:K_NAME", 0, {"P:NAME"});
  // Created while "Æ" sorts as "AE": the table keeps that order even when the
  // program's tables no longer say so.
  data::CurrentCharacterTables().SetDigraphs(
      {"\xC6"
       "AE"});
  Open();
  data::ResetCharacterTables();
  // Dropping the handle and reopening without create makes the key read its collation from the
  // file rather than from the program's now-reset tables.
  table_.reset();
  Open(nullptr, false);
  ASSERT_EQ(AddRow(1, 0, 0, "AF"), 0);
  ASSERT_EQ(AddRow(2, 0, 0, "\xC6Z"), 0);
  ASSERT_EQ(AddRow(3, 0, 0, "AD"), 0);
  // With Æ read as AE, AD < AEZ < AF, which gives records 3, 2, 1.
  EXPECT_EQ(WalkLongs(0, "P:ID"), (std::vector<int32_t>{3, 2, 1}));

  // A full build takes the program's current tables instead.
  table_->set_full_build(true);
  ASSERT_EQ(keys_.BuildFile(*table_), 0);
  // Without the digraph the Æ name sorts after both AD and AF, so the rebuilt key walks records 3,
  // 1, 2.
  EXPECT_EQ(WalkLongs(0, "P:ID"), (std::vector<int32_t>{3, 1, 2}));
}

TEST_F(KeyReadingTest, GetByKeyAndPositionStringsFindTheRecord) {
  Key("P:K_N", kDup, {"P:N"});
  Open();
  ASSERT_EQ(AddRow(1, 5, 0, "A"), 0);
  const uint32_t first = table_->current();
  ASSERT_EQ(AddRow(2, 7, 0, "B"), 0);
  ASSERT_EQ(AddRow(3, 7, 0, "C"), 0);
  const uint32_t third = table_->current();
  Clear();
  SetLong("P:N", 7);
  ASSERT_EQ(keys_.GetByKey(*table_, 0), 0);  // the first of equal values
  EXPECT_EQ(GetLong("P:ID"), 2);
  ASSERT_EQ(table_->Fetch(third), 0);
  // The first four bytes of the position string are the record number in big-endian order, which
  // is what the next check compares.
  const std::string position = keys_.PositionKey(*table_, 0);
  EXPECT_EQ(position.substr(0, 4), BigEndian(third));
  ASSERT_EQ(table_->Fetch(first), 0);
  // The buffer holds record 1, yet the position string alone leads back to record 3.
  ASSERT_EQ(keys_.RegetKey(*table_, 0, position), 0);
  EXPECT_EQ(GetLong("P:ID"), 3);
  // A value and record number that no entry has: 35.
  std::string wrong = position;
  // Record 1 has N = 5, so the value 7 paired with record 1's number matches no entry.
  wrong.replace(0, 4, BigEndian(first));
  EXPECT_EQ(keys_.RegetKey(*table_, 0, wrong), err::kRecordNotFound);
  Clear();
  SetLong("P:N", 6);
  // 6 lies between the stored 5 and 7; GetByKey needs an exact value and does not settle on a
  // neighbour.
  EXPECT_EQ(keys_.GetByKey(*table_, 0), err::kRecordNotFound);
}

}  // namespace
}  // namespace vaultara::store
