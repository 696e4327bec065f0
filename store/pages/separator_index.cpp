#include "store/pages/separator_index.h"

#include <algorithm>
#include <cstring>

namespace vaultara::store {

namespace {

// The (up to) eight bytes of key from position from on, zero-padded, as a
// big-endian number: numbers compare as the padded bytes do.
uint64_t EightBytesFrom(std::string_view key, size_t from) {
  uint64_t value = 0;
  for (size_t i = 0; i < 8; ++i) {
    const size_t at = from + i;
    value = (value << 8) | (at < key.size() ? static_cast<uint8_t>(key[at]) : 0u);
  }
  return value;
}

size_t SharedLength(std::string_view a, std::string_view b) {
  const size_t limit = std::min(a.size(), b.size());
  size_t n = 0;
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

void SeparatorIndex::Build(const PageEntries& entries) {
  count_ = entries.size();
  following_.clear();
  shared_ = 0;
  if (count_ > 1) {
    // Sorted, so what the first and the last share, all share.
    shared_ = SharedLength(entries.key(1), entries.key(count_ - 1));
    following_.reserve(count_ - 1);
    for (size_t i = 1; i < count_; ++i) {
      following_.push_back(EightBytesFrom(entries.key(i), shared_));
    }
  }
  built_ = true;
}

size_t SeparatorIndex::UpperBound(const PageEntries& entries, std::string_view key) {
  if (!built_ || count_ != entries.size()) Build(entries);
  if (count_ <= 1) return count_;
  // Against the shared bytes: below them the key precedes every separator,
  // above them it follows every one.
  const std::string_view common = entries.key(1).substr(0, shared_);
  const int c = CompareKeys(key.substr(0, std::min(key.size(), shared_)), common);
  if (c < 0) return 1;
  if (c > 0) return count_;
  // A separator whose next eight bytes (padded) are smaller than the key's is
  // smaller than the key, one whose bytes are greater is greater: the padding
  // stands for the end of the shorter, which sorts first. Only the equal
  // ones need the whole key.
  const uint64_t wanted = EightBytesFrom(key, shared_);
  const auto low = std::lower_bound(following_.begin(), following_.end(), wanted);
  const auto high = std::upper_bound(low, following_.end(), wanted);
  return entries.UpperBound(key, 1 + static_cast<size_t>(low - following_.begin()),
                            1 + static_cast<size_t>(high - following_.begin()));
}

}  // namespace vaultara::store
