/*
 * Tests how a table handle stores memo and blob fields as segment entries beside each record, and
 * how add, put, delete, watch, NOMEMO, OEM mode and key maintenance affect them. WithMemos
 * declares fixed fields at offsets 0 (LONG), 4 (20-byte STRING), 24 (CSTRING) and 30 (PSTRING),
 * then memo 0 (a 300-byte text memo) and memo 1 (a blob). Segments and StoredRecord read the
 * file's entries directly under memo and data keys, so each test sees what was really written.
 * Calling WithMemos with create false opens a second buffer on an existing file.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/code_page.h"
#include "store/pages/entry_cursor.h"
#include "tests/store/table_fixture.h"

namespace vaultara::store {
namespace {

namespace err = data::err;

// Fixture for tables with memos, plus helpers that inspect the stored entries behind a handle.
class RecordMemoTest : public TableFixture {
 protected:
  // A LONG, a 20-byte STRING, a 6-byte CSTRING and PSTRING, a text memo of
  // 300 and a blob; created first unless it is a second buffer of a table.
  std::unique_ptr<DeclaredTable> WithMemos(const std::string& name, uint8_t attributes = 0,
                                           bool create = true) {
    data::RecordDeclarationBuilder b;
    b.Long("M:ID").String("M:NAME", 20).CString("M:C", 6).PString("M:P", 6);
    // kCreate is always set; the caller's attributes, such as kOem, are added to it.
    auto t = Declare(name, b.Build(), data::attribute::kCreate | attributes);
    // Memos are numbered in the order they are added: NOTES is 0 and BLOB is 1.
    t->fcb.AddMemo("M:NOTES", 300);
    t->fcb.AddMemo("M:BLOB", 0, data::memo_flag::kBlob);
    Handle(*t);
    // A second buffer passes false so the existing file and its records are kept.
    if (create) {
      EXPECT_EQ(t->handle->Create(), 0);
    }
    // The deny-none mode lets a second buffer open the same file at the same time.
    EXPECT_EQ(t->handle->Open(platform::access_mode::kReadWriteDenyNone), 0);
    return t;
  }

  // The segments stored for memo of record: their lengths, in order.
  std::vector<size_t> Segments(DeclaredTable& t, Identifier record, uint8_t memo) {
    // Every segment key of this memo starts with the table's memo prefix for the record plus the
    // memo number, so the walk stops at the first key outside it.
    const std::string prefix = MemoPrefix(t.handle->table_number(), record) + char(memo);
    EntryCursor cursor(t.handle->file());
    EXPECT_TRUE(cursor.Seek(prefix).ok());
    std::vector<size_t> lengths;
    while (cursor.valid() && cursor.entry().key().substr(0, prefix.size()) == prefix) {
      lengths.push_back(cursor.entry().data().size());
      EXPECT_TRUE(cursor.Next().ok());
    }
    return lengths;
  }

  std::string StoredRecord(DeclaredTable& t, Identifier record) {
    std::optional<StoreEntry> entry;
    EXPECT_TRUE(t.handle->file().Find(DataKey(t.handle->table_number(), record), &entry).ok());
    // An empty string means no data entry was found, as after a delete or a refused add.
    return entry ? std::string(entry->data()) : std::string();
  }
};

TEST_F(RecordMemoTest, MemosAreCutIntoSegmentsWithoutTrailingSpaces) {
  auto t = WithMemos("memo.zph");
  // 300 characters fill the memo exactly: they are stored as segments of 256 and 44 (300 − 256).
  t->SetMemo(0, std::string(300, 'x'));
  ASSERT_EQ(t->handle->Add(), 0);
  const Identifier full = t->handle->current();
  t->SetMemo(0, "ten chars!");
  ASSERT_EQ(t->handle->Add(), 0);
  const Identifier short_one = t->handle->current();
  t->SetMemo(0, "");
  ASSERT_EQ(t->handle->Add(), 0);
  const Identifier blank = t->handle->current();
  ASSERT_EQ(t->handle->Commit(), 0);

  EXPECT_EQ(Segments(*t, full, 0), (std::vector<size_t>{256, 44}));
  EXPECT_EQ(Segments(*t, short_one, 0), (std::vector<size_t>{10}));
  EXPECT_TRUE(Segments(*t, blank, 0).empty());
  EXPECT_TRUE(Segments(*t, full, 1).empty());  // an empty blob has none

  ASSERT_EQ(t->handle->Fetch(short_one), 0);
  // The fetch pads the memo back to 300 with spaces: 10 characters plus 290 spaces.
  EXPECT_EQ(std::string(t->memo(0).data(), 300), "ten chars!" + std::string(290, ' '));
  ASSERT_EQ(t->handle->Fetch(full), 0);
  EXPECT_EQ(std::string(t->memo(0).data(), 300), std::string(300, 'x'));

  // A shorter rewrite drops the segment no longer needed.
  t->SetMemo(0, std::string(100, 'y'));
  ASSERT_EQ(t->handle->Put(), 0);
  // 100 characters fit in one segment, so the old 44-byte segment is removed.
  EXPECT_EQ(Segments(*t, full, 0), (std::vector<size_t>{100}));
  ASSERT_EQ(t->handle->Delete(), 0);
  ASSERT_EQ(t->handle->Commit(), 0);
  EXPECT_TRUE(Segments(*t, full, 0).empty());
  // Delete removes both the data entry and the memo segments, leaving 2 of the 3 records.
  EXPECT_EQ(StoredRecord(*t, full), "");
  EXPECT_EQ(Records(*t), 2u);
}

TEST_F(RecordMemoTest, BlobKeepsItsLengthInFrontOfItsFirstSegment) {
  auto t = WithMemos("blob.zph");
  std::string bytes(600, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  bytes[599] = ' ';  // trailing blanks of a blob are content
  // Writes memo 1, the blob, at offset 0.
  ASSERT_EQ(t->handle->BlobWrite(1, 0, bytes), 0);
  ASSERT_EQ(t->handle->Add(), 0);
  const Identifier record = t->handle->current();
  ASSERT_EQ(t->handle->Commit(), 0);
  // 604 bytes are stored: the 4-byte length prefix plus 600. The first segment is 260 (4 + 256),
  // then 256, then 88 (600 − 512).
  EXPECT_EQ(Segments(*t, record, 1), (std::vector<size_t>{260, 256, 88}));
  std::optional<StoreEntry> first;
  ASSERT_TRUE(
      t->handle->file().Find(MemoKey(t->handle->table_number(), record, 1, 0), &first).ok());
  EXPECT_EQ(first->data().substr(0, 4), std::string("\x58\x02\x00\x00", 4));

  ASSERT_EQ(t->handle->SetBlobProperty(1, TableHandle::BlobProperty::kSize, "0"), 0);
  // The refetch loads the stored blob again, so the size 0 set just before is not kept.
  ASSERT_EQ(t->handle->Fetch(record), 0);
  std::string value;
  ASSERT_EQ(t->handle->GetBlobProperty(1, TableHandle::BlobProperty::kSize, &value), 0);
  EXPECT_EQ(value, "600");
  // kTouched is "0" right after a fetch and becomes "1" once the blob has been read.
  ASSERT_EQ(t->handle->GetBlobProperty(1, TableHandle::BlobProperty::kTouched, &value), 0);
  EXPECT_EQ(value, "0");
  std::string read;
  ASSERT_EQ(t->handle->BlobRead(1, 0, 1000, &read), 0);
  EXPECT_EQ(read, bytes);
  ASSERT_EQ(t->handle->GetBlobProperty(1, TableHandle::BlobProperty::kTouched, &value), 0);
  EXPECT_EQ(value, "1");

  const std::string replacement = "new content";
  // Points the blob at an outside buffer by its address and size; reading 3 bytes from offset 4 of
  // "new content" gives "con".
  ASSERT_EQ(
      t->handle->SetBlobProperty(1, TableHandle::BlobProperty::kHandle,
                                 std::to_string(reinterpret_cast<uintptr_t>(replacement.data())),
                                 replacement.size()),
      0);
  ASSERT_EQ(t->handle->BlobRead(1, 4, 3, &read), 0);
  EXPECT_EQ(read, "con");
  ASSERT_EQ(t->handle->SetBlobProperty(1, TableHandle::BlobProperty::kHandle, "0"), 0);
  ASSERT_EQ(t->handle->GetBlobProperty(1, TableHandle::BlobProperty::kSize, &value), 0);
  EXPECT_EQ(value, "0");
  // Memo 0 is a text memo, so blob calls on it are refused.
  EXPECT_EQ(t->handle->BlobRead(0, 0, 1, &read), err::kUnsupportedFunction);
}

TEST_F(RecordMemoTest, PutAndDeleteNeedACurrentRecordAndWatchCatchesChanges) {
  auto t = WithMemos("put.zph");
  // Before any add or fetch there is no current record to put or delete.
  EXPECT_EQ(t->handle->Put(), err::kRecordNotAvailable);
  EXPECT_EQ(t->handle->Delete(), err::kRecordNotAvailable);
  t->Put(4, "first");
  t->SetMemo(0, "memo one");
  ASSERT_EQ(t->handle->Add(), 0);
  const Identifier record = t->handle->current();
  ASSERT_EQ(t->handle->Commit(), 0);

  // A second buffer on the same table changes the record after a watched read.
  auto other = WithMemos("put.zph", 0, false);

  t->handle->RequestWatch();
  ASSERT_EQ(t->handle->Fetch(record), 0);
  ASSERT_EQ(other->handle->Fetch(record), 0);
  other->SetMemo(0, "memo changed");
  ASSERT_EQ(other->handle->Put(), 0);
  ASSERT_EQ(other->handle->Commit(), 0);
  t->Put(4, "mine");
  // The watched fetch sees that the other buffer changed the record, so the put is refused and the
  // stored name at offset 4 stays "first".
  EXPECT_EQ(t->handle->Put(), err::kRecordChangedByAnotherStation);
  EXPECT_EQ(StoredRecord(*t, record).substr(4, 5), "first");

  // Without a watch the put goes through; after NOMEMO the memos stay.
  t->handle->RequestNoMemo();
  // With NOMEMO the put writes only the fixed fields: "ignored" is not stored, and the other
  // buffer still reads "memo changed".
  ASSERT_EQ(t->handle->Fetch(record), 0);
  t->SetMemo(0, "ignored");
  t->Put(4, "second");
  ASSERT_EQ(t->handle->Put(), 0);
  ASSERT_EQ(t->handle->Commit(), 0);
  ASSERT_EQ(other->handle->Fetch(record), 0);
  EXPECT_EQ(other->Text(4, 6), "second");
  EXPECT_EQ(std::string(other->memo(0).data(), 12), "memo changed");
  EXPECT_EQ(other->handle->Fetch(record + 100), err::kRecordNotFound);
}

TEST_F(RecordMemoTest, OemModeConvertsTextFieldsAndMemosOnDisk) {
  auto t = WithMemos("oem.zph", data::attribute::kOem);
  EXPECT_TRUE(t->handle->oem());
  t->Put(4, "caf\xE9");                                    // STRING: the whole field
  t->Put(24, std::string("\xE9\0\xE9\xE9\xE9\xE9", 6));    // CSTRING up to its zero
  t->Put(30, std::string("\x02\xE9\xE9\xE9\xE9\xE9", 6));  // PSTRING over its count
  t->SetMemo(0, "na\xEFve");
  ASSERT_EQ(t->handle->Add(), 0);
  const Identifier record = t->handle->current();
  ASSERT_EQ(t->handle->Commit(), 0);

  const std::string stored = StoredRecord(*t, record);
  // Only the used part of each text field is converted: the CSTRING up to its zero byte, and the
  // PSTRING over the 2 bytes its count gives. The remaining bytes stay unchanged.
  EXPECT_EQ(stored.substr(4, 4), platform::Windows1252ToOem("caf\xE9"));
  EXPECT_EQ(stored.substr(24, 6), "\x82" + std::string(1, '\0') + std::string(4, '\xE9'));
  EXPECT_EQ(stored.substr(30, 6), "\x02\x82\x82" + std::string(3, '\xE9'));
  std::optional<StoreEntry> memo;
  ASSERT_TRUE(t->handle->file().Find(MemoKey(t->handle->table_number(), record, 0, 0), &memo).ok());
  EXPECT_EQ(memo->data(), platform::Windows1252ToOem("na\xEFve"));

  // The flag lives in the file: a declaration without it still reads OEM.
  EXPECT_EQ(t->handle->Close(), 0);
  auto plain = WithMemos("oem.zph", 0, false);
  EXPECT_TRUE(plain->handle->oem());
  ASSERT_EQ(plain->handle->Fetch(record), 0);
  // Reading back converts the stored bytes to the original text.
  EXPECT_EQ(plain->Text(4, 4), "caf\xE9");
  EXPECT_EQ(plain->Text(24, 6), t->Text(24, 6));
  EXPECT_EQ(plain->Text(30, 6), t->Text(30, 6));
  EXPECT_EQ(std::string(plain->memo(0).data(), 5), "na\xEFve");
}

// Keys that refuse the second key of every record, like a duplicate would.
class RefusingKeys : public KeyMaintenance {
 public:
  // Logs each call, whether old and new images were given, and refuses every call while refuse is
  // set.
  int32_t Maintain(TableHandle&, const char* old_image, const char* new_image, uint32_t record,
                   bool append) override {
    calls.push_back({old_image != nullptr, new_image != nullptr, record, append});
    return refuse ? data::err::kCreatesDuplicateKey : 0;
  }
  struct Call {
    bool old_image, new_image;
    uint32_t record;
    bool append;
  };
  std::vector<Call> calls;
  bool refuse = false;
};

TEST_F(RecordMemoTest, KeyRefusalLeavesNothingStored) {
  RefusingKeys refusing;
  keys_ = &refusing;
  auto t = WithMemos("keys.zph");
  t->SetMemo(0, "memo");
  ASSERT_EQ(t->handle->Add(), 0);
  const Identifier first = t->handle->current();
  // Append is logged as calls[1] with append true.
  ASSERT_EQ(t->handle->Append(), 0);
  refusing.refuse = true;
  // The refused add is calls[2]; after the commit only the first two records exist, and the
  // refused one has neither a data entry nor memo segments.
  EXPECT_EQ(t->handle->Add(), err::kCreatesDuplicateKey);
  ASSERT_EQ(t->handle->Commit(), 0);
  EXPECT_EQ(Records(*t), 2u);
  // Add failed, so the refused record number is taken from the last maintenance call.
  const Identifier refused = refusing.calls.back().record;
  EXPECT_EQ(StoredRecord(*t, refused), "");
  EXPECT_TRUE(Segments(*t, refused, 0).empty());

  ASSERT_EQ(t->handle->Fetch(first), 0);
  t->Put(4, "changed");
  // The refused put leaves the stored record unchanged.
  EXPECT_EQ(t->handle->Put(), err::kCreatesDuplicateKey);
  EXPECT_NE(StoredRecord(*t, first).substr(4, 7), "changed");
  refusing.refuse = false;
  ASSERT_EQ(t->handle->Delete(), 0);
  // Five calls are logged: add, append, refused add, refused put (both images) and delete (old
  // image only).
  ASSERT_EQ(refusing.calls.size(), 5u);
  EXPECT_TRUE(refusing.calls[1].append);
  EXPECT_TRUE(refusing.calls[3].old_image && refusing.calls[3].new_image);
  EXPECT_TRUE(refusing.calls[4].old_image && !refusing.calls[4].new_image);
}

}  // namespace
}  // namespace vaultara::store
