/*
 * Tests how a table's keys stay in step with its records through adds, puts and deletes. A
 * duplicate in a key without kDup refuses the whole change. A kNoCase key compares letters of
 * either case as equal, and a kOpt key leaves blank values out. The duplicate check can also be
 * asked directly of the record buffer. Each test declares a record of a long number, a ten-byte
 * name and an eight-byte city, declares keys through the fixture, opens the table, then fills the
 * buffer field by field before each call.
 */
#include <gtest/gtest.h>

#include "data/errors/error_texts.h"
#include "tests/store/key_table_fixture.h"

namespace vaultara::store {
namespace {

namespace err = data::err;
using data::key_flag::kDup;
using data::key_flag::kNoCase;
using data::key_flag::kOpt;

class KeyMaintenanceTest : public KeyTableFixture {
 protected:
  void SetUp() override {
    KeyTableFixture::SetUp();
    data::RecordDeclarationBuilder b;
    b.Long("P:ID").String("P:NAME", 10).String("P:CITY", 8);
    Declare(b);
  }
  // Clearing first keeps fields of the previously added record from carrying over; an empty city
  // is stored as eight spaces by SetString.
  int32_t AddPerson(int32_t id, const std::string& name, const std::string& city = "") {
    Clear();
    SetLong("P:ID", id);
    SetString("P:NAME", name);
    SetString("P:CITY", city);
    return Add();
  }
};

TEST_F(KeyMaintenanceTest, ADuplicateInTheSecondKeyLeavesNoEntryInTheFirst) {
  Key("P:K_ID", 0, {"P:ID"});
  Key("P:K_NAME", 0, {"P:NAME"});
  Open();
  ASSERT_EQ(AddPerson(1, "ANN"), 0);
  // Number 2 is new but the name ANN already has an entry in a key without kDup, so the add is
  // refused; the checks below show that neither the file nor the number key kept anything from it.
  EXPECT_EQ(AddPerson(2, "ANN"), err::kCreatesDuplicateKey);
  EXPECT_EQ(RecordsFile(), 1u);
  EXPECT_EQ(RecordsKey(0), 1u);
  EXPECT_EQ(RecordsKey(1), 1u);
  EXPECT_EQ(Walk(0).size(), 1u);
  Clear();
  SetLong("P:ID", 2);
  // Looking up number 2 in key 0 proves no stray number entry was left behind by the refused add.
  EXPECT_EQ(keys_.GetByKey(*table_, 0), err::kRecordNotFound);
}

TEST_F(KeyMaintenanceTest, APutThatWouldDuplicateChangesNoKey) {
  Key("P:K_ID", 0, {"P:ID"});
  Key("P:K_NAME", 0, {"P:NAME"});
  Open();
  ASSERT_EQ(AddPerson(1, "ANN"), 0);
  ASSERT_EQ(AddPerson(2, "BOB"), 0);
  // Record 2 takes a new number and Ann's name: the name key refuses, and the
  // number key keeps the old number.
  SetLong("P:ID", 7);
  SetString("P:NAME", "ANN");
  // The buffer still holds record 2, the current record after its add, so this put tries to change
  // that record.
  EXPECT_EQ(Put(), err::kCreatesDuplicateKey);
  Clear();
  SetLong("P:ID", 7);
  EXPECT_EQ(keys_.GetByKey(*table_, 0), err::kRecordNotFound);
  SetLong("P:ID", 2);
  ASSERT_EQ(keys_.GetByKey(*table_, 0), 0);
  EXPECT_EQ(std::string(At("P:NAME"), 3), "BOB");
  // A put that changes one key moves exactly that entry.
  SetString("P:NAME", "CAROL");
  ASSERT_EQ(Put(), 0);
  // The name key now holds ANN and CAROL, still two entries, since the old BOB entry was moved
  // rather than copied.
  EXPECT_EQ(RecordsKey(1), 2u);
  SetString("P:NAME", "BOB");
  EXPECT_EQ(keys_.GetByKey(*table_, 1), err::kRecordNotFound);
  // Deleting removes the record's entry from every key.
  SetString("P:NAME", "CAROL");
  ASSERT_EQ(keys_.GetByKey(*table_, 1), 0);
  // Deletes the record just found through the name key, which is record 2.
  ASSERT_EQ(table_->Delete(), 0);
  ASSERT_EQ(table_->Commit(), 0);
  EXPECT_EQ(RecordsKey(0), 1u);
  EXPECT_EQ(RecordsKey(1), 1u);
}

TEST_F(KeyMaintenanceTest, ACaseInsensitiveKeyTakesLettersOfEitherCaseAsEqual) {
  Key("P:K_NAME", kNoCase, {"P:NAME"});
  Open();
  ASSERT_EQ(AddPerson(1, "ABC"), 0);
  EXPECT_EQ(AddPerson(2, "abc"), err::kCreatesDuplicateKey);
  // aBd differs from ABC in its last letter, so even without regard to case it is a new value.
  EXPECT_EQ(AddPerson(3, "aBd"), 0);
  SetString("P:NAME", "Abc");
  ASSERT_EQ(keys_.GetByKey(*table_, 0), 0);
  EXPECT_EQ(GetLong("P:ID"), 1);
}

TEST_F(KeyMaintenanceTest, AnOptionalKeyLeavesBlankValuesOut) {
  Key("P:K_CITY", kOpt | kDup, {"P:CITY"});
  Key("P:K_ID", 0, {"P:ID"});
  Open();
  const char* cities[] = {"ROME", "", "OSLO", "", "", "ROME"};
  // Three of the six cities are non-blank (ROME, OSLO, ROME), and kDup lets the two ROME entries
  // stand, so key 0 counts 3 while the number key counts all 6.
  for (int i = 0; i < 6; ++i) ASSERT_EQ(AddPerson(i + 1, "X", cities[i]), 0);
  EXPECT_EQ(RecordsFile(), 6u);
  EXPECT_EQ(RecordsKey(0), 3u);
  EXPECT_EQ(RecordsKey(1), 6u);
  // Filling in a blank value adds the entry; blanking one removes it.
  SetLong("P:ID", 2);
  ASSERT_EQ(keys_.GetByKey(*table_, 1), 0);
  SetString("P:CITY", "PARIS");
  ASSERT_EQ(Put(), 0);
  SetLong("P:ID", 1);
  ASSERT_EQ(keys_.GetByKey(*table_, 1), 0);
  SetString("P:CITY", "");
  ASSERT_EQ(Put(), 0);
  // Record 2 gained PARIS and record 1 lost ROME, so the city key still has three entries: OSLO,
  // PARIS and the remaining ROME.
  EXPECT_EQ(RecordsKey(0), 3u);
  EXPECT_EQ(Walk(0).size(), 3u);
}

TEST_F(KeyMaintenanceTest, TheDuplicateTestLooksAtKeysWithoutDuplicatesOnly) {
  Key("P:K_ID", 0, {"P:ID"});
  Key("P:K_CITY", kDup, {"P:CITY"});
  Open();
  ASSERT_EQ(AddPerson(1, "ANN", "ROME"), 0);
  bool duplicate = true;
  // The current record does not count against itself.
  ASSERT_EQ(keys_.Duplicate(*table_, std::nullopt, &duplicate), 0);
  EXPECT_FALSE(duplicate);
  Clear();
  // With current set to 0, the buffer's number 1 no longer belongs to the current record, so
  // record 1's entry counts against it below.
  table_->set_current(0);
  SetLong("P:ID", 1);
  SetString("P:CITY", "OSLO");
  ASSERT_EQ(keys_.Duplicate(*table_, std::nullopt, &duplicate), 0);
  EXPECT_TRUE(duplicate);
  // Passing record 1 explicitly keeps its own entries out of the comparison, so the same buffer is
  // no duplicate.
  ASSERT_EQ(keys_.Duplicate(*table_, 1, &duplicate), 0);
  EXPECT_FALSE(duplicate);
  SetLong("P:ID", 2);
  SetString("P:CITY", "ROME");
  // ROME matches record 1, but the city key has kDup and is skipped; number 2 has no entry, so
  // nothing is duplicated.
  ASSERT_EQ(keys_.Duplicate(*table_, std::nullopt, &duplicate), 0);
  EXPECT_FALSE(duplicate);
}

}  // namespace
}  // namespace vaultara::store
