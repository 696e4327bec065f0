#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "store/pages/store_entry.h"

namespace vaultara::store {

// The entries of one page in key order, held as one byte buffer with a slot
// per entry (where its bytes start, its key length, its size). A page read
// from the file fills the buffer once, in order; a change writes only the
// entry it adds or replaces (at the buffer's end, or over the old bytes when
// they are large enough) and moves slots, so a page costs two allocations
// instead of one string per entry.
//
// Entries are shown in place, as EntryView: a view stays valid until the
// entries change (any non-const call).
class PageEntries {
 public:
  PageEntries() = default;
  PageEntries(const PageEntries&) = default;
  PageEntries& operator=(const PageEntries&) = default;
  // What is moved from is left empty.
  PageEntries(PageEntries&& other) noexcept;
  PageEntries& operator=(PageEntries&& other) noexcept;

  size_t size() const { return slots_.size(); }
  bool empty() const { return slots_.empty(); }

  EntryView operator[](size_t i) const {
    const Slot& slot = slots_[i];
    return EntryView(std::string_view(buffer_.data() + slot.offset, slot.size), slot.key_length);
  }
  std::string_view key(size_t i) const {
    const Slot& slot = slots_[i];
    return std::string_view(buffer_.data() + slot.offset, slot.key_length);
  }
  // The first position whose key is not less than key (size() if none).
  size_t LowerBound(std::string_view key) const;
  // The first position in [from, to) whose key is greater than key (to if
  // none); the keys there are in order.
  size_t UpperBound(std::string_view key, size_t from, size_t to) const;
  EntryView front() const { return (*this)[0]; }
  EntryView back() const { return (*this)[slots_.size() - 1]; }

  // Inserts a copy of entry before position at (at == size() appends).
  // entry may be one of these entries.
  void Insert(size_t at, EntryView entry);
  void push_back(EntryView entry) { Insert(slots_.size(), entry); }
  // Puts a copy of entry in the place of entry at.
  void Replace(size_t at, EntryView entry);
  void Erase(size_t at);
  // Moves the entries from position from on to the end of *to.
  void MoveTail(size_t from, PageEntries* to);
  void Clear();

  // Filling from a page image: Start prepares for count entries of total
  // bytes (dropping the current ones, keeping the storage unless it is much
  // larger than needed, since the cache does not see what is left unused);
  // each Add takes the next entry's place and answers where its bytes go.
  void Start(size_t count, size_t total);
  char* Add(size_t size, uint16_t key_length);

  // Memory held: the buffer and the slots, as allocated.
  size_t MemoryBytes() const { return buffer_.capacity() + slots_.capacity() * sizeof(Slot); }
  // Gives back the bytes of replaced and erased entries and storage beyond
  // what the entries need (a changed page that stays in the cache).
  void Shrink();

  // Iteration shows each entry in place, in key order.
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = EntryView;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = EntryView;
    Iterator() = default;
    Iterator(const PageEntries* entries, size_t at) : entries_(entries), at_(at) {}
    EntryView operator*() const { return (*entries_)[at_]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator& other) const { return at_ == other.at_; }

   private:
    const PageEntries* entries_ = nullptr;
    size_t at_ = 0;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, slots_.size()); }

 private:
  struct Slot {
    uint32_t offset;
    uint16_t key_length;
    uint16_t size;  // entries are at most 15093 bytes
  };
  // Appends bytes to the buffer and answers where they start.
  uint32_t AppendBytes(std::string_view bytes);
  // Rewrites the buffer with only the live entries, when the dead bytes
  // outweigh them.
  void CompactIfSparse();
  void Compact();

  std::vector<char> buffer_;
  std::vector<Slot> slots_;
  size_t live_ = 0;  // bytes of the entries in slots_; the rest of buffer_ is dead
};

}  // namespace vaultara::store
