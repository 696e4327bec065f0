/*
 * Tests stores kept inside a password-protected layer on the real platform. The fixture creates
 * protected files, fills and checks entries through the store's opening path, and reads raw bytes
 * straight from disk. The tests check that the password opens the file, that file info tells
 * protected files from legacy ones, and that conversion copies the old store unchanged and removes
 * the old file unless a backup is asked for. They also check that a refused conversion leaves no
 * trace, and that a flipped byte under the layer is reported, not followed.
 */
#include "store/diagnostics/protected_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/protected_file.h"
#include "store/diagnostics/file_info.h"
#include "store/diagnostics/integrity_check.h"
#include "store/pages/store_file.h"
#include "tests/store/store_fixture.h"

namespace vaultara::store {
namespace {

// These tests make their protected files themselves, on the real platform,
// through the store's own opening path.
class ProtectedStoreTest : public StoreFixture {
 protected:
  platform::Platform& real_ = platform::RealPlatform();

  // Opens through the fixture's Open but on the real platform, so the protection layer on disk is
  // used.
  Status OpenReal(const std::string& name, const std::string& password,
                  std::unique_ptr<StoreFile>* file) {
    return Open(name, password, file, &real_);
  }

  // A store file with entries 0 to n - 1 under password.
  void Fill(const std::string& name, const std::string& password, int n) {
    std::unique_ptr<StoreFile> file;
    ASSERT_TRUE(OpenReal(name, password, &file).ok());
    ASSERT_TRUE(file->BeginWrite().ok());
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(file->Insert(StoreEntry(Key(i), "secret " + std::to_string(i))).ok());
    }
    ASSERT_TRUE(file->Commit().ok());
  }

  // Opens again, so the entries must come back from disk, and checks each key 0 to n - 1.
  void ExpectEntries(const std::string& name, const std::string& password, int n) {
    std::unique_ptr<StoreFile> file;
    const Status status = OpenReal(name, password, &file);
    ASSERT_TRUE(status.ok()) << status.number();
    for (int i = 0; i < n; ++i) {
      std::optional<StoreEntry> entry;
      ASSERT_TRUE(file->Find(Key(i), &entry).ok());
      ASSERT_TRUE(entry.has_value()) << i;
      EXPECT_EQ(entry->data(), "secret " + std::to_string(i));
    }
  }

  // Reads the file as the operating system holds it, without the protection layer; gives an empty
  // string if it cannot be opened.
  std::string RealBytes(const std::string& name) {
    std::unique_ptr<platform::File> file;
    EXPECT_EQ(real_.Open(PathOf(name), platform::open_mode::kReadDenyNone,
                         platform::Disposition::kOpenExisting, &file),
              0);
    return file ? Contents(file.get()) : "";
  }

  // Uses the cheap Argon2 parameters so each test runs fast; on failure, the reason is shown in
  // the test output.
  bool Create(const std::string& name, const std::string& password) {
    std::string problem;
    const bool made =
        CreateProtectedStore(real_, PathOf(name), password, &problem, platform::kCheapArgon2);
    EXPECT_TRUE(made) << problem;
    return made;
  }
};

TEST_F(ProtectedStoreTest, TheStoreOpensAProtectedFileWithItsPasswordOnly) {
  ASSERT_TRUE(Create("vault.zph", "Master key "));
  // A file just created holds only the protection envelope.
  EXPECT_EQ(RealBytes("vault.zph").size(), platform::ProtectionEnvelope::kSize);
  Fill("vault.zph", "Master key", 40);  // trailing spaces do not count, as in the store
  ExpectEntries("vault.zph", "Master key   ", 40);

  const std::string raw = RealBytes("vault.zph");
  // Neither the zEpH marker nor any entry text shows in the raw bytes.
  EXPECT_EQ(raw.find("zEpH"), std::string::npos);
  EXPECT_EQ(raw.find("secret"), std::string::npos);
  // Inside, the store's own cipher still runs: the layer beneath presents
  // the store's enciphered header, not a plain one.
  std::unique_ptr<platform::File> os_file;
  ASSERT_EQ(real_.Open(PathOf("vault.zph"), platform::open_mode::kReadDenyNone,
                       platform::Disposition::kOpenExisting, &os_file),
            0);
  // Opening only the protection layer gives the inner store's bytes.
  ASSERT_TRUE(platform::OpenProtection("Master key", &os_file).ok());
  EXPECT_EQ(Contents(os_file.get()).find("zEpH"), std::string::npos);

  std::unique_ptr<StoreFile> file;
  using P = platform::ProtectionProblem;
  // Case counts in the password: "master key" is rejected as wrong.
  EXPECT_EQ(OpenReal("vault.zph", "master key", &file),
            Status::NotStoreFile(static_cast<int>(P::kWrongPassword)));
  EXPECT_EQ(OpenReal("vault.zph", "", &file),
            Status::NotStoreFile(static_cast<int>(P::kNoPassword)));
}

TEST_F(ProtectedStoreTest, InfoTellsProtectedFromLegacyFiles) {
  ASSERT_TRUE(Create("vault.zph", "pw"));
  Fill("vault.zph", "pw", 3);
  Fill("legacy.zph", "pw", 3);
  FileInfo info;
  ASSERT_TRUE(ReadFileInfo(real_, PathOf("vault.zph"), "pw", &info).ok());
  ASSERT_TRUE(info.protection.has_value());
  // The info records the key-derivation parameters the file was made with.
  EXPECT_EQ(info.protection->argon2, platform::kCheapArgon2);
  EXPECT_TRUE(info.enciphered);
  EXPECT_TRUE(info.header.HasSignature());
  const std::string text = FormatFileInfo(info);
  EXPECT_NE(text.find("key derivation: Argon2id, 0 MiB, 1 pass, 1 lane"), std::string::npos)
      << text;
  EXPECT_NE(text.find("data cipher: aes-256-xts, 64-byte units"), std::string::npos);

  ASSERT_TRUE(ReadFileInfo(real_, PathOf("legacy.zph"), "pw", &info).ok());
  EXPECT_FALSE(info.protection.has_value());
  EXPECT_NE(FormatFileInfo(info).find("protection: none (legacy"), std::string::npos);
  // LooksEnciphered works from the raw file alone, without the password.
  EXPECT_TRUE(LooksEnciphered(real_, PathOf("vault.zph")));
}

TEST_F(ProtectedStoreTest, ConversionKeepsTheStoreByteForByteAndAskedForBackup) {
  Fill("legacy.zph", "pw", 300);
  const std::string before = RealBytes("legacy.zph");
  ProtectOptions options;
  options.parameters = platform::kCheapArgon2;
  options.backup_path = PathOf("legacy.old");
  std::string problem;
  ASSERT_TRUE(ProtectStoreFile(real_, PathOf("legacy.zph"), "pw", options, &problem)) << problem;
  EXPECT_TRUE(IsProtected(real_, PathOf("legacy.zph")));
  // The backup is the legacy file byte for byte.
  EXPECT_EQ(RealBytes("legacy.old"), before);
  // The temporary file made during conversion is gone after success.
  EXPECT_FALSE(real_.Exists(PathOf("legacy.zph.protecting")));
  ExpectEntries("legacy.zph", "pw", 300);
  // The inner store is the old file unchanged.
  std::unique_ptr<platform::File> os_file;
  ASSERT_EQ(real_.Open(PathOf("legacy.zph"), platform::open_mode::kReadDenyNone,
                       platform::Disposition::kOpenExisting, &os_file),
            0);
  ASSERT_TRUE(platform::OpenProtection("pw", &os_file).ok());
  // Under the layer, the converted file gives back the exact bytes of the old store.
  EXPECT_EQ(Contents(os_file.get()), before);

  // Without a backup the old file is gone.
  Fill("other.zph", "pw", 5);
  options.backup_path.reset();
  ASSERT_TRUE(ProtectStoreFile(real_, PathOf("other.zph"), "pw", options, &problem)) << problem;
  // With no backup path, no unprotected copy is left behind.
  EXPECT_FALSE(real_.Exists(PathOf("other.zph.unprotected")));
  ExpectEntries("other.zph", "pw", 5);
}

TEST_F(ProtectedStoreTest, ConversionRefusesAndLeavesTheFileAsItWas) {
  Fill("legacy.zph", "pw", 20);
  Fill("plain.zph", "", 20);
  ASSERT_TRUE(Create("vault.zph", "pw"));
  Fill("vault.zph", "pw", 1);
  const std::string legacy = RealBytes("legacy.zph");
  std::unique_ptr<platform::File> writer;
  struct Case {
    const char* what;
    const char* name;
    const char* password;
    const char* says;
    bool hold_open_for_writing = false;
  };
  const Case cases[] = {
      {"wrong password", "legacy.zph", "PW", "wrong owner password"},
      {"no password", "legacy.zph", "  ", "needs a password"},
      {"not enciphered", "plain.zph", "pw", "no owner password"},
      {"already protected", "vault.zph", "pw", "protected already"},
      {"missing", "none.zph", "pw", "no owner password"},
      {"open for writing elsewhere", "legacy.zph", "pw", "in use", true},
  };
  ProtectOptions options;
  options.parameters = platform::kCheapArgon2;
  for (const Case& c : cases) {
    // For this case another handle opens the file for writing, so the conversion must see it in
    // use.
    if (c.hold_open_for_writing) {
      ASSERT_EQ(real_.Open(PathOf(c.name), platform::open_mode::kReadWriteDenyNone,
                           platform::Disposition::kOpenExisting, &writer),
                0);
    }
    std::string problem;
    EXPECT_FALSE(ProtectStoreFile(real_, PathOf(c.name), c.password, options, &problem)) << c.what;
    EXPECT_NE(problem.find(c.says), std::string::npos) << c.what << ": " << problem;
    // A refused conversion leaves no temporary file.
    EXPECT_FALSE(real_.Exists(PathOf(std::string(c.name) + ".protecting"))) << c.what;
    // Closes the writer so it cannot affect the next case.
    writer.reset();
  }
  // After all the refusals the legacy file is unchanged and still not protected.
  EXPECT_EQ(RealBytes("legacy.zph"), legacy);
  EXPECT_FALSE(IsProtected(real_, PathOf("legacy.zph")));
}

TEST_F(ProtectedStoreTest, DamageBeneathTheLayerIsReportedNotFollowed) {
  // A damaged sector of a protected file deciphers to 64-byte units of
  // noise: the store must report it (or find nothing wrong where the noise
  // fell on unused bytes), never crash or loop.
  ASSERT_TRUE(Create("vault.zph", "pw"));
  Fill("vault.zph", "pw", 400);
  const std::string good = RealBytes("vault.zph");
  // Counts only the bytes after the envelope, so damage falls in the protected data.
  const size_t data = good.size() - platform::ProtectionEnvelope::kSize;
  int reported = 0;
  for (size_t k = 0; k < 24; ++k) {
    std::string damaged = good;
    // For k = 0 this is the first byte after the envelope; the 7919 * 64 stride spreads the other
    // 23 offsets, and the modulo keeps them inside the data.
    const size_t at = platform::ProtectionEnvelope::kSize + (k * 7919 * 64) % data;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
    {
      std::unique_ptr<platform::File> file;
      // kCreateAlways replaces the whole file with the damaged copy.
      ASSERT_EQ(real_.Open(PathOf("vault.zph"), platform::open_mode::kReadWriteDenyNone,
                           platform::Disposition::kCreateAlways, &file),
                0);
      Write(file.get(), 0, damaged);
    }
    InspectedFile file;
    Status status = OpenForInspection(real_, PathOf("vault.zph"), "pw", &file);
    std::vector<std::string> problems;
    if (status.ok()) status = CheckIntegrity(*file, &problems);
    // A case counts as reported if opening fails, the check fails or it lists any problem.
    reported += !status.ok() || !problems.empty();
  }
  // More than half of the 24 damaged copies must be reported.
  EXPECT_GT(reported, 12);
}

}  // namespace
}  // namespace vaultara::store
