// The bytes a fixed run of work leaves in a store file. Whatever changes in
// how pages are held in memory, the same work must leave the same file: the
// expected digest was taken from a build before the page buffers, and any
// change to how entries, pages, regions or the journal are written shows here.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "store/pages/store_file.h"
#include "tests/store/store_fixture.h"

namespace vaultara::store {
namespace {

using FileBytesTest = StoreFixture;

constexpr size_t kExpectedSize = 298240;
constexpr uint64_t kExpectedDigest = 0x899f0616cdbc8f37ULL;

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Inserts in scattered order with keys sharing long prefixes and data with
// and without runs (packed and plain pages), replaces entries by shorter and
// longer ones, deletes a stretch that empties whole leaves (freed slots,
// regions moving), and adds entries long enough for the largest classes.
// The cache is kept small, so pages leave memory and are read back between
// changes.
void RunWork(StoreFile& file) {
  file.SetCacheLimit(64 << 10);
  uint32_t random = 12345;
  auto next = [&random] {
    random = random * 1103515245u + 12345u;
    return (random >> 8) & 0xFFFFFF;
  };
  auto key = [](uint32_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "table\x01kind%06u", n);
    return std::string(text);
  };
  auto data = [&next](uint32_t n, size_t length) {
    std::string bytes;
    while (bytes.size() < length) {
      const uint32_t r = next();
      if (r % 5 == 0) {
        bytes.append(r % 40, static_cast<char>(' ' + n % 3));  // a run
      } else {
        bytes.push_back(static_cast<char>(r & 0xFF));
      }
    }
    bytes.resize(length);
    return bytes;
  };
  const uint32_t count = 3000;
  ASSERT_TRUE(file.BeginWrite().ok());
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t n = (i * 1237u) % count;  // every number once, scattered
    ASSERT_TRUE(file.Insert(StoreEntry(key(n), data(n, next() % 700))).ok());
    if (i % 500 == 499) {
      ASSERT_TRUE(file.Commit().ok());
      ASSERT_TRUE(file.BeginWrite().ok());
    }
  }
  ASSERT_TRUE(file.Commit().ok());
  ASSERT_TRUE(file.BeginWrite().ok());
  for (uint32_t n = 0; n < count; n += 7) {
    ASSERT_TRUE(file.Replace(StoreEntry(key(n), data(n, n % 2 ? 20 : 900))).ok());
  }
  for (uint32_t n = 1000; n < 1600; ++n) ASSERT_TRUE(file.Delete(key(n)).ok());
  ASSERT_TRUE(file.Commit().ok());
  ASSERT_TRUE(file.BeginWrite().ok());
  for (uint32_t n = 3; n < count; n += 11) ASSERT_TRUE(file.Delete(key(n)).ok());
  for (uint32_t n = 0; n < 6; ++n) {
    ASSERT_TRUE(file.Insert(StoreEntry(key(count + n), data(n, 15000 - 3000 * n))).ok());
  }
  ASSERT_TRUE(file.Commit().ok());
  ASSERT_TRUE(file.Truncate().ok());
}

TEST_F(FileBytesTest, TheSameWorkLeavesTheSameBytes) {
  {
    auto file = OpenOrFail("work.zph", "Golden");
    ASSERT_NE(file, nullptr);
    RunWork(*file);
  }
  const std::string raw = Raw("work.zph");
  EXPECT_EQ(raw.size(), kExpectedSize);
  EXPECT_EQ(Fnv1a(raw), kExpectedDigest);
}

}  // namespace
}  // namespace vaultara::store
