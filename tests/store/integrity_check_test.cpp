/*
 * Tests the integrity check and file report of a store holding the people table. WriteTable fills
 * the table through the record layer. Tamper changes stored entries directly in one committed
 * write, which leaves counters and keys out of step. Check opens the file for inspection and
 * returns the problem texts, and the tests look for expected phrases in them. One test runs checks
 * and file reports while a child process commits changes, and expects no problems.
 */
#include "store/diagnostics/integrity_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "store/diagnostics/file_info.h"
#include "store/tables/key_entry.h"
#include "tests/store/child_runner.h"
#include "tests/store/driver_fixture.h"

namespace vaultara::store {
namespace {

class IntegrityCheckTest : public DriverFixture {
 protected:
  // Several tests leave the file damaged on purpose, so check_on_teardown_ is cleared and each
  // test calls Check itself.
  IntegrityCheckTest() { check_on_teardown_ = false; }

  // Writes the people table with a few hundred records, so that the tree
  // has index pages, then lets go of it.
  void WriteTable(int records) {
    CreateWith({});
    ASSERT_EQ(data::Stream(people_->fcb), 0);
    // Names repeat every 37 ids (id % 37), so the duplicate name key holds repeated values; 300
    // records give 37 distinct names.
    for (int id = 1; id <= records; ++id) {
      ASSERT_EQ(people_->Add(id, "name " + std::to_string(id % 37)), 0);
    }
    ASSERT_EQ(data::Close(people_->fcb), 0);
  }

  // An empty result means the file passed. If the file cannot be opened for inspection, the EXPECT
  // records the failure and the list stays empty, so callers that only compare with an empty
  // vector rely on that EXPECT.
  std::vector<std::string> Check(const std::string& password = "") {
    InspectedFile file;
    Status status = OpenForInspection(platform_, path_, password, &file);
    EXPECT_TRUE(status.ok());
    std::vector<std::string> problems;
    if (status.ok()) {
      EXPECT_TRUE(CheckIntegrity(*file, &problems).ok());
    }
    return problems;
  }

  // Changes the stored file directly (no statements): body runs in write
  // mode and is committed.
  template <typename Body>
  void Tamper(Body body) {
    // The file is opened with an empty password and the default mode. body runs between BeginWrite
    // and Commit, so its changes land in one commit. They bypass the record layer's counters,
    // which is what the checks below detect.
    std::unique_ptr<StoreFile> file;
    ASSERT_TRUE(StoreFile::Open(platform_, path_, platform::OpenMode{},
                                platform::Disposition::kOpenExisting, "", &file)
                    .ok());
    ASSERT_TRUE(file->BeginWrite().ok());
    body(*file);
    ASSERT_TRUE(file->Commit().ok());
  }

  // Gives the number of the first listed table, or 0 when none is listed; each caller has exactly
  // one table in the file.
  Identifier TableNumber() {
    InspectedFile file;
    EXPECT_TRUE(OpenForInspection(platform_, path_, "", &file).ok());
    std::vector<StoredTable> tables;
    EXPECT_TRUE(ListTables(*file, &tables).ok());
    return tables.empty() ? 0 : tables[0].number;
  }

  // True when any problem text contains text as a substring, so callers can match part of a
  // message.
  static bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
  }
};

TEST_F(IntegrityCheckTest, SoundFilesHaveNoProblems) {
  WriteTable(0);
  EXPECT_TRUE(Check().empty());
  ASSERT_EQ(data::Open(people_->fcb, platform::access_mode::kReadWriteDenyNone), 0);
  ASSERT_EQ(data::Stream(people_->fcb), 0);
  for (int id = 1; id <= 400; ++id) ASSERT_EQ(people_->Add(id, "n" + std::to_string(id % 7)), 0);
  // Deletes and changes leave it sound too.
  ASSERT_EQ(data::SetFile(people_->fcb), 0);
  // Walks the first 50 records in order from SetFile: even steps delete the current record, odd
  // steps rename it and put it back.
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(data::Next(people_->fcb), 0);
    if (i % 2 == 0) {
      ASSERT_EQ(data::Delete(people_->fcb), 0);
    } else {
      people_->Set(people_->Id(), "changed");
      ASSERT_EQ(data::Put(people_->fcb), 0);
    }
  }
  ASSERT_EQ(data::Close(people_->fcb), 0);
  // Comparing with an empty vector, rather than testing empty(), prints the problems found if the
  // check fails.
  EXPECT_EQ(Check(), std::vector<std::string>());
}

TEST_F(IntegrityCheckTest, FindsADamagedPage) {
  WriteTable(300);
  // Overwrite the middle of the last page of the file.
  auto file = OpenOrFail("people.zph", platform::OpenMode{}, platform::Disposition::kOpenExisting);
  uint64_t size = 0;
  ASSERT_EQ(file->Size(&size), platform::syserr::kOk);
  const std::string junk(200, '\x5a');
  size_t written = 0;
  // The 200 junk bytes cover offsets size - 356 through size - 157; in a 10000-byte file that is
  // 9644 to 9843.
  ASSERT_EQ(file->WriteAt(size - 256 - 100, junk.data(), junk.size(), &written),
            platform::syserr::kOk);
  // The raw handle is released before Check opens the file for inspection.
  file.reset();
  const std::vector<std::string> problems = Check();
  EXPECT_TRUE(Mentions(problems, "damaged")) << ::testing::PrintToString(problems);
}

TEST_F(IntegrityCheckTest, FindsAMissingKeyEntryAndAWrongCounter) {
  WriteTable(3);
  const Identifier table = TableNumber();
  Tamper([&](StoreFile& file) {
    // The first entry of the name key (key number 1).
    std::optional<StoreEntry> entry;
    ASSERT_TRUE(file.Successor(KeyPrefix(table, 1), &entry).ok());
    ASSERT_TRUE(entry.has_value());
    ASSERT_TRUE(file.Delete(entry->key()).ok());
  });
  const std::vector<std::string> problems = Check();
  // Three records were written and one name-key entry removed, so the check reports both the
  // record without an entry and the counter, which still says 3 while the key holds 2.
  EXPECT_TRUE(Mentions(problems, "PEO:K_NAME: record ")) << ::testing::PrintToString(problems);
  EXPECT_TRUE(Mentions(problems, "has no entry"));
  EXPECT_TRUE(Mentions(problems, "counter says 3 entries, the key holds 2"));
}

TEST_F(IntegrityCheckTest, FindsKeyEntriesOfMissingRecordsAndStrayEntries) {
  WriteTable(3);
  const Identifier table = TableNumber();
  Tamper([&](StoreFile& file) {
    // Remove the first record but leave its key entries.
    std::optional<StoreEntry> record;
    ASSERT_TRUE(file.Successor(DataKey(table, 0), &record).ok());
    ASSERT_TRUE(record.has_value());
    ASSERT_TRUE(file.Delete(record->key()).ok());
    // This entry's key starts with table + 1000, a number that no table in the file has, so the
    // check must report it as a stray entry.
    ASSERT_TRUE(file.Insert(StoreEntry(BigEndian(table + 1000) + "\xF3" + BigEndian(1), "x")).ok());
  });
  const std::vector<std::string> problems = Check();
  EXPECT_TRUE(Mentions(problems, "which does not exist")) << ::testing::PrintToString(problems);
  EXPECT_TRUE(Mentions(problems, "data counter says 3 records, the table holds 2"));
  EXPECT_TRUE(Mentions(problems, "belong to no named table"));
}

// check, tables and info read under a reader slot: a commit of another
// process is seen whole or not at all, never as damage.
TEST_F(IntegrityCheckTest, ReadersBesideAWriterSeeOnlyWholeCommits) {
  WriteTable(300);
  // The child adds ids 1000 to 1399 and, for every id divisible by 3, fetches record id - 1 by its
  // id key and rewrites its name.
  ChildRunner writer([&] {
    if (data::Open(people_->fcb, platform::access_mode::kReadWriteDenyNone) != 0) return 1;
    for (int id = 1000; id < 1400; ++id) {
      if (people_->Add(id, "w" + std::to_string(id % 13)) != 0) return 2;
      if (id % 3 == 0) {
        people_->Set(id - 1, "changed");
        if (data::GetFileKey(people_->fcb, *people_->by_id) != 0) return 3;
        // The fetch fills the record buffer with the stored record, so the new name is set again
        // before Put.
        people_->Set(id - 1, "changed");
        if (data::Put(people_->fcb) != 0) return 4;
      }
    }
    return data::Close(people_->fcb) == 0 ? 0 : 5;
  });
  int checks = 0;
  // WaitFor(0) polls without waiting. Checks and file reports repeat while the writer runs, and
  // each opens the file afresh.
  while (!writer.WaitFor(0).has_value()) {
    const std::vector<std::string> problems = Check();
    ASSERT_EQ(problems, std::vector<std::string>()) << "after " << checks << " checks";
    FileInfo info;
    ASSERT_TRUE(ReadFileInfo(platform_, path_, "", &info).ok());
    ASSERT_EQ(info.tables.size(), 1u);
    ++checks;
  }
  EXPECT_EQ(writer.WaitFor(kChildLimitMs), 0);
  // More than two checks must have run beside the writer, so that checks overlapped its commits.
  EXPECT_GT(checks, 2);
  std::printf("[ readers beside a writer ] %d checks\n", checks);
}

TEST_F(IntegrityCheckTest, FileInfoReportsHeaderRegionsAndTables) {
  WriteTable(5);
  FileInfo info;
  ASSERT_TRUE(ReadFileInfo(platform_, path_, "", &info).ok());
  EXPECT_FALSE(info.enciphered);
  EXPECT_FALSE(info.header.JournalPending());
  ASSERT_EQ(info.tables.size(), 1u);
  EXPECT_EQ(info.tables[0].table.name, "PEOPLE");
  EXPECT_EQ(info.tables[0].records, 5u);
  ASSERT_FALSE(info.regions.empty());
  // With no journal pending, the file ends exactly where the page area ends.
  EXPECT_EQ(info.file_size, info.end_of_page_area);
  const std::string report = FormatFileInfo(info);
  EXPECT_NE(report.find("journal: none pending"), std::string::npos) << report;
  EXPECT_NE(report.find("PEOPLE: table number"), std::string::npos) << report;
  EXPECT_NE(report.find("5 records"), std::string::npos) << report;
}

}  // namespace
}  // namespace vaultara::store
