#include "platform/secret.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vaultara::platform {

void WipeMemory(void* data, size_t size) {
  // Writes through a volatile pointer are observable behaviour, so they are
  // not removed as dead stores before the memory is freed.
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

void WipeString(std::string& text) {
  WipeMemory(text.data(), text.capacity());
  text.clear();
}

SecretString::SecretString(SecretString&& other) noexcept
    : memory_(std::move(other.memory_)), size_(std::exchange(other.size_, 0)) {}

SecretString& SecretString::operator=(const SecretString& other) {
  if (this != &other) Assign(other.view());
  return *this;
}

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  if (this != &other) {
    memory_ = std::move(other.memory_);  // the old pages are wiped as they go
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

void SecretString::Reserve(size_t n) {
  if (memory_.data() != nullptr && n <= memory_.size()) return;
  // Whole pages are taken anyway; a page holds any password a person types.
  LockedMemory larger(std::max<size_t>(n, std::max<size_t>(memory_.size() * 2, 4096)));
  if (size_ != 0) std::memcpy(larger.data(), memory_.data(), size_);
  memory_ = std::move(larger);
}

void SecretString::Assign(std::string_view value) {
  if (value.size() > memory_.size()) {
    Clear();
    memory_ = LockedMemory();
  } else {
    WipeMemory(memory_.data(), size_);
  }
  size_ = 0;
  Append(value);
}

void SecretString::Assign(std::string&& value) {
  Assign(std::string_view(value));
  WipeString(value);
}

void SecretString::Append(char c) { Append(std::string_view(&c, 1)); }

void SecretString::Append(std::string_view more) {
  if (more.empty()) return;
  Reserve(size_ + more.size());
  std::memcpy(memory_.data() + size_, more.data(), more.size());
  size_ += more.size();
}

void SecretString::PopBack() { memory_.data()[--size_] = 0; }

void SecretString::TrimRight() {
  while (size_ > 0 && memory_.data()[size_ - 1] == ' ') PopBack();
}

void SecretString::Clear() {
  if (memory_.data() != nullptr) WipeMemory(memory_.data(), size_);
  size_ = 0;
}

}  // namespace vaultara::platform
