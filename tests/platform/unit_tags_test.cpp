// Version 2 of the protected file: what an attacker who can write the file
// does to it is refused, and what a power cut leaves opens.

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <span>
#include <string>

#include "platform/in_memory_platform.h"
#include "platform/protected_file.h"
#include "platform/unit_records.h"
#include "tests/platform/protecting_platform.h"

namespace vaultara::platform {
namespace {

namespace ur = unit_records;

constexpr const char* kPath = "/vault.zph";
constexpr const char* kPassword = "correct horse";
constexpr size_t kUnit = ProtectedFile::kUnit;
constexpr size_t kData = ProtectedFile::kDataOffset;

// What reading a whole file gave: refused at open, refused at a read, or its
// contents.
struct Reading {
  bool refused = false;
  std::string contents;
};

class UnitTagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateProtectedFile(memory_, kPath, kPassword, kCheapArgon2), syserr::kOk);
  }

  std::unique_ptr<File> Open(ProtectionResult* result) {
    std::unique_ptr<File> file;
    EXPECT_EQ(memory_.Open(kPath, open_mode::kReadWriteDenyNone, Disposition::kOpenExisting, &file),
              syserr::kOk);
    *result = OpenProtection(kPassword, &file);
    return file;
  }
  std::unique_ptr<File> OpenOrFail() {
    ProtectionResult result;
    std::unique_ptr<File> file = Open(&result);
    EXPECT_TRUE(result.ok()) << result.message;
    return file;
  }

  // Writes units of text, one letter of fill each, at unit `first`.
  static void Write(File& file, uint64_t first, const std::string& fills) {
    for (size_t i = 0; i < fills.size(); ++i) {
      const std::string unit(kUnit, fills[i]);
      size_t written = 0;
      ASSERT_EQ(file.WriteAt((first + i) * kUnit, unit.data(), kUnit, &written), syserr::kOk);
    }
  }

  // Opens the file as it stands and reads it whole, unit by unit (so that a
  // refusal names its unit) or at once.
  Reading ReadAll(bool unit_by_unit = false) {
    Reading reading;
    ProtectionResult result;
    std::unique_ptr<File> file = Open(&result);
    // A file whose magic text was changed is no protected file: the store
    // meets it as a file of another kind.
    if (result.ok() && dynamic_cast<ProtectedFile*>(file.get()) == nullptr)
      result.problem = ProtectionProblem::kDamaged;
    if (!result.ok()) {
      // Records that fail, or an envelope that does (its own message).
      if (result.problem == ProtectionProblem::kChanged) {
        EXPECT_EQ(result.message, "the file was changed outside Vaultara or is damaged");
      } else {
        EXPECT_EQ(result.problem, ProtectionProblem::kDamaged) << result.message;
      }
      reading.refused = true;
      return reading;
    }
    uint64_t size = 0;
    EXPECT_EQ(file->Size(&size), syserr::kOk);
    reading.contents.assign(size, '\0');
    const size_t step = unit_by_unit ? kUnit : std::max<size_t>(size, 1);
    for (uint64_t at = 0; at < size; at += step) {
      size_t got = 0;
      const SysError error = file->ReadAt(at, reading.contents.data() + at, step, &got);
      if (error == syserr::kFileCorrupt) {
        EXPECT_EQ(got, 0u);
        reading.refused = true;
        reading.contents.clear();
        return reading;
      }
      EXPECT_EQ(error, syserr::kOk);
    }
    return reading;
  }

  // Twelve units written and flushed, then three more flushes as a store's
  // commit makes them: units 2 and 5 changed, then 9 and a new unit 12, the
  // first unit (a header) each time; the last flush writes the first unit
  // alone. Returns the file after each flush.
  std::vector<std::string> WriteHistory() {
    std::vector<std::string> files;
    std::unique_ptr<File> file = OpenOrFail();
    const auto flush = [&] {
      EXPECT_EQ(file->Flush(), syserr::kOk);
      files.push_back(Disk());
    };
    Write(*file, 0, "abcdefghijkl");
    flush();
    Write(*file, 0, "A");
    Write(*file, 2, "C");
    Write(*file, 5, "F");
    flush();
    Write(*file, 0, "B");
    Write(*file, 9, "J");
    Write(*file, 12, "m");
    flush();
    Write(*file, 0, "D");
    flush();
    return files;
  }

  std::string Disk() const { return *memory_.FileContent(kPath); }
  void SetDisk(std::string bytes) { memory_.SetFile(kPath, std::move(bytes)); }

  InMemoryPlatform memory_;
};

// Two versions of one file: every record that differs, put back from the
// older into the newer, and the other things a writer of the file can do
// with records, slots and other files.
TEST_F(UnitTagsTest, WhatIsPutBackMovedZeroedOrBroughtInIsRefused) {
  const std::vector<std::string> files = WriteHistory();
  const std::string& older = files[0];
  const std::string newer = Disk();
  const Reading current = ReadAll();
  ASSERT_FALSE(current.refused);
  ASSERT_EQ(current.contents.substr(0, 1) + current.contents.substr(2 * kUnit, 1), "DC");

  size_t differing = 0;
  for (uint64_t n = 0; n < 12; ++n) {
    const size_t at = kData + ur::RecordOffset(n);
    if (older.compare(at, ur::kRecord, newer, at, ur::kRecord) == 0) continue;
    ++differing;
    std::string mixed = newer;
    mixed.replace(at, ur::kRecord, older, at, ur::kRecord);
    SetDisk(mixed);
    for (const bool unit_by_unit : {false, true}) {
      const Reading reading = ReadAll(unit_by_unit);
      EXPECT_TRUE(reading.refused) << "unit " << n;
    }
  }
  EXPECT_EQ(differing, 4u);

  const auto record = [&](uint64_t n) { return kData + ur::RecordOffset(n); };
  std::string other_file;
  {
    ASSERT_EQ(CreateProtectedFile(memory_, "/other.zph", kPassword, kCheapArgon2), syserr::kOk);
    std::unique_ptr<File> file;
    ASSERT_EQ(memory_.Open("/other.zph", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting,
                           &file),
              syserr::kOk);
    ASSERT_TRUE(OpenProtection(kPassword, &file).ok());
    Write(*file, 0, "abcdefghijkl");
    ASSERT_EQ(file->Flush(), syserr::kOk);
    other_file = *memory_.FileContent("/other.zph");
  }
  struct Case {
    const char* what;
    std::function<void(std::string*)> change;
  };
  const Case cases[] = {
      {"the older anchor slots over the newer records",
       [&](std::string* d) { d->replace(0, kData, older, 0, kData); }},
      {"a unit zeroed",
       [&](std::string* d) { d->replace(record(4), ur::kRecord, ur::kRecord, 0); }},
      {"two units exchanged",
       [&](std::string* d) {
         const std::string first = d->substr(record(3), ur::kRecord);
         d->replace(record(3), ur::kRecord, *d, record(7), ur::kRecord);
         d->replace(record(7), ur::kRecord, first);
       }},
      {"a unit of another file with the same password and contents",
       [&](std::string* d) {
         d->replace(record(1), ur::kRecord, other_file, record(1), ur::kRecord);
       }},
      {"the last unit cut off", [&](std::string* d) { d->resize(record(12)); }},
      {"the older file's length", [&](std::string* d) { d->resize(older.size()); }},
      {"a unit's epoch lowered to the anchor's before",
       [&](std::string* d) { (*d)[record(9) + ur::kEpochAt] -= 1; }},
      {"the first unit as it was two flushes before",
       [&](std::string* d) {
         d->replace(record(0), ur::kRecord, files[1], record(0), ur::kRecord);
       }},
      {"unit 9 as it was before the flush that wrote it, with the anchor then",
       [&](std::string* d) {
         d->replace(record(9), ur::kRecord, files[1], record(9), ur::kRecord);
         d->replace(0, kData, files[1], 0, kData);
       }},
  };
  for (const Case& c : cases) {
    std::string disk = newer;
    c.change(&disk);
    SetDisk(disk);
    EXPECT_TRUE(ReadAll().refused) << c.what;
    EXPECT_TRUE(ReadAll(true).refused) << c.what;
  }

  // The first unit put back as it was before the last flush, the one unit
  // that flush wrote: this is a file a power cut during that flush could
  // have left, and it opens with the unit as it was (a store's last flush
  // of a commit writes its header alone, whose older form names the journal
  // that holds the commit).
  std::string cut = newer;
  cut.replace(record(0), ur::kRecord, files[2], record(0), ur::kRecord);
  SetDisk(cut);
  const Reading reading = ReadAll();
  ASSERT_FALSE(reading.refused);
  EXPECT_EQ(reading.contents.substr(0, kUnit), std::string(kUnit, 'B'));

  SetDisk(newer);
  EXPECT_EQ(ReadAll().contents, current.contents);
}

// A bit flipped anywhere: the file is refused or, where the flip fell on
// what no reading depends on (an anchor slot that no longer stands, or the
// standing one when the one before stands for the same records), reads as it
// was. Never other contents, never a crash.
TEST_F(UnitTagsTest, ABitFlippedAnywhereIsRefusedNeverReadDifferently) {
  std::mt19937 random(11);
  {
    std::unique_ptr<File> file = OpenOrFail();
    std::string fills(40, ' ');
    for (char& c : fills) c = static_cast<char>('a' + random() % 26);
    Write(*file, 0, fills);
    ASSERT_EQ(file->Flush(), syserr::kOk);
    Write(*file, 7, "XYZ");
    ASSERT_EQ(file->Flush(), syserr::kOk);
  }
  const std::string good = Disk();
  const std::string contents = ReadAll().contents;
  ASSERT_EQ(contents.size(), 40 * kUnit);
  size_t refused = 0;
  for (uint32_t seed = 0; seed < 200; ++seed) {
    std::mt19937 pick(seed);
    // Half the flips in the records, half anywhere.
    const size_t at = seed % 2 == 0 ? kData + pick() % (good.size() - kData) : pick() % good.size();
    std::string disk = good;
    disk[at] = static_cast<char>(disk[at] ^ (1 << (pick() % 8)));
    SetDisk(disk);
    const Reading reading = ReadAll(seed % 3 == 0);
    const bool in_slot = at >= 2048 && at < 4096 && (at % 1024) < ur::AnchorSlot::kSize;
    if (reading.refused) {
      ++refused;
    } else {
      EXPECT_EQ(reading.contents, contents) << "seed " << seed << ", byte " << at;
      EXPECT_TRUE(in_slot) << "seed " << seed << ", byte " << at << " was not refused";
    }
  }
  EXPECT_GE(refused, 190u);
}

// A power cut between two flushes keeps any of the 512-byte sectors written
// since the last, one of them maybe torn in its middle, and the old or new
// length: every such file opens, and each unit holds what it held at the
// last flush or what was written since. A cut of the file's end flushes its
// anchor first, so that a power cut leaves the file as it was, or the new
// anchor over the old length (whose units beyond it read as zeros), or
// the file cut.
TEST_F(UnitTagsTest, APowerCutBetweenFlushesLeavesEachUnitOldOrNew) {
  std::mt19937 random(5);
  std::string model;  // the contents at the last flush
  for (int batch = 0; batch < 16; ++batch) {
    const std::string before = Disk();
    std::string after_model = model;
    const bool cut_end = batch % 4 == 3;
    {
      std::unique_ptr<File> file = OpenOrFail();
      for (int write = 0; write < 6 && !cut_end; ++write) {
        const uint64_t first = random() % (model.size() / kUnit + 4);
        std::string fills(1 + random() % 5, ' ');
        for (char& c : fills) c = static_cast<char>('A' + random() % 26);
        Write(*file, first, fills);
        if (after_model.size() < (first + fills.size()) * kUnit) {
          after_model.resize((first + fills.size()) * kUnit, '\0');
        }
        for (size_t i = 0; i < fills.size(); ++i) {
          after_model.replace((first + i) * kUnit, kUnit, kUnit, fills[i]);
        }
      }
      if (cut_end) {
        const uint64_t units = after_model.size() / kUnit / 2;
        ASSERT_EQ(file->SetEnd(units * kUnit), syserr::kOk);
        after_model.resize(units * kUnit);
      }
      ASSERT_EQ(file->Flush(), syserr::kOk);
    }
    const std::string after = Disk();
    for (int cut = 0; cut < 25; ++cut) {
      if (cut_end) {
        std::string disk = cut % 3 == 0 ? before : after;
        if (cut % 3 == 1) disk = after.substr(0, kData) + before.substr(kData);
        SetDisk(disk);
      }
      std::string disk = random() % 2 == 0 ? before : after;
      const size_t length = disk.size();
      disk.resize(std::max(before.size(), after.size()), '\0');
      const size_t sectors = (disk.size() + 511) / 512;
      const size_t torn = random() % sectors;
      for (size_t sector = 0; sector < sectors; ++sector) {
        const bool take_new = random() % 2 == 0;
        for (size_t at = sector * 512; at < std::min(disk.size(), sector * 512 + 512); ++at) {
          const bool newer = sector == torn ? at % 512 >= 256 : take_new;
          const std::string& from = newer ? after : before;
          disk[at] = at < from.size() ? from[at] : '\0';
        }
      }
      disk.resize(length);
      if (!cut_end) SetDisk(disk);
      const Reading reading = ReadAll(cut % 2 == 0);
      ASSERT_FALSE(reading.refused) << "batch " << batch << ", cut " << cut;
      for (size_t at = 0; at < reading.contents.size(); at += kUnit) {
        const std::string unit = reading.contents.substr(at, kUnit);
        const auto held = [&](const std::string& m) {
          return (at < m.size() ? m.substr(at, kUnit) : std::string(kUnit, '\0')) == unit;
        };
        EXPECT_TRUE(held(model) || held(after_model))
            << "batch " << batch << ", cut " << cut << ", unit " << at / kUnit;
      }
    }
    SetDisk(after);
    model = after_model;
  }
}

// One open writes and flushes while another reads: the reader follows the
// anchor the writer moves, and a unit put back under it is refused.
TEST_F(UnitTagsTest, AnotherOpenFollowsTheAnchorAndStillRefusesWhatIsPutBack) {
  std::unique_ptr<File> writer = OpenOrFail();
  std::unique_ptr<File> reader = OpenOrFail();
  std::string older;
  for (const char fill : {'a', 'b', 'c', 'd'}) {
    Write(*writer, 0, std::string(6, fill));
    ASSERT_EQ(writer->Flush(), syserr::kOk);
    if (fill == 'b') older = Disk();
    for (uint64_t n : {0, 4, 5}) {
      char unit[kUnit] = {};
      size_t got = 0;
      ASSERT_EQ(reader->ReadAt(n * kUnit, unit, kUnit, &got), syserr::kOk) << fill << n;
      EXPECT_EQ(std::string(unit, got), std::string(kUnit, fill));
    }
  }
  std::string disk = Disk();
  const size_t at = kData + ur::RecordOffset(4);
  disk.replace(at, ur::kRecord, older, at, ur::kRecord);
  SetDisk(disk);
  for (File* file : {reader.get(), writer.get()}) {
    char unit[kUnit] = {};
    size_t got = 0;
    EXPECT_EQ(file->ReadAt(0, unit, kUnit, &got), syserr::kOk);
    EXPECT_EQ(file->ReadAt(4 * kUnit, unit, kUnit, &got), syserr::kFileCorrupt);
    EXPECT_EQ(got, 0u);
  }
}

TEST_F(UnitTagsTest, FailedUnitsNamesEveryUnitWhoseRecordFails) {
  WriteHistory();
  std::string disk = Disk();
  for (const uint64_t n : {2, 7}) disk[kData + ur::RecordOffset(n) + 10] ^= 4;
  SetDisk(disk);
  std::unique_ptr<File> file;
  ASSERT_EQ(memory_.Open(kPath, open_mode::kReadWriteDenyNone, Disposition::kOpenExisting, &file),
            syserr::kOk);
  ASSERT_TRUE(OpenProtection(kPassword, &file).ok());
  auto& protected_file = dynamic_cast<ProtectedFile&>(*file);
  bool anchor_stands = false;
  EXPECT_EQ(protected_file.FailedUnits(&anchor_stands), (std::vector<uint64_t>{2, 7}));
  EXPECT_TRUE(anchor_stands);
  // A unit zeroed breaks the anchor; the broken tags are still named.
  disk.replace(kData + ur::RecordOffset(4), ur::kRecord, ur::kRecord, '\0');
  SetDisk(disk);
  EXPECT_EQ(protected_file.FailedUnits(&anchor_stands), (std::vector<uint64_t>{2, 7}));
  EXPECT_FALSE(anchor_stands);
}

// A writer's roots, from the chunk digests it keeps between anchors, are
// the roots of the whole table: through writes, cuts and growth in any
// order, a changed chunk never keeps its old digest.
TEST(ChunkDigestsTest, KeptDigestsGiveTheRootOfTheWholeTable) {
  const std::array<uint8_t, 32> key{7};
  const std::array<uint8_t, 16> salt{9};
  std::mt19937 random(5);
  std::vector<uint32_t> epochs(3 * ur::kChunk + 17, 1);
  ur::ChunkDigests digests(key, salt);
  for (uint32_t epoch = 2; epoch < 200; ++epoch) {
    SCOPED_TRACE(epoch);
    switch (random() % 4) {
      case 0:  // a cut, the table's tail forgotten
        epochs.resize(random() % (epochs.size() + 1));
        digests.ChangedFrom(epochs.size());
        break;
      case 1: {  // a cut, then the units written back beyond it
        const size_t length = epochs.size();
        const size_t cut = random() % (length + 1);
        digests.ChangedFrom(cut);
        epochs.resize(cut);
        epochs.resize(length, 0);
        break;
      }
      default:  // writes, within the table and beyond its end
        for (int i = 0; i < 3; ++i) {
          const size_t unit = random() % (epochs.size() + ur::kChunk);
          if (unit >= epochs.size()) epochs.resize(unit + 1, 0);
          epochs[unit] = epoch;
          digests.Changed(unit);
        }
    }
    ASSERT_EQ(digests.Root(epoch, epochs), ur::AnchorRoot(key, salt, epoch, epochs));
  }
}

// OpenSSL's HMAC-SHA256 of the parts one after the other.
std::array<uint8_t, 32> ReferenceHmac(std::span<const uint8_t> key,
                                      const std::vector<std::vector<uint8_t>>& parts) {
  std::vector<uint8_t> message;
  for (const auto& part : parts) message.insert(message.end(), part.begin(), part.end());
  std::array<uint8_t, 32> mac{};
  size_t length = 0;
  EXPECT_NE(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                      message.data(), message.size(), mac.data(), mac.size(), &length),
            nullptr);
  return mac;
}

std::vector<uint8_t> LittleEndian(uint64_t value, int width) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < width; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return bytes;
}

// Tags and roots are the HMACs the file's description defines, computed
// here from it with OpenSSL's HMAC and SHA-256 alone: a writer or reader
// that keeps its keyed states, or skips work, still writes and accepts the
// same bytes.
TEST(UnitRecordsTest, TagsAndRootsAreTheDescribedHmacs) {
  std::array<uint8_t, 32> tag_key{};
  std::array<uint8_t, 32> anchor_key{};
  std::array<uint8_t, 16> salt{};
  std::mt19937 random(3);
  for (auto* bytes : {tag_key.data(), anchor_key.data(), salt.data()}) {
    for (size_t i = 0; i < (bytes == salt.data() ? salt.size() : 32); ++i) {
      bytes[i] = static_cast<uint8_t>(random());
    }
  }
  const std::vector<uint8_t> salt_bytes(salt.begin(), salt.end());
  ur::UnitTagger tagger(tag_key, salt);
  for (const uint64_t n : {0ull, 1ull, 2ull, 3ull, 1000ull, 1ull << 40}) {
    std::vector<uint8_t> record(ur::kRecord);
    for (size_t i = 0; i < kUnit; ++i) record[i] = static_cast<uint8_t>(random());
    tagger.Seal(n, 7, 5, record.data());
    EXPECT_EQ(ur::EpochOf(record.data()), 7u);
    EXPECT_EQ(ur::PreviousOf(record.data()), 5u);
    const auto tag = ReferenceHmac(
        tag_key, {salt_bytes, LittleEndian(n, 8), {record.begin(), record.begin() + ur::kTagAt}});
    EXPECT_TRUE(std::equal(tag.begin(), tag.begin() + ur::kTagSize, record.begin() + ur::kTagAt))
        << n;
  }
  // Tables of no chunk, one short chunk, and chunks whole and short.
  for (const size_t units : {size_t{0}, size_t{5}, ur::kChunk, 2 * ur::kChunk + 3}) {
    std::vector<uint32_t> epochs(units);
    for (auto& epoch : epochs) epoch = static_cast<uint32_t>(random());
    std::vector<std::vector<uint8_t>> parts = {salt_bytes, LittleEndian(9, 4),
                                               LittleEndian(units, 8)};
    for (size_t first = 0; first < units; first += ur::kChunk) {
      std::vector<uint8_t> chunk;
      for (size_t i = first; i < std::min(units, first + ur::kChunk); ++i) {
        const auto bytes = LittleEndian(epochs[i], 4);
        chunk.insert(chunk.end(), bytes.begin(), bytes.end());
      }
      std::vector<uint8_t> digest(32);
      ASSERT_EQ(EVP_Q_digest(nullptr, "SHA256", nullptr, chunk.data(), chunk.size(), digest.data(),
                             nullptr),
                1);
      parts.push_back(digest);
    }
    EXPECT_EQ(ur::AnchorRoot(anchor_key, salt, 9, epochs), ReferenceHmac(anchor_key, parts))
        << units;
  }
}

// A record this tagger sealed or found right is taken again without its
// HMAC only while it is byte for byte the same record of the same unit.
TEST(UnitRecordsTest, ARememberedRecordIsTakenOnlyAsItWas) {
  const std::array<uint8_t, 32> key{1, 2, 3};
  const std::array<uint8_t, 16> salt{4};
  ur::UnitTagger writer(key, salt);
  ur::UnitTagger reader(key, salt);
  std::vector<uint8_t> record(ur::kRecord, 0x5a);
  writer.Seal(5, 3, 2, record.data());
  for (ur::UnitTagger* tagger : {&writer, &reader}) {
    ASSERT_TRUE(tagger->Verify(5, record.data()));  // the reader remembers it now
    ASSERT_TRUE(tagger->Verify(5, record.data()));
    for (size_t at = 0; at < ur::kRecord; ++at) {
      std::vector<uint8_t> changed = record;
      changed[at] ^= 0x10;
      EXPECT_FALSE(tagger->Verify(5, changed.data())) << at;
    }
    // The same record elsewhere: another unit, one that shares its place
    // among the remembered, one far off.
    for (const uint64_t n : {4ull, 6ull, 5ull + 64, 5ull + 128, 5ull + 1024, 5ull + (1ull << 32)}) {
      EXPECT_FALSE(tagger->Verify(n, record.data())) << n;
    }
    EXPECT_TRUE(tagger->Verify(5, record.data()));
  }
}

}  // namespace
}  // namespace vaultara::platform
