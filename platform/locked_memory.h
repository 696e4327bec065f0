#pragma once

#include <cstddef>
#include <cstdint>

namespace vaultara::platform {

// Memory for keys: whole pages of their own, locked into RAM (mlock) so they
// never reach a swap file, and left out of core dumps (MADV_DONTDUMP). The
// bytes are wiped before the pages are given back. When the system refuses
// to lock more memory (RLIMIT_MEMLOCK) the pages are still kept out of core
// dumps and wiped; locked() tells which. Move-only.
class LockedMemory {
 public:
  // None at all (data() is null).
  LockedMemory() = default;
  // size bytes, zero-filled; throws std::bad_alloc when no pages are to be had.
  explicit LockedMemory(size_t size);
  ~LockedMemory();
  LockedMemory(LockedMemory&& other) noexcept;
  LockedMemory& operator=(LockedMemory&& other) noexcept;
  LockedMemory(const LockedMemory&) = delete;
  LockedMemory& operator=(const LockedMemory&) = delete;

  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool locked() const { return locked_; }

 private:
  void Release();

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;
  bool locked_ = false;
};

// Locks the pages that hold size bytes at data (a buffer of the program's
// own that will hold a secret, such as a password entry's text) into RAM and
// leaves them out of core dumps, for the rest of the run: what else shares
// those pages is kept locked too, which costs a few pages at most. Best
// effort, as LockedMemory is.
void LockInPlace(const void* data, size_t size);

}  // namespace vaultara::platform
