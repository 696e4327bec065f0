/*
 * Checks that PageImage::Build lays out a header, optional child numbers and entries whose keys
 * share bytes with the entry before, pads the result to a 256-byte size class, and keeps a packed
 * form only when it needs fewer units. Each test then reads the image back with PageImage::Read
 * and compares the content. A last test damages a good image's header and checks that Read and
 * Build raise the matching status numbers.
 */
#include "store/pages/page_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/pages/status_numbers.h"
#include "tests/store/fault_of.h"

namespace vaultara::store {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies the entries into a PageEntries in the same order; the tests rely on that order for the
// bytes each entry shares with the one before it.
PageEntries EntriesOf(const std::vector<StoreEntry>& entries) {
  PageEntries page;
  for (const StoreEntry& entry : entries) page.push_back(entry);
  return page;
}

// A page with the given entries and the default level and children, so it has no child numbers.
PageContent Leaf(const std::vector<StoreEntry>& entries) {
  PageContent content;
  content.entries = EntriesOf(entries);
  return content;
}

TEST(PageImageTest, PrefixSharingBytes) {
  const PageContent content = Leaf({StoreEntry("ab", "123"), StoreEntry("ac", "123")});
  // BudgetOf gives a budget that fits this content, so Build does not raise kImageOverBudget.
  PageImage image = PageImage::Build(content, BudgetOf(content));
  // 512 + 256 * 3 = 1280, the home offset seen in the first four bytes below.
  image.SetHome(512 + 256 * 3);
  const Bytes& b = image.bytes();
  // The 28 image bytes fill one 256-byte size class.
  ASSERT_EQ(b.size(), 256u);
  const Bytes head(b.begin(), b.begin() + 28);
  const Bytes expected = {
      0x00, 0x05, 0x00, 0x00,     // home offset 1280
      28,   0,    28,   0,        // stored and unpacked length
      33,   0,    2,    0,    0,  // budget, entry count, level
      0xC0, 5,    0,    2,    0,   'a', 'b', '1',
      '2',  '3',  0x01, 'c',  '1', '2', '3'};  // one byte shared, lengths unchanged
  EXPECT_EQ(head, expected);
  // Everything past the 28 image bytes is the same filler byte.
  for (size_t i = 28; i < b.size(); ++i) ASSERT_EQ(b[i], 0xB0) << i;
  const PageContent back = PageImage::Read(b.data(), b.size());
  ASSERT_EQ(back.entries.size(), 2u);
  EXPECT_EQ(back.entries[1].bytes, "ac123");
  EXPECT_EQ(back.entries[1].key_length, 2);
}

TEST(PageImageTest, SharingIsCappedAt63AndLengthsFollowWhenTheyChange) {
  const std::string common(80, 'k');
  PageContent content;
  content.level = 1;
  content.entries = EntriesOf({StoreEntry::KeyOnly(common + "a"), StoreEntry::KeyOnly(common + "b"),
                               StoreEntry(common + "c", "xyz")});
  content.children = {7, 9, 11};
  PageImage image = PageImage::Build(content, BudgetOf(content));
  const Bytes& b = image.bytes();
  // 13 header bytes (4 + 4 + 5, as in the first test), 12 bytes for the three child numbers, then
  // the first entry: a 5-byte lead and its 81 key bytes.
  const size_t second = 13 + 12 + 5 + 81;
  EXPECT_EQ(b[second], 63);                  // shared 63 of 80 equal bytes
  // After the shared-count byte, the second entry keeps its other 81 - 63 = 18 key bytes; the byte
  // after them leads the third entry.
  EXPECT_EQ(b[second + 1 + 18], 0x80 | 63);  // total length changes, key length does not
  // Children start right after the 13 header bytes, so the first child number begins at byte 13.
  EXPECT_EQ(b[13], 7);
  const PageContent back = PageImage::Read(b.data(), b.size());
  EXPECT_EQ(back.children, content.children);
  ASSERT_EQ(back.entries.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(back.entries[i].bytes, content.entries[i].bytes);
    EXPECT_EQ(back.entries[i].key_length, content.entries[i].key_length);
  }
}

TEST(PageImageTest, PackedOnlyWhenItSavesAUnit) {
  // No run of four: unpacked.
  const PageContent plain = Leaf({StoreEntry("key", std::string(600, 'x'))});
  PageContent mixed = Leaf({StoreEntry("k1", "abcabcabc")});
  // "abcabcabc" has no run of four equal bytes, so there is nothing to pack.
  EXPECT_FALSE(PageImage::Build(mixed, BudgetOf(mixed)).packed());
  // A short run packs, but to the same number of units: unpacked.
  PageContent small = Leaf({StoreEntry("k1", "aaaaaaaa")});
  PageImage small_image = PageImage::Build(small, BudgetOf(small));
  EXPECT_FALSE(small_image.packed());
  EXPECT_EQ(small_image.size_class(), 1);
  // A long run saves units: packed, and it reads back.
  PageImage packed = PageImage::Build(plain, BudgetOf(plain));
  EXPECT_TRUE(packed.packed());
  EXPECT_EQ(packed.size_class(), 1);
  EXPECT_LT(packed.stored_length(), packed.unpacked_length());
  const PageContent back = PageImage::Read(packed.bytes().data(), packed.bytes().size());
  EXPECT_EQ(back.entries[0].bytes, plain.entries[0].bytes);
}

TEST(PageImageTest, DamagedImagesAreFaults) {
  const PageContent content = Leaf({StoreEntry("ab", "123"), StoreEntry("ac", "123")});
  const Bytes good = PageImage::Build(content, BudgetOf(content)).bytes();
  Bytes wrong_class = good;
  // The image is built for a 256-byte class, so reading it as 512 bytes is a size mismatch.
  EXPECT_EQ(FaultOf([&] { PageImage::Read(wrong_class.data(), 512); }), status::kPageSizeMismatch);
  Bytes more_entries = good;
  // Byte 10 holds the entry count; 3 claims one entry more than the bytes hold.
  more_entries[10] = 3;
  EXPECT_EQ(FaultOf([&] { PageImage::Read(more_entries.data(), 256); }), status::kEntriesMisfit);
  Bytes longer = good;
  longer[6] = 40;  // unpacked length past the entries, and above the stored length
  EXPECT_NE(FaultOf([&] { PageImage::Read(longer.data(), 256); }), 0);
  // A budget of 20 is below the 28 bytes this content needs.
  EXPECT_EQ(FaultOf([&] { PageImage::Build(content, 20); }), status::kImageOverBudget);
}

}  // namespace
}  // namespace vaultara::store
