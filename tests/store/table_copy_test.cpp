/*
 * Tests that copying and renaming a table, within one file, into another file or as a whole file,
 * carries over every record, memo and key entry with its number rewritten. They also test that a
 * table keeps the collation it was created with. WithMemo declares the shared table shape. Fill
 * writes three known rows and closes the table. Rows reopens a table and reads it back by walking
 * its data-record entries, so each test compares the rows Fill wrote with the rows read from the
 * target, and record numbers where renumbering matters.
 */
#include <gtest/gtest.h>

#include "data/text/character_tables.h"
#include "store/pages/entry_cursor.h"
#include "tests/store/table_fixture.h"

namespace vaultara::store {
namespace {

namespace err = data::err;

class TableCopyTest : public TableFixture {
 protected:
  // Callers pass create as false for tables that Copy or Rename already produced, because Create
  // on an existing table would start it over with a new number and no records.
  std::unique_ptr<DeclaredTable> WithMemo(const std::string& name, bool create = true) {
    data::RecordDeclarationBuilder b;
    // The name field starts at byte 4, after the LONG, which is why Put and Text use offset 4 and
    // a length of 20.
    b.Long("C:ID").String("C:NAME", 20);
    auto t = Declare(name, b.Build());
    t->fcb.AddKey("C:K_NAME", data::key_flag::kDup, {2});
    // Fill's longest memo is 500 bytes, so it fits in 600 and SetMemo cuts nothing.
    t->fcb.AddMemo("C:NOTES", 600);
    Handle(*t);
    if (create) {
      EXPECT_EQ(t->handle->Create(), 0);
    }
    return t;
  }

  // Fills a table with three records whose memos differ, and returns their
  // names and memos in record order.
  std::vector<std::pair<std::string, std::string>> Fill(DeclaredTable& t) {
    std::vector<std::pair<std::string, std::string>> rows;
    EXPECT_EQ(t.handle->Open(platform::access_mode::kReadWriteDenyNone), 0);
    for (int i = 0; i < 3; ++i) {
      const std::string name = "row " + std::to_string(i);
      // For i = 0, 1, 2 the memos are 100 'a's, 300 'b's and 500 'c's, so a memo moved to the
      // wrong record shows up as a mismatch.
      const std::string memo = std::string(100 + 200 * i, static_cast<char>('a' + i));
      // The record is not cleared between rows; this works because "row 0", "row 1" and "row 2"
      // have the same length, so each name fully overwrites the one before.
      t.Put(4, name);
      t.SetMemo(0, memo);
      EXPECT_EQ(t.handle->Add(), 0);
      rows.emplace_back(name, memo);
    }
    // A key entry in the duplicates form, as the key layer writes one.
    EXPECT_TRUE(t.handle->file()
                    .Insert(StoreEntry(TablePrefix(t.handle->table_number()) + '\0' +
                                           std::string("row 0") + BigEndian(t.handle->current()),
                                       ""))
                    .ok());
    // The entry inserted above joins row 0's text to current(), which is the number of the last
    // added row (row 2). The copy test later looks it up under copied_numbers[2] to show that the
    // number inside the key was rewritten. The commit writes the three adds and this entry
    // together.
    EXPECT_EQ(t.handle->Commit(), 0);
    EXPECT_EQ(t.handle->Close(), 0);
    return rows;
  }

  // The names and memos of a table, in record order, and its record numbers.
  std::vector<std::pair<std::string, std::string>> Rows(DeclaredTable& t,
                                                        std::vector<Identifier>* numbers) {
    std::vector<std::pair<std::string, std::string>> rows;
    EXPECT_EQ(t.handle->Open(platform::access_mode::kReadWriteDenyNone), 0);
    // Every data record of the table has a key that starts with the table prefix and then the
    // data-record kind byte. Seeking to this prefix and stopping when it no longer matches
    // therefore visits exactly this table's records, in key order.
    const std::string prefix =
        TablePrefix(t.handle->table_number()) + char(entry_kind::kDataRecord);
    EntryCursor cursor(t.handle->file());
    EXPECT_TRUE(cursor.Seek(prefix).ok());
    while (cursor.valid() && cursor.entry().key().substr(0, prefix.size()) == prefix) {
      const StoreEntry entry = cursor.entry();
      // FetchEntry loads the record buffer and the memo from the entry, and sets current() to that
      // record's number.
      EXPECT_EQ(t.handle->FetchEntry(entry), 0);
      numbers->push_back(t.handle->current());
      std::string memo(t.memo(0).data(), t.memo(0).size());
      // Strips the space padding that SetMemo added; a memo made only of spaces becomes empty,
      // because npos + 1 wraps to 0.
      memo.erase(memo.find_last_not_of(' ') + 1);
      rows.emplace_back(std::string(data::TrimRight(t.Text(4, 20))), memo);
      EXPECT_TRUE(cursor.Next().ok());
    }
    // The walk must find as many data entries as the table's own record count; the table is left
    // open for the caller to close.
    EXPECT_EQ(Records(t), rows.size());
    return rows;
  }
};

TEST_F(TableCopyTest, CopyAndRenameBetweenFilesRenumberAndKeepEveryMemo) {
  // The target file already holds a record in another table, so the copied rows must take numbers
  // that do not clash with it.
  auto target_other = Simple("target.zph\\!other");  // the target file has entries already
  AddRecord(*target_other, "occupies numbers");
  ASSERT_EQ(target_other->handle->Close(), 0);

  auto source = WithMemo("source.zph\\!items");
  const auto rows = Fill(*source);
  std::vector<Identifier> source_numbers;
  ASSERT_EQ(Rows(*source, &source_numbers), rows);
  const Identifier source_table = source->handle->table_number();
  ASSERT_EQ(source->handle->Close(), 0);

  // Copy works from the closed handle and names another file plus a table; the source stays where
  // it is.
  ASSERT_EQ(source->handle->Copy(PathOf("target.zph") + "\\!copied"), 0);
  auto copied = WithMemo("target.zph\\!copied", false);
  std::vector<Identifier> copied_numbers;
  EXPECT_EQ(Rows(*copied, &copied_numbers), rows);
  ASSERT_EQ(copied_numbers.size(), 3u);
  // The copies are renumbered rather than keeping their source numbers; here every one lies above
  // the source's largest.
  EXPECT_GT(copied_numbers[0], source_numbers[2]);
  // The duplicates-form key entry carries the new record number.
  std::optional<StoreEntry> key;
  // An exact lookup of the duplicates-form key with row 2's new number; the old number would not
  // match.
  ASSERT_TRUE(copied->handle->file()
                  .Find(TablePrefix(copied->handle->table_number()) + '\0' + "row 0" +
                            BigEndian(copied_numbers[2]),
                        &key)
                  .ok());
  EXPECT_TRUE(key.has_value());
  // The counter was raised past every copied number: new records follow.
  copied->Put(4, "after copy");
  ASSERT_EQ(copied->handle->Add(), 0);
  EXPECT_GT(copied->handle->current(), copied_numbers[2]);
  ASSERT_EQ(copied->handle->Commit(), 0);
  ASSERT_EQ(copied->handle->Close(), 0);

  // A rename into another file moves the table, so the source handle, whose name still points at
  // source.zph, then finds nothing.
  ASSERT_EQ(source->handle->Rename(PathOf("target.zph") + "\\!moved"), 0);
  EXPECT_EQ(source->handle->Open(platform::access_mode::kReadWriteDenyNone), err::kFileNotFound);
  auto moved = WithMemo("target.zph\\!moved", false);
  std::vector<Identifier> moved_numbers;
  EXPECT_EQ(Rows(*moved, &moved_numbers), rows);
  EXPECT_GT(moved_numbers[0], copied_numbers[2]);
  ASSERT_EQ(moved->handle->Close(), 0);
  // The source file keeps no entry of the moved table.
  auto probe = WithMemo("source.zph\\!probe");
  ASSERT_EQ(probe->handle->Open(platform::access_mode::kReadWriteDenyNone), 0);
  std::optional<StoreEntry> after;
  ASSERT_TRUE(probe->handle->file().Successor(TablePrefix(source_table), &after).ok());
  ASSERT_TRUE(after.has_value());
  EXPECT_NE(after->key().substr(0, 4), TablePrefix(source_table));
}

TEST_F(TableCopyTest, RenameOntoAnExistingTableFailsAndCopyReplacesIt) {
  auto source = WithMemo("a.zph\\!src");
  const auto rows = Fill(*source);
  auto existing = Simple("b.zph\\!dst");
  AddRecord(*existing, "will go");
  AddRecord(*existing, "will go too");
  ASSERT_EQ(existing->handle->Close(), 0);

  // A rename refuses a target that already exists, with kAccessDenied, and leaves the source
  // untouched.
  EXPECT_EQ(source->handle->Rename(PathOf("b.zph") + "\\!dst"), err::kAccessDenied);
  std::vector<Identifier> numbers;
  EXPECT_EQ(Rows(*source, &numbers), rows);  // the source is untouched
  ASSERT_EQ(source->handle->Close(), 0);

  // A copy onto an existing table replaces it, and the record count check inside Rows shows that
  // both old records are gone.
  ASSERT_EQ(source->handle->Copy(PathOf("b.zph") + "\\!dst"), 0);
  auto replaced = WithMemo("b.zph\\!dst", false);
  numbers.clear();
  EXPECT_EQ(Rows(*replaced, &numbers), rows);
  ASSERT_EQ(replaced->handle->Close(), 0);

  // Within one file a rename keeps the table number; onto itself a copy
  // changes nothing.
  ASSERT_EQ(source->handle->Open(platform::access_mode::kReadWriteDenyNone), 0);
  const Identifier number = source->handle->table_number();
  // Table names are upper-cased, so "SRC" names the source table itself; the copy must succeed and
  // change nothing while the source is open.
  ASSERT_EQ(source->handle->Copy(PathOf("a.zph") + "\\!SRC"), 0);
  ASSERT_EQ(source->handle->Rename(PathOf("a.zph") + "\\!renamed"), 0);
  auto renamed = WithMemo("a.zph\\!renamed", false);
  numbers.clear();
  EXPECT_EQ(Rows(*renamed, &numbers), rows);
  EXPECT_EQ(renamed->handle->table_number(), number);
  ASSERT_EQ(renamed->handle->Close(), 0);

  // A closed table copied to another name in its own file: both tables then
  // hold every row.
  ASSERT_EQ(renamed->handle->Copy(PathOf("a.zph") + "\\!twin"), 0);
  auto twin = WithMemo("a.zph\\!twin", false);
  numbers.clear();
  EXPECT_EQ(Rows(*twin, &numbers), rows);
  EXPECT_NE(twin->handle->table_number(), number);
}

// A name without a table part copies or renames the whole file: copying into a folder keeps the
// file name, and renaming to "renamed" yields renamed.zph.
TEST_F(TableCopyTest, PlainNamesCopyAndRenameTheWholeFile) {
  auto source = WithMemo("whole.zph");
  const auto rows = Fill(*source);
  ASSERT_EQ(platform_.MakeDirectory(PathOf("sub")), 0);
  ASSERT_EQ(source->handle->Copy(PathOf("sub")), 0);
  ASSERT_EQ(source->handle->Rename(PathOf("renamed")), 0);
  EXPECT_FALSE(Exists("whole.zph"));
  for (const char* name : {"sub/whole.zph", "renamed.zph"}) {
    auto t = WithMemo(name, false);
    std::vector<Identifier> numbers;
    EXPECT_EQ(Rows(*t, &numbers), rows) << name;
  }
}

// The current character tables are process-wide and take effect when a table is created. They are
// set before WithMemo creates t and reset before later is created, so each table records different
// tables, and only t's stays custom.
TEST_F(TableCopyTest, ATableKeepsTheCollationItWasCreatedWith) {
  data::CharacterTables custom = data::CharacterTables::Plain();
  custom.SetCollation("zyx");
  data::CurrentCharacterTables() = custom;
  auto t = WithMemo("collate.zph");
  data::ResetCharacterTables();
  // This second table shares collate.zph but keeps Plain, so the collation belongs to each table,
  // not to the file.
  auto later = WithMemo("collate.zph\\!later");

  ASSERT_EQ(t->handle->Open(platform::access_mode::kReadWriteDenyNone), 0);
  // Tables are compared through their SaveLocale form.
  EXPECT_EQ(data::SaveLocale(t->handle->character_tables()), data::SaveLocale(custom));
  EXPECT_EQ(data::SaveLocale(data::CurrentCharacterTables()),
            data::SaveLocale(data::CharacterTables::Plain()));
  ASSERT_EQ(later->handle->Open(platform::access_mode::kReadWriteDenyNone), 0);
  EXPECT_EQ(data::SaveLocale(later->handle->character_tables()),
            data::SaveLocale(data::CharacterTables::Plain()));
  // Emptying and copying keep it too.
  ASSERT_EQ(t->handle->Empty(), 0);
  ASSERT_EQ(t->handle->Commit(), 0);
  // Empty and commit run first, so the copy is made from an emptied table and must still carry the
  // custom collation.
  ASSERT_EQ(t->handle->Copy(PathOf("collate.zph") + "\\!copy"), 0);
  ASSERT_EQ(t->handle->Close(), 0);
  auto copy = WithMemo("collate.zph\\!copy", false);
  ASSERT_EQ(copy->handle->Open(platform::access_mode::kReadWriteDenyNone), 0);
  EXPECT_EQ(data::SaveLocale(copy->handle->character_tables()), data::SaveLocale(custom));
}

}  // namespace
}  // namespace vaultara::store
