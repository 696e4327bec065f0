/*
 * Sorts fixed-length items in memory and, once a memory limit is passed, through sorted runs on a
 * SpillStream. Add pushes each item into a min-heap of slot numbers over one arena. When the heap
 * grows too large, WriteRun drains it in ascending order as a length-prefixed run and frees the
 * arena. The first Next calls StartMerge, which writes any last heap as a run, flushes the stream
 * and opens one RunReader per run. Next then either pops the in-memory heap, when no run was ever
 * written, or takes the smallest current item from a heap of readers.
 */
#include "store/tables/key_sorter.h"

#include <algorithm>
#include <cstring>

#include "store/pages/byte_order.h"

namespace vaultara::store {

// Reads one run back through a small buffer; current() is its smallest
// unread item.
class KeySorter::RunReader {
 public:
  static constexpr size_t kBufferBytes = 16384;

  RunReader(SpillStream& spill, uint64_t start, uint64_t length, size_t item_size)
      : spill_(spill), next_(start), end_(start + length), item_size_(item_size) {}

  // Moves to the next item; false at the end of the run.
  Status Advance(bool* has_item) {
    // The first call only loads the buffer; each later call steps past the item current() showed.
    if (started_) pos_ += item_size_;
    started_ = true;
    if (pos_ >= buffer_.size()) {
      const uint64_t left = end_ - next_;
      // Rounds the refill down to whole items, at least one. With 12-byte items, 16384 / 12 = 1365
      // items, so each read is 16380 bytes; an item larger than the buffer still gets one item per
      // read.
      const size_t per_read = std::max<size_t>(1, kBufferBytes / item_size_) * item_size_;
      const size_t n = static_cast<size_t>(std::min<uint64_t>(left, per_read));
      buffer_.resize(n);
      pos_ = 0;
      // At the end of the run n is 0, so the buffer stays empty and has_item becomes false.
      if (n != 0) {
        const Status status = spill_.ReadAt(next_, buffer_.data(), n);
        if (!status.ok()) return status;
        next_ += n;
      }
    }
    *has_item = pos_ + item_size_ <= buffer_.size();
    return Status::Ok();
  }
  const char* current() const { return buffer_.data() + pos_; }

 private:
  SpillStream& spill_;
  uint64_t next_;
  const uint64_t end_;
  const size_t item_size_;
  std::string buffer_;
  size_t pos_ = 0;
  bool started_ = false;
};

// An item size of 0 is raised to 1, so the slot arithmetic and the reader's division by item size
// never meet zero.
KeySorter::KeySorter(platform::Platform& platform, size_t item_size, size_t memory_limit)
    : platform_(platform),
      item_size_(item_size == 0 ? 1 : item_size),
      memory_limit_(memory_limit),
      spill_(platform) {}

KeySorter::~KeySorter() = default;

// Compares two arena slots as unsigned bytes over the full item length, which is the order the
// sorter outputs.
bool KeySorter::HeapLess(uint32_t a, uint32_t b) const {
  return std::memcmp(arena_.data() + size_t{a} * item_size_, arena_.data() + size_t{b} * item_size_,
                     item_size_) < 0;
}

void KeySorter::PushHeap(std::string_view item) {
  uint32_t slot;
  // Slots freed by PopHeap are reused before the arena grows, so the arena's size follows the
  // heap's peak.
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = static_cast<uint32_t>(arena_.size() / item_size_);
    arena_.resize(arena_.size() + item_size_);
  }
  // At most item_size_ bytes are copied, so a longer item is cut to that length.
  std::memcpy(arena_.data() + size_t{slot} * item_size_, item.data(),
              std::min(item.size(), item_size_));
  heap_.push_back(slot);
  // std heaps keep the greatest on top; reversing the order keeps the least.
  std::push_heap(heap_.begin(), heap_.end(),
                 [this](uint32_t a, uint32_t b) { return HeapLess(b, a); });
}

void KeySorter::PopHeap(std::string* item) {
  std::pop_heap(heap_.begin(), heap_.end(),
                [this](uint32_t a, uint32_t b) { return HeapLess(b, a); });
  const uint32_t slot = heap_.back();
  heap_.pop_back();
  // The slot is freed only after its bytes are copied out, because the next push may overwrite it.
  item->assign(arena_.data() + size_t{slot} * item_size_, item_size_);
  free_slots_.push_back(slot);
}

Status KeySorter::Add(std::string_view item) {
  PushHeap(item);
  // With 12-byte items and the default limit, the 83334th item makes 83334 * 12 = 1000008 >
  // 999999, so the heap becomes a run.
  if (heap_.size() >= kMaxHeapItems || heap_.size() * item_size_ > memory_limit_) return WriteRun();
  return Status::Ok();
}

Status KeySorter::WriteRun() {
  // The refusal comes before anything is written, so the heap is left as it was.
  if (runs_ >= kMaxRuns) return Status::SystemError(platform::syserr::kNotEnoughMemory);
  uint8_t length[4];
  // The prefix counts bytes; StartMerge uses it to find where the next run begins.
  StoreU32(length, static_cast<uint32_t>(heap_.size() * item_size_));
  Status status = spill_.Append(length, 4);
  std::string item;
  while (status.ok() && !heap_.empty()) {
    PopHeap(&item);
    status = spill_.Append(item.data(), item.size());
  }
  // The heap is emptied and counted as a run even when an append failed; the caller sees the
  // failing status.
  ++runs_;
  heap_.clear();
  free_slots_.clear();
  arena_.clear();
  // Releases the arena's memory so the next heap starts from nothing.
  arena_.shrink_to_fit();
  return status;
}

Status KeySorter::StartMerge() {
  adding_ = false;
  // When no run was written, the items stay in the heap and Next drains it directly.
  if (runs_ == 0) return Status::Ok();
  if (!heap_.empty()) {
    const Status status = WriteRun();
    if (!status.ok()) return status;
  }
  // Finish must come before any ReadAt, so that a stream moved to a file has all its bytes there.
  Status status = spill_.Finish();
  uint64_t at = 0;
  // Walks the runs by their length prefixes: each run starts 4 + bytes after the start of the one
  // before.
  while (status.ok() && at < spill_.size()) {
    uint8_t length[4];
    status = spill_.ReadAt(at, length, 4);
    if (!status.ok()) break;
    const uint32_t bytes = LoadU32(length);
    auto reader = std::make_unique<RunReader>(spill_, at + 4, bytes, item_size_);
    bool has_item = false;
    status = reader->Advance(&has_item);
    // A reader of an empty run stays owned by readers_ but never enters the merge.
    if (has_item) merge_.push_back(reader.get());
    readers_.push_back(std::move(reader));
    at += 4 + uint64_t{bytes};
  }
  // The comparison is reversed so that the reader with the smallest current item is on top.
  std::make_heap(merge_.begin(), merge_.end(), [this](RunReader* a, RunReader* b) {
    return std::memcmp(b->current(), a->current(), item_size_) < 0;
  });
  return status;
}

Status KeySorter::Next(std::string* item) {
  item->clear();
  if (adding_) {
    const Status status = StartMerge();
    if (!status.ok()) return status;
  }
  if (runs_ == 0) {
    if (!heap_.empty()) PopHeap(item);
    return Status::Ok();
  }
  if (merge_.empty()) return Status::Ok();
  const auto greater = [this](RunReader* a, RunReader* b) {
    return std::memcmp(b->current(), a->current(), item_size_) < 0;
  };
  // pop_heap moves the smallest reader to the back, and its item is copied before Advance can
  // refill its buffer.
  std::pop_heap(merge_.begin(), merge_.end(), greater);
  RunReader* reader = merge_.back();
  item->assign(reader->current(), item_size_);
  bool has_item = false;
  const Status status = reader->Advance(&has_item);
  if (has_item) {
    std::push_heap(merge_.begin(), merge_.end(), greater);
  } else {
    // An exhausted reader leaves the merge heap; once the heap is empty, every later call returns
    // an empty item.
    merge_.pop_back();
  }
  return status;
}

}  // namespace vaultara::store
