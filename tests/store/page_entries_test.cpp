#include "store/pages/page_entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace vaultara::store {
namespace {

void ExpectSame(const PageEntries& entries, const std::vector<StoreEntry>& model,
                const std::string& where) {
  ASSERT_EQ(entries.size(), model.size()) << where;
  size_t i = 0;
  for (const EntryView entry : entries) {
    ASSERT_EQ(entry.bytes, model[i].bytes) << where << " entry " << i;
    ASSERT_EQ(entry.key_length, model[i].key_length) << where << " entry " << i;
    ASSERT_EQ(entries.key(i), model[i].key()) << where << " entry " << i;
    ++i;
  }
}

// Random inserts, replaces by shorter and longer entries, erases, copies of
// entries already held (whose bytes move while the buffer grows), moves of a
// tail to another page and shrinking, each checked against plain strings; and
// what the entries hold in memory stays within twice their bytes (dead bytes
// are compacted away once they outweigh the live ones).
TEST(PageEntriesTest, ChangesAgreeWithPlainEntries) {
  std::mt19937 random(77);
  for (int round = 0; round < 40; ++round) {
    PageEntries entries;
    std::vector<StoreEntry> model;
    for (int step = 0; step < 300; ++step) {
      const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step);
      const unsigned what = random() % 10;
      const size_t at = model.empty() ? 0 : random() % model.size();
      const std::string bytes(random() % 120, static_cast<char>('a' + step % 26));
      const auto key_length = static_cast<uint16_t>(bytes.empty() ? 0 : random() % bytes.size());
      const StoreEntry fresh(std::string_view(bytes).substr(0, key_length),
                             std::string_view(bytes).substr(key_length));
      if (what < 4 || model.empty()) {
        const size_t before = model.empty() ? 0 : random() % (model.size() + 1);
        entries.Insert(before, fresh);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(before), fresh);
      } else if (what < 6) {
        entries.Replace(at, fresh);
        model[at] = fresh;
      } else if (what < 7) {
        const size_t to = random() % model.size();
        entries.Replace(to, entries[at]);  // one of its own entries
        model[to] = model[at];
      } else if (what < 8) {
        const size_t from = random() % model.size();
        entries.Insert(at, entries[from]);
        const StoreEntry copy = model[from];
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), copy);
      } else if (what < 9) {
        entries.Erase(at);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        PageEntries tail;
        entries.MoveTail(at, &tail);
        std::vector<StoreEntry> moved(model.begin() + static_cast<std::ptrdiff_t>(at), model.end());
        model.resize(at);
        ExpectSame(tail, moved, where + " (moved tail)");
        if (random() % 2 == 0) {
          entries.Shrink();
          size_t live = 0;
          for (const StoreEntry& entry : model) live += entry.size();
          EXPECT_LE(entries.MemoryBytes(), live + live / 4 + 128 + 16 * model.size()) << where;
        }
      }
      ExpectSame(entries, model, where);
      size_t live = 0;
      for (const StoreEntry& entry : model) live += entry.size();
      ASSERT_LE(entries.MemoryBytes(), 4 * live + 600 + 16 * (model.size() + 1) * 2) << where;
    }
  }
}

// A page read in place of another reuses its storage unless that is much
// larger than needed, since the cache counts what is allocated.
TEST(PageEntriesTest, FillingGivesUpStorageMuchLargerThanNeeded) {
  PageEntries entries;
  entries.Start(1, 10000);
  std::memset(entries.Add(10000, 4), 'x', 10000);
  EXPECT_EQ(entries[0].key(), "xxxx");
  entries.Start(2, 100);
  std::memset(entries.Add(60, 3), 'a', 60);
  std::memset(entries.Add(40, 2), 'b', 40);
  EXPECT_LT(entries.MemoryBytes(), 400u);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].bytes, std::string(40, 'b'));
  EXPECT_EQ(entries[1].data(), std::string(38, 'b'));
}

}  // namespace
}  // namespace vaultara::store
