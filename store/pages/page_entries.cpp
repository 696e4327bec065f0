/*
 * Keeps a page's entries as one byte buffer plus a slot vector that gives each entry's offset, key
 * length and size, with slots in key order and bytes in whatever order they were written. Insert,
 * Replace and MoveTail add bytes at the buffer's end (Replace writes in place when the new entry
 * fits), and removed bytes stay behind as dead space. live_ counts the bytes still referenced, and
 * CompactIfSparse rewrites the buffer once dead bytes outnumber live ones. Start followed by one
 * Add per entry fills a page in a single pass without further allocation.
 */
#include "store/pages/page_entries.h"

#include <cstring>
#include <functional>
#include <utility>

namespace vaultara::store {

namespace {

// Whether storage of this size wastes enough that it is better given up.
bool Oversized(size_t capacity, size_t needed) { return capacity > needed + needed / 4 + 64; }

}  // namespace

PageEntries::PageEntries(PageEntries&& other) noexcept
    : buffer_(std::move(other.buffer_)), slots_(std::move(other.slots_)), live_(other.live_) {
  // Clear puts the source into a definite empty state, including live_, which the moves above
  // leave unchanged.
  other.Clear();
}

PageEntries& PageEntries::operator=(PageEntries&& other) noexcept {
  if (this != &other) {
    buffer_ = std::move(other.buffer_);
    slots_ = std::move(other.slots_);
    live_ = other.live_;
    other.Clear();
  }
  return *this;
}

// A binary search over slot order, for example keys b, d, f with key "d" give 1 and key "e" gives
// 2.
size_t PageEntries::LowerBound(std::string_view key) const {
  size_t low = 0;
  size_t high = slots_.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (CompareKeys(this->key(middle), key) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Equal keys move from past them, so the result lands after the last entry equal to key within the
// range.
size_t PageEntries::UpperBound(std::string_view key, size_t from, size_t to) const {
  while (from < to) {
    const size_t middle = from + (to - from) / 2;
    if (CompareKeys(key, this->key(middle)) < 0) {
      to = middle;
    } else {
      from = middle + 1;
    }
  }
  return from;
}

uint32_t PageEntries::AppendBytes(std::string_view bytes) {
  const auto at = static_cast<uint32_t>(buffer_.size());
  if (bytes.empty()) return at;
  // The bytes may be one of these entries, which growing the buffer moves.
  const char* source = bytes.data();
  // std::less gives a total order even for pointers into unrelated storage, where a plain <
  // comparison is unspecified.
  const std::less<const char*> before;
  const bool inside = !buffer_.empty() && !before(source, buffer_.data()) &&
                      before(source, buffer_.data() + buffer_.size());
  const size_t source_offset = inside ? static_cast<size_t>(source - buffer_.data()) : 0;
  // Resizing may reallocate, so a source inside the buffer is found again from its saved offset.
  buffer_.resize(at + bytes.size());
  if (inside) source = buffer_.data() + source_offset;
  std::memcpy(buffer_.data() + at, source, bytes.size());
  return at;
}

void PageEntries::Insert(size_t at, EntryView entry) {
  const Slot slot{AppendBytes(entry.bytes), entry.key_length,
                  static_cast<uint16_t>(entry.bytes.size())};
  // The bytes sit at the buffer's end while the slot sits at its key position, so buffer order and
  // key order drift apart until Compact.
  slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(at), slot);
  live_ += entry.bytes.size();
}

void PageEntries::Replace(size_t at, EntryView entry) {
  const size_t old_size = slots_[at].size;
  // A shorter or equal entry overwrites the old bytes, and the old tail becomes dead. For example,
  // replacing 40 bytes with 30 lowers live_ by 10 and leaves 10 dead bytes.
  if (entry.bytes.size() <= old_size) {
    // Over the old bytes (memmove: entry may overlap them).
    if (!entry.bytes.empty()) {
      std::memmove(buffer_.data() + slots_[at].offset, entry.bytes.data(), entry.bytes.size());
    }
  } else {
    slots_[at].offset = AppendBytes(entry.bytes);
  }
  slots_[at].key_length = entry.key_length;
  slots_[at].size = static_cast<uint16_t>(entry.bytes.size());
  live_ = live_ - old_size + entry.bytes.size();
  CompactIfSparse();
}

void PageEntries::Erase(size_t at) {
  // The erased bytes stay in the buffer as dead space.
  live_ -= slots_[at].size;
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(at));
  CompactIfSparse();
}

void PageEntries::MoveTail(size_t from, PageEntries* to) {
  size_t moved = 0;
  // The bytes are summed first so each reserve grows the destination only once.
  for (size_t i = from; i < slots_.size(); ++i) moved += slots_[i].size;
  to->buffer_.reserve(to->buffer_.size() + moved);
  to->slots_.reserve(to->slots_.size() + (slots_.size() - from));
  for (size_t i = from; i < slots_.size(); ++i) {
    // The bytes are copied out of this buffer into to's, and here they become dead.
    to->push_back((*this)[i]);
    live_ -= slots_[i].size;
  }
  slots_.resize(from);
  CompactIfSparse();
}

void PageEntries::Clear() {
  buffer_.clear();
  slots_.clear();
  live_ = 0;
}

void PageEntries::Start(size_t count, size_t total) {
  // Storage is dropped only when it is more than a quarter plus 64 bytes beyond need. For example,
  // 1000 bytes needed keeps a capacity of up to 1314.
  if (Oversized(buffer_.capacity(), total)) std::vector<char>().swap(buffer_);
  if (Oversized(slots_.capacity() * sizeof(Slot), count * sizeof(Slot))) {
    std::vector<Slot>().swap(slots_);
  }
  slots_.clear();
  slots_.reserve(count);
  // live_ is set to total up front, so the Add calls must cover exactly total bytes, in order.
  buffer_.resize(total);
  live_ = total;
}

char* PageEntries::Add(size_t size, uint16_t key_length) {
  // Each entry starts where the previous slot ends, which requires Add calls in buffer order after
  // Start.
  const uint32_t offset = slots_.empty() ? 0 : slots_.back().offset + slots_.back().size;
  slots_.push_back(Slot{offset, key_length, static_cast<uint16_t>(size)});
  return buffer_.data() + offset;
}

void PageEntries::CompactIfSparse() {
  // A buffer of 300 with live_ 100 has 200 dead bytes and is compacted, while one of 180 with
  // live_ 100 is not.
  if (buffer_.size() - live_ > live_) Compact();
}

void PageEntries::Shrink() {
  // Any dead byte forces a compaction here, unlike CompactIfSparse.
  if (buffer_.size() != live_ || Oversized(buffer_.capacity(), live_)) Compact();
  if (Oversized(slots_.capacity() * sizeof(Slot), slots_.size() * sizeof(Slot))) {
    slots_.shrink_to_fit();
  }
}

void PageEntries::Compact() {
  // Copies the live bytes in slot order, so afterwards the offsets ascend with key order and the
  // buffer size equals live_.
  std::vector<char> compact(live_);
  size_t at = 0;
  for (Slot& slot : slots_) {
    if (slot.size != 0) std::memcpy(compact.data() + at, buffer_.data() + slot.offset, slot.size);
    slot.offset = static_cast<uint32_t>(at);
    at += slot.size;
  }
  buffer_.swap(compact);
}

}  // namespace vaultara::store
