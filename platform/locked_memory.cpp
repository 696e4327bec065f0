/*
 * Allocates whole anonymous pages for secrets, keeps them out of core dumps and tries to pin them
 * in RAM; Release wipes, unpins and unmaps them, and LockInPlace applies the same dump and pin
 * requests to memory it does not own.
 */
#include "platform/locked_memory.h"

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <utility>

#include "platform/secret.h"

namespace vaultara::platform {

LockedMemory::LockedMemory(size_t size) : size_(size) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounded up to whole pages: 5000 bytes with 4096-byte pages map 8192, and a size of 0 still
  // maps one page.
  mapped_ = (size + page - 1) / page * page;
  if (mapped_ == 0) mapped_ = page;
  void* pages = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<uint8_t*>(pages);
  madvise(pages, mapped_, MADV_DONTDUMP);
  // The system call itself: the sanitizers' runtime takes mlock over and
  // locks nothing.
  locked_ = syscall(SYS_mlock, pages, mapped_) == 0;
}

LockedMemory::~LockedMemory() { Release(); }

// The moved-from object is left with null data, so its Release does nothing.
LockedMemory::LockedMemory(LockedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)),
      locked_(std::exchange(other.locked_, false)) {}

LockedMemory& LockedMemory::operator=(LockedMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, 0);
    locked_ = std::exchange(other.locked_, false);
  }
  return *this;
}

void LockedMemory::Release() {
  if (data_ == nullptr) return;
  WipeMemory(data_, mapped_);
  if (locked_) syscall(SYS_munlock, data_, mapped_);
  munmap(data_, mapped_);
  data_ = nullptr;
}

void LockInPlace(const void* data, size_t size) {
  if (data == nullptr || size == 0) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto first = reinterpret_cast<uintptr_t>(data) / page * page;
  // Both ends are rounded outward to page boundaries, since madvise and mlock act on whole pages.
  const auto end = (reinterpret_cast<uintptr_t>(data) + size + page - 1) / page * page;
  madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTDUMP);
  syscall(SYS_mlock, first, end - first);
}

}  // namespace vaultara::platform
