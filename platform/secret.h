#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/locked_memory.h"

namespace vaultara::platform {

// Overwrites size bytes at data with zeros in a way the compiler may not
// drop, for buffers that held a password or a key.
void WipeMemory(void* data, size_t size);

// Wipes the whole buffer of text (its capacity, not only its length) and
// empties it.
void WipeString(std::string& text);

// A text that holds a secret (a master password), kept in locked memory
// (LockedMemory: never swapped, left out of core dumps, wiped when let go)
// from the moment it is read: it grows in place, a byte at a time if need
// be, so that no copy of it is left in ordinary memory on the way. Copies
// are secrets too.
class SecretString {
 public:
  SecretString() = default;
  explicit SecretString(std::string_view value) { Assign(value); }
  SecretString(const SecretString& other) { Assign(other.view()); }
  SecretString(SecretString&& other) noexcept;
  SecretString& operator=(const SecretString& other);
  SecretString& operator=(SecretString&& other) noexcept;
  ~SecretString() = default;

  // Copies value in (not a part of this text).
  void Assign(std::string_view value);
  // Takes the value; the argument's buffer is wiped.
  void Assign(std::string&& value);
  void Append(char c);
  void Append(std::string_view more);
  // Drops the last byte (the text must not be empty).
  void PopBack();
  // Drops the blanks at the end (an owner password is taken without them).
  void TrimRight();
  void Clear();

  std::string_view view() const { return {data(), size_}; }
  const char* data() const { return reinterpret_cast<const char*>(memory_.data()); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool operator==(const SecretString& other) const { return view() == other.view(); }

 private:
  // Room for at least n bytes, the text kept.
  void Reserve(size_t n);

  LockedMemory memory_;
  size_t size_ = 0;
};

}  // namespace vaultara::platform
