/*
 * Tests building the keys of a table with fields P:ID, P:A, P:B and P:NAME. Records added with
 * append get no key entries, and each key is marked out of date from the first such record.
 * BuildFile, BuildKey and BuildDynamic add the missing entries and clear the mark. The tests read
 * key counters, walk entries in key order and compare the record counts of keys and file. The
 * cases are spilling sorts, builds stopped by a write fault or a progress callback and then
 * resumed, a unique key meeting a repeated value, dynamic and filtered indexes, and indexes marked
 * by ordinary adds.
 */
#include <gtest/gtest.h>

#include "data/errors/error_texts.h"
#include "platform/fault_injection.h"
#include "tests/store/key_table_fixture.h"

namespace vaultara::store {
namespace {

namespace err = data::err;
using data::key_flag::kDup;
using data::key_flag::kIndex;

class KeyBuildTest : public KeyTableFixture {
 protected:
  void SetUp() override {
    KeyTableFixture::SetUp();
    data::RecordDeclarationBuilder b;
    b.Long("P:ID").Long("P:A").Long("P:B").String("P:NAME", 12);
    Declare(b);
  }
  // append adds the record without key entries, and commit decides whether the add commits at
  // once; the name is "N" plus the id, so id 12 gives "N12".
  int32_t AddRow(int32_t id, int32_t a, int32_t b, bool append = false, bool commit = true) {
    Clear();
    SetLong("P:ID", id);
    SetLong("P:A", a);
    SetLong("P:B", b);
    SetString("P:NAME", "N" + std::to_string(id));
    return Add(append, commit);
  }
};

TEST_F(KeyBuildTest, AppendMarksTheKeysAndBuildFileAddsExactlyTheMissingEntries) {
  Key("P:K_ID", 0, {"P:ID"});
  Key("P:K_NAME", kDup, {"P:NAME"});
  Open();
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(AddRow(i, 0, 0), 0);
  ASSERT_EQ(AddRow(6, 0, 0, true), 0);
  // current() right after the first appended add is that record's position, and both keys must
  // hold it as their mark.
  const uint32_t first_appended = table_->current();
  for (int i = 7; i <= 15; ++i) ASSERT_EQ(AddRow(i, 0, 0, true), 0);
  for (size_t key = 0; key < 2; ++key) {
    // Each key keeps only the five entries from ordinary adds, while the file holds all 15
    // records.
    EXPECT_EQ(CounterOf(key).out_of_date_from, first_appended);
    EXPECT_EQ(RecordsKey(key), 5u);
  }
  EXPECT_EQ(RecordsFile(), 15u);

  ASSERT_EQ(keys_.BuildFile(*table_), 0);
  for (size_t key = 0; key < 2; ++key) {
    // A mark of 0 means the key is up to date.
    EXPECT_EQ(CounterOf(key).out_of_date_from, 0u);
    EXPECT_EQ(RecordsKey(key), 15u);
    EXPECT_EQ(Walk(key).size(), 15u);
  }
  Clear();
  SetLong("P:ID", 12);
  // Looking up id 12 through the built key and finding name "N12" shows that its entries point at
  // the right records.
  ASSERT_EQ(keys_.GetByKey(*table_, 0), 0);
  EXPECT_EQ(std::string(At("P:NAME"), 3), "N12");
  // A second build finds nothing to do.
  ASSERT_EQ(keys_.BuildFile(*table_), 0);
  EXPECT_EQ(RecordsKey(0), 15u);
}

TEST_F(KeyBuildTest, ASpillingBuildGivesTheSameKeyAsOneInMemory) {
  Key("P:K_A", kDup, {"-P:A", "P:B"});
  Open();
  // A is (i * 7919) % 61, between 0 and 60, so most values repeat and the key allows duplicates; i
  // = 1 gives A = 50 and B = 1.
  for (int i = 0; i < 3000; ++i) ASSERT_EQ(AddRow(i, (i * 7919) % 61, i % 13, true, false), 0);
  ASSERT_EQ(table_->Commit(), 0);
  table_->set_full_build(true);
  ASSERT_EQ(keys_.BuildKey(*table_, 0), 0);
  const std::vector<uint32_t> in_memory = Walk(0);
  BuildSettings small;
  small.sorter_memory = 500;  // many runs, spilled to a temporary file
  ASSERT_EQ(keys_.BuildKey(*table_, 0, small), 0);
  // The spilled build must give the same record positions in the same order as the in-memory one.
  EXPECT_EQ(Walk(0), in_memory);
  EXPECT_EQ(RecordsKey(0), 3000u);
  // Descending on A, then ascending on B.
  const std::vector<int32_t> a = WalkLongs(0, "P:A");
  // A read in reverse is ascending, so A itself descends along the key.
  EXPECT_TRUE(std::is_sorted(a.rbegin(), a.rend()));
}

TEST_F(KeyBuildTest, ABuildInterruptedByAFaultResumesFromItsMark) {
  Key("P:K_ID", 0, {"P:ID"});
  platform::FaultInjection faults(platform_);
  Open(&faults);
  // Ids run from 2000 down to 1, so key order is the reverse of the order in which records were
  // appended.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(AddRow(2000 - i, 0, 0, true, false), 0);
  ASSERT_EQ(table_->Commit(), 0);
  // Appended records leave key 0 marked, so the mark is the position the build starts from.
  const uint32_t mark = CounterOf(0).out_of_date_from;
  ASSERT_NE(mark, 0u);
  BuildSettings settings;
  settings.commit_pages = 2;  // commit often
  // The disk fills up part-way (a single failed write may fall where a
  // commit is already durable, which does not stop the build).
  faults.ShortWritesFrom(40);
  // The build fails once writes fall short; commits made before that stay in the file.
  EXPECT_NE(keys_.BuildKey(*table_, 0, settings), 0);
  faults.Reset();
  table_.reset();
  Open(&faults, false);
  // What the last commit kept is counted, and the key is still marked.
  const Counter kept = CounterOf(0);
  EXPECT_EQ(kept.out_of_date_from, mark);
  EXPECT_GT(kept.count, 0u);
  EXPECT_LT(kept.count, 2000u);
  EXPECT_EQ(Walk(0).size(), kept.count);
  // Reopened without faults, the same build resumes from the mark and clears it, and the key then
  // holds all 2000 ids in ascending order.
  ASSERT_EQ(keys_.BuildKey(*table_, 0, settings), 0);
  EXPECT_EQ(CounterOf(0).out_of_date_from, 0u);
  EXPECT_EQ(RecordsKey(0), 2000u);
  const std::vector<int32_t> ids = WalkLongs(0, "P:ID");
  ASSERT_EQ(ids.size(), 2000u);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
}

TEST_F(KeyBuildTest, ACancelledBuildStopsWith93AndAnotherFinishesIt) {
  Key("P:K_ID", 0, {"P:ID"});
  Open();
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(AddRow(i, 0, 0, true), 0);
  const std::string before(record_.data(), record_.size());
  BuildSettings cancelling;
  // The callback runs every 16 records read and cancels by returning true: it sees 16, then 32,
  // then stops the build at 48.
  cancelling.progress.interval = 16;
  uint64_t reported = 0;
  cancelling.progress.report = [&](uint64_t read) {
    reported = read;
    return read >= 48;
  };
  EXPECT_EQ(keys_.BuildKey(*table_, 0, cancelling), err::kBuildCancelled);
  EXPECT_EQ(reported, 48u);
  // The cancelled key stays marked, so a later build knows it still has work to do.
  EXPECT_NE(CounterOf(0).out_of_date_from, 0u);
  // The record buffer is the program's again after the build.
  EXPECT_EQ(std::string(record_.data(), record_.size()), before);
  // A build with default settings then completes all 100 entries.
  ASSERT_EQ(keys_.BuildKey(*table_, 0), 0);
  EXPECT_EQ(RecordsKey(0), 100u);
}

TEST_F(KeyBuildTest, ABuildMeetingARepeatedValueLeavesItOutAndStaysMarkedFromIt) {
  Key("P:K_A", 0, {"P:A"});
  Open();
  // A runs 1, 2, 3, 4, 2, 6, so on this key declared without kDup the fifth row repeats the second
  // row's value.
  for (int i = 1; i <= 6; ++i) ASSERT_EQ(AddRow(i, i == 5 ? 2 : i, 0, true), 0);
  const uint32_t first = CounterOf(0).out_of_date_from;
  EXPECT_EQ(keys_.BuildKey(*table_, 0), err::kCreatesDuplicateKey);
  EXPECT_EQ(RecordsKey(0), 5u);
  // Record 5 (the fifth appended) repeats the value of record 2.
  EXPECT_EQ(CounterOf(0).out_of_date_from, first + 4);
}

TEST_F(KeyBuildTest, BuildDynOrdersByTheNamedComponentsAndRefusesUnknownNames) {
  Key("P:DYN", kIndex, {});
  Open();
  const int32_t rows[][2] = {{1, 5}, {3, 2}, {1, 1}, {2, 9}, {3, 1}};
  for (int i = 0; i < 5; ++i) ASSERT_EQ(AddRow(i + 1, rows[i][0], rows[i][1]), 0);
  // An index declared without components is not maintained by changes.
  EXPECT_TRUE(Walk(0).empty());
  // Ordering is A descending, then B ascending: A = 3 gives ids 5 and 2 (B 1, 2), A = 2 gives id
  // 4, and A = 1 gives ids 3 and 1 (B 1, 5).
  ASSERT_EQ(keys_.BuildDynamic(*table_, 0, "-P:A, +P:B"), 0);
  EXPECT_EQ(WalkLongs(0, "P:ID"), (std::vector<int32_t>{5, 2, 4, 3, 1}));
  EXPECT_EQ(RecordsKey(0), 5u);
  // A misspelled field name and an empty text both give kInvalidIndexString.
  EXPECT_EQ(keys_.BuildDynamic(*table_, 0, "-P:A,+P:BB"), err::kInvalidIndexString);
  EXPECT_EQ(keys_.BuildDynamic(*table_, 0, ""), err::kInvalidIndexString);
  // A filter picks the records indexed.
  ASSERT_EQ(keys_.BuildDynamicFiltered(*table_, 0, "P:B",
                                       [&](const char* buffer) {
                                         int32_t a;
                                         // The filter reads P:A at offset 4, right after the
                                         // 4-byte P:ID, and keeps rows whose A is not 3; ordered
                                         // by B these are ids 3, 1, 4 (B 1, 5, 9).
                                         std::memcpy(&a, buffer + 4, 4);
                                         return a != 3;
                                       }),
            0);
  EXPECT_EQ(WalkLongs(0, "P:ID"), (std::vector<int32_t>{3, 1, 4}));
}

TEST_F(KeyBuildTest, AnIndexIsMarkedByChangesAndBuiltFromTheMark) {
  Key("P:K_ID", 0, {"P:ID"});
  Key("P:IX_B", kIndex, {"P:B"});
  Open();
  // B is 10 - i, so ids 1 to 4 get B values 9, 8, 7, 6.
  for (int i = 1; i <= 4; ++i) ASSERT_EQ(AddRow(i, 0, 10 - i), 0);
  // Ordinary adds give the index no entries and leave it marked out of date.
  EXPECT_EQ(RecordsKey(1), 0u);
  EXPECT_NE(CounterOf(1).out_of_date_from, 0u);
  ASSERT_EQ(keys_.BuildFile(*table_), 0);  // indexes are not part of it
  EXPECT_EQ(RecordsKey(1), 0u);
  ASSERT_EQ(keys_.BuildKey(*table_, 1), 0);
  // Built on its own, the index orders by ascending B, so the ids come out reversed.
  EXPECT_EQ(WalkLongs(1, "P:ID"), (std::vector<int32_t>{4, 3, 2, 1}));
  EXPECT_EQ(CounterOf(1).out_of_date_from, 0u);
}

}  // namespace
}  // namespace vaultara::store
