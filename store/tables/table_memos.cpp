// The memos and blobs of an open table's current record: cut into segments
// when written, joined again when read.
//
// A memo is stored as segments [T, 0xFC, R, memo, segment] of at most 256
// bytes, numbered from 0. A text memo is stored without its trailing spaces
// (an all-blank memo has no segment); a blob in full, with its length (u32
// little-endian) in front of the first segment (an empty blob has none).
#include <algorithm>
#include <charconv>
#include <cstring>

#include "data/errors/error_texts.h"
#include "data/text/text_variable.h"
#include "platform/code_page.h"
#include "store/pages/status_numbers.h"
#include "store/pages/store_file.h"
#include "store/tables/memo_segments.h"
#include "store/tables/table_handle.h"
#include "store/tables/table_operation.h"

namespace vaultara::store {

namespace {

namespace err = data::err;

// The stored form of a memo: what its segments hold, joined.
std::string StoredContent(const MemoState& memo, bool oem) {
  const std::vector<char>& buffer = *memo.buffer;
  if (memo.declared.blob()) {
    // An empty blob has an empty stored form, so Segments yields nothing and WriteMemos removes
    // every segment it had.
    if (buffer.empty()) return {};
    std::string content(entry_kind::kBlobLengthSize, '\0');
    StoreU32(reinterpret_cast<uint8_t*>(content.data()), static_cast<uint32_t>(buffer.size()));
    content.append(buffer.data(), buffer.size());
    // For example, a 10-byte blob gives a 14-byte stored form: the 4-byte length 10, then the 10
    // bytes.
    return content;
  }
  // Trimming comes before the OEM conversion, so an all-blank text memo becomes empty and stores
  // no segment; binary memos keep their bytes unconverted.
  std::string content(data::TrimRight(std::string_view(buffer.data(), buffer.size())));
  if (oem && !memo.declared.binary()) platform::Windows1252ToOem(content.data(), content.size());
  return content;
}

// The segments of a stored form: 256 bytes each, the first of a blob 4 more.
std::vector<std::string_view> Segments(std::string_view content, bool blob) {
  // With 256-byte segments, a 600-byte text gives segments of 256, 256 and 88 bytes; a 300-byte
  // blob (304 stored bytes) gives 260 and 44, so the length field always sits in segment 0.
  std::vector<std::string_view> segments;
  size_t at = 0;
  while (at < content.size()) {
    size_t n = entry_kind::kMemoSegmentSize;
    if (blob && at == 0) n += entry_kind::kBlobLengthSize;
    // substr stops at the end of content, so only the last segment can be shorter.
    segments.push_back(content.substr(at, n));
    at += n;
  }
  return segments;
}

// The memo index is appended as one byte, the same width WriteMemos casts it to when it builds
// segment keys.
std::string MemoSegmentsPrefix(Identifier table, Identifier record, size_t memo) {
  return MemoPrefix(table, record) + static_cast<char>(memo);
}

}  // namespace

// Collects the current record's segments of memo index in key order and joins them into content;
// an empty result means no segments were stored.
int32_t TableHandle::ReadMemo(size_t index, std::string* content) {
  content->clear();
  const std::string prefix = MemoSegmentsPrefix(table_, current_, index);
  std::vector<std::string> keys;
  std::vector<std::string> data;
  // The scan starts at the prefix and is stopped at the first key outside it, so segments of other
  // memos or records are never taken.
  STORE_TRY(file().Scan(prefix, [&](EntryView segment) {
    if (!segment.key().starts_with(prefix)) return false;
    keys.emplace_back(segment.key());
    data.emplace_back(segment.data());
    return true;
  }));
  std::vector<MemoSegment> segments;
  for (size_t n = 0; n < keys.size(); ++n) segments.push_back({keys[n], data[n]});
  // Segments that a write cannot have left would be shifted or cut when
  // joined: the memo is damaged.
  if (!JoinMemoSegments(memos_[index].declared, segments, content).empty()) {
    // The join reports leftover segments that are not empty, and the memo is reported as damaged
    // instead of being returned shifted or cut.
    return ErrorOf(Status::Fault(status::kMemoDamaged));
  }
  return err::kNone;
}

// Loads every memo of current_ into its buffer; on the first error it returns at once, leaving the
// earlier memos loaded.
int32_t TableHandle::ReadMemos() {
  if (!open_) return err::kFileNotOpen;
  for (size_t i = 0; i < memos_.size(); ++i) {
    MemoState& memo = memos_[i];
    std::string content;
    const int32_t error = ReadMemo(i, &content);
    if (error != err::kNone) return error;
    std::vector<char>& buffer = *memo.buffer;
    if (memo.declared.blob()) {
      // The joined form's length field counts exactly the bytes after it.
      const std::string_view bytes =
          content.empty() ? "" : std::string_view(content).substr(entry_kind::kBlobLengthSize);
      // A blob buffer takes the stored length, so a blob with no segments becomes empty.
      buffer.assign(bytes.begin(), bytes.end());
      continue;
    }
    if (oem_ && !memo.declared.binary()) {
      platform::OemToWindows1252(content.data(), content.size());
    }
    // A text buffer keeps its fixed size: longer content is cut, and shorter content is padded
    // with spaces, which restores the trailing spaces StoredContent trimmed. For example, "abc" in
    // a 10-byte buffer becomes "abc" plus 7 spaces.
    const size_t length = std::min(content.size(), buffer.size());
    std::copy_n(content.data(), length, buffer.data());
    std::fill(buffer.begin() + static_cast<ptrdiff_t>(length), buffer.end(), ' ');
  }
  return err::kNone;
}

// Rewrites only the segments whose bytes differ from what is stored, then removes any segments
// past the new end; the store must accept the write first.
int32_t TableHandle::WriteMemos() {
  if (!open_) return err::kFileNotOpen;
  if (memos_.empty()) return err::kNone;
  STORE_TRY(file().BeginWrite());
  for (size_t i = 0; i < memos_.size(); ++i) {
    const std::string content = StoredContent(memos_[i], oem_);
    const std::vector<std::string_view> segments = Segments(content, memos_[i].declared.blob());
    // Segment numbers are cast to uint16_t, so 0x10000 segments is the most one memo can number.
    if (segments.size() > 0x10000) return err::kAccessDenied;
    for (size_t n = 0; n < segments.size(); ++n) {
      const std::string key =
          MemoKey(table_, current_, static_cast<uint8_t>(i), static_cast<uint16_t>(n));
      std::optional<StoreEntry> stored;
      STORE_TRY(file().Find(key, &stored));
      // An unchanged segment is left untouched, so rewriting an unedited memo changes no entries.
      if (stored && stored->data() == segments[n]) continue;
      // A differing segment is replaced by deleting its entry and inserting the new one under the
      // same key.
      if (stored) STORE_TRY(file().Delete(key));
      STORE_TRY(file().Insert(StoreEntry(key, segments[n])));
    }
    // Segments beyond the new end are no longer needed.
    const std::string prefix = MemoSegmentsPrefix(table_, current_, i);
    // The search starts after the last segment kept, or at the bare prefix when none is kept. For
    // example, a memo shrinking from 3 segments to 1 starts after segment 0; it deletes segment 1,
    // then segment 2, and stops when the successor leaves the prefix.
    std::string from = segments.empty() ? prefix
                                        : MemoKey(table_, current_, static_cast<uint8_t>(i),
                                                  static_cast<uint16_t>(segments.size() - 1));
    for (;;) {
      std::optional<StoreEntry> extra;
      STORE_TRY(file().Successor(from, &extra));
      if (!extra || extra->key().substr(0, prefix.size()) != prefix) break;
      STORE_TRY(file().Delete(extra->key()));
    }
  }
  return err::kNone;
}

// The prefix covers every memo of the current record, so repeatedly deleting the first successor
// inside it removes all of their segments.
int32_t TableHandle::DeleteMemos() {
  if (!open_) return err::kFileNotOpen;
  const std::string prefix = MemoPrefix(table_, current_);
  STORE_TRY(file().BeginWrite());
  for (;;) {
    std::optional<StoreEntry> segment;
    STORE_TRY(file().Successor(prefix, &segment));
    if (!segment || segment->key().substr(0, prefix.size()) != prefix) return err::kNone;
    STORE_TRY(file().Delete(segment->key()));
  }
}

// Compares each memo as now stored with the snapshot Fetch took, and stops at the first
// difference.
int32_t TableHandle::MemosChanged(bool* changed) {
  *changed = false;
  for (size_t i = 0; i < memos_.size() && !*changed; ++i) {
    std::string content;
    const int32_t error = ReadMemo(i, &content);
    if (error != err::kNone) return error;
    *changed = content != memos_[i].snapshot;
  }
  return err::kNone;
}

// ---- Blobs -------------------------------------------------------------------

void TableHandle::ClearTouched() {
  // Touched marks blobs read or set through the blob calls since the last fetch or change.
  for (MemoState& memo : memos_) memo.touched = false;
}

// A blob is marked touched even when nothing is read. An offset at or past the end gives no bytes,
// and length is clamped: for a 10-byte blob, offset 8 with length 5 returns 2 bytes.
int32_t TableHandle::BlobRead(size_t memo, size_t offset, size_t length, std::string* bytes) {
  bytes->clear();
  if (memo >= memos_.size() || !memos_[memo].declared.blob()) return err::kUnsupportedFunction;
  MemoState& blob = memos_[memo];
  blob.touched = true;
  const std::vector<char>& buffer = *blob.buffer;
  if (offset >= buffer.size()) return err::kNone;
  bytes->assign(buffer.data() + offset, std::min(length, buffer.size() - offset));
  return err::kNone;
}

int32_t TableHandle::BlobWrite(size_t memo, size_t offset, std::string_view bytes) {
  if (memo >= memos_.size() || !memos_[memo].declared.blob()) return err::kUnsupportedFunction;
  std::vector<char>& buffer = *memos_[memo].buffer;
  // Writing past the end grows the blob with zero bytes. For example, a 4-byte blob written with 3
  // bytes at offset 10 becomes 13 bytes, and bytes 4 to 9 are zero.
  if (buffer.size() < offset + bytes.size()) buffer.resize(offset + bytes.size(), '\0');
  std::copy(bytes.begin(), bytes.end(), buffer.begin() + static_cast<std::ptrdiff_t>(offset));
  return err::kNone;
}

int32_t TableHandle::GetBlobProperty(size_t memo, BlobProperty property, std::string* value) {
  if (memo >= memos_.size() || !memos_[memo].declared.blob()) return err::kUnsupportedFunction;
  const MemoState& blob = memos_[memo];
  switch (property) {
    case BlobProperty::kSize:
      *value = std::to_string(blob.buffer->size());
      break;
    case BlobProperty::kHandle:
      *value = std::to_string(
          blob.buffer->empty() ? 0 : reinterpret_cast<uintptr_t>(blob.buffer->data()));
      break;
    case BlobProperty::kTouched:
      *value = blob.touched ? "1" : "0";
      break;
  }
  return err::kNone;
}

int32_t TableHandle::SetBlobProperty(size_t memo, BlobProperty property, std::string_view value,
                                     size_t handle_length) {
  if (memo >= memos_.size() || !memos_[memo].declared.blob()) return err::kUnsupportedFunction;
  MemoState& blob = memos_[memo];
  uintptr_t number = 0;
  const char* end = value.data() + value.size();
  // The value is read as a decimal number; when it does not start with digits, from_chars leaves
  // number at 0.
  std::from_chars(value.data(), end, number);
  switch (property) {
    case BlobProperty::kSize:
      // A size setting truncates the blob or extends it with zero bytes.
      blob.buffer->resize(number, '\0');
      blob.touched = true;
      break;
    // A nonzero handle is read as an address, and handle_length bytes are copied from it; a handle
    // of 0 empties the blob. The swap makes the new content the blob's buffer.
    case BlobProperty::kHandle: {
      std::vector<char> content;
      if (number != 0) {
        const char* block = reinterpret_cast<const char*>(number);
        content.assign(block, block + handle_length);
      }
      blob.buffer->swap(content);
      blob.touched = true;
      break;
    }
    // Touched cannot be set from here; only the blob calls change it.
    case BlobProperty::kTouched:
      break;
  }
  return err::kNone;
}

}  // namespace vaultara::store
