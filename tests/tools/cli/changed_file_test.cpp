// A password file changed outside the programs, as an attacker who can write
// it would: both programs and the store shell's check refuse it, and nothing
// older or different is ever shown.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/global_objects.h"
#include "app/vault/password_file.h"
#include "data/expressions/expression_scope.h"
#include "framework/data/error_reporter.h"
#include "platform/protected_file.h"
#include "platform/unit_records.h"
#include "store/diagnostics/file_info.h"
#include "store/diagnostics/protected_store.h"
#include "store/diagnostics/store_file_check.h"
#include "store/driver/zephyron_driver.h"
#include "tests/platform/protecting_platform.h"
#include "tests/tools/cli/cli_run_fixture.h"

namespace vaultara::cli {
namespace {

namespace ur = platform::unit_records;

constexpr size_t kData = platform::ProtectedFile::kDataOffset;
constexpr const char* kChanged = "the password file was changed outside Vaultara or is damaged";

class ChangedFileTest : public CliRunFixture {
 protected:
  // A new file (with the cheapest key derivation) of entries entry0,
  // entry1, ..., each with its own password old-password-N, made through
  // the tool's session in this process.
  void MakeFile(const std::string& name, int entries) {
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    framework::ErrorReporter reporter;
    app::PasswordFile session(platform::RealPlatform(), reporter);
    session.Create(PathOf(name), platform::SecretString("pw1"), platform::kCheapArgon2);
    for (int i = 0; i < entries; ++i) {
      app::EntryChange entry;
      entry.name = "entry" + std::to_string(i);
      entry.password = "old-password-" + std::to_string(i);
      entry.notes = "note " + std::to_string(i);
      session.AddEntry(entry);
    }
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
  }
  // The store shell's check of a file: its exit status and output.
  Result Check(const std::string& name) {
    return platform::RunTool(ZEPHYRON_PATH, PathOf(""), "--owner pw1 check " + name, "",
                             "LC_ALL=C");
  }
  // What the desktop program's login makes of the file before it opens it.
  store::StoreFileCheck Login(const std::string& name) {
    return store::CheckStoreFile(platform::RealPlatform(), PathOf(name), "pw1");
  }
  // The store inside a protected file, read through its layer; empty when a
  // unit is refused.
  std::string StoreBytes(const std::string& name, bool* refused) {
    std::unique_ptr<platform::File> file;
    *refused = true;
    if (platform::RealPlatform().Open(PathOf(name), platform::open_mode::kReadDenyNone,
                                      platform::Disposition::kOpenExisting,
                                      &file) != platform::syserr::kOk ||
        !platform::OpenProtection("pw1", &file).ok() ||
        dynamic_cast<platform::ProtectedFile*>(file.get()) == nullptr) {
      return {};
    }
    uint64_t size = 0;
    EXPECT_EQ(file->Size(&size), platform::syserr::kOk);
    std::string bytes(size, '\0');
    size_t got = 0;
    if (file->ReadAt(0, bytes.data(), bytes.size(), &got) != platform::syserr::kOk) return {};
    *refused = false;
    return bytes;
  }
};

// Two versions of a real file, the second after one entry's password
// changed: every unit that differs, put back from the first into the second,
// makes a file that vaultara-cli, the login and zephyron check all refuse,
// and the old password is never shown.
TEST_F(ChangedFileTest, EveryUnitPutBackFromAnOlderCopyIsRefusedByEveryProgram) {
  MakeFile("p.vapwd", 41);
  const std::string older = Read("p.vapwd");
  Ok("edit p.vapwd entry7 --password-prompt", "new-password-7\n");
  const std::string newer = Read("p.vapwd");
  ASSERT_EQ(Ok("show p.vapwd entry7 --field password"), "new-password-7\n");

  size_t differing = 0;
  for (uint64_t n = 0; kData + ur::RecordOffset(n) + ur::kRecord <= older.size(); ++n) {
    const size_t at = kData + ur::RecordOffset(n);
    if (older.compare(at, ur::kRecord, newer, at, ur::kRecord) == 0) continue;
    ++differing;
    std::string mixed = newer;
    mixed.replace(at, ur::kRecord, older, at, ur::kRecord);
    Write("mixed.vapwd", mixed);
    const Result shown = Cli("show mixed.vapwd entry7 --field password");
    EXPECT_EQ(shown.status, 1) << "unit " << n;
    EXPECT_NE(shown.err.find(std::string("mixed.vapwd: ") + kChanged), std::string::npos)
        << "unit " << n << ": " << shown.err;
    EXPECT_EQ(shown.out.find("old-password"), std::string::npos) << "unit " << n;
    EXPECT_EQ(Login("mixed.vapwd").verdict, store::StoreFileCheck::Verdict::kChanged)
        << "unit " << n;
    const Result checked = Check("mixed.vapwd");
    EXPECT_EQ(checked.status, 1) << "unit " << n << ": " << checked.err;
    EXPECT_EQ(checked.out.rfind(std::string(kChanged) + ":\n", 0), 0u)
        << "unit " << n << ": " << checked.out;
    EXPECT_EQ(Read("mixed.vapwd"), mixed) << "nothing is written to a refused file";
  }
  EXPECT_GE(differing, 3u);
}

// A bit flipped at a random place of a real file (200 places): refused
// before anything is read, or when the unit is; where it is not refused,
// the store within reads exactly as before. Never a crash.
TEST_F(ChangedFileTest, ABitFlippedAnywhereIsRefusedOrChangesNothing) {
  MakeFile("p.vapwd", 12);
  const std::string good = Read("p.vapwd");
  bool refused = false;
  const std::string store_bytes = StoreBytes("p.vapwd", &refused);
  ASSERT_FALSE(refused);
  size_t refusals = 0;
  for (uint32_t seed = 0; seed < 200; ++seed) {
    std::mt19937 pick(seed);
    const size_t at = pick() % good.size();
    std::string flipped = good;
    flipped[at] = static_cast<char>(flipped[at] ^ (1 << (pick() % 8)));
    Write("f.vapwd", flipped);
    const store::StoreFileCheck login = Login("f.vapwd");
    std::vector<std::string> problems;
    const bool units_fail =
        store::CheckProtectedUnits(platform::RealPlatform(), PathOf("f.vapwd"), "pw1", &problems);
    const std::string read = StoreBytes("f.vapwd", &refused);
    if (!login.opens() || units_fail || refused) {
      ++refusals;
      EXPECT_NE(login.verdict, store::StoreFileCheck::Verdict::kWrongPassword)
          << "seed " << seed << ", byte " << at;
      continue;
    }
    EXPECT_EQ(read, store_bytes) << "seed " << seed << ", byte " << at;
  }
  // The flips not refused fell on an anchor slot that no reading depends on.
  EXPECT_GE(refusals, 195u);
}

// A file of the first version of the protection opens as before, with a
// warning each time; protect lifts it to the current version with the same
// entries, and the warning is gone.
TEST_F(ChangedFileTest, AFileOfTheFirstVersionIsFlaggedAndLifted) {
  {
    std::unique_ptr<platform::File> file;
    ASSERT_EQ(
        platform::RealPlatform().Open(PathOf("v1.vapwd"), platform::open_mode::kReadWriteDenyAll,
                                      platform::Disposition::kCreateNew, &file),
        platform::syserr::kOk);
    ASSERT_EQ(platform::ProtectEmptyFile("pw1", platform::kCheapArgon2, &file, 1),
              platform::syserr::kOk);
  }
  MakeTables("v1.vapwd");
  Ok("add v1.vapwd Bank --password-prompt", "pa55\n");
  const Result r = Cli("show v1.vapwd bank --field password");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "pa55\n");
  EXPECT_NE(r.err.find("v1.vapwd has the first version of the protection"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("'vaultara-cli protect v1.vapwd' lifts it"), std::string::npos);
  EXPECT_TRUE(Login("v1.vapwd").old_protection());

  const std::string said = Ok("protect v1.vapwd --backup kept.vapwd");
  EXPECT_NE(said.find("kept.vapwd keeps the first version of the protection"), std::string::npos)
      << said;
  platform::ProtectionEnvelope envelope;
  ASSERT_TRUE(store::IsProtected(platform::RealPlatform(), PathOf("v1.vapwd"), &envelope));
  EXPECT_EQ(envelope.version, 2);
  EXPECT_EQ(envelope.argon2.memory_kib, platform::kCheapArgon2.memory_kib) << "kept its cost";
  const Result lifted = Cli("show v1.vapwd bank --field password");
  EXPECT_EQ(lifted.out, "pa55\n");
  EXPECT_EQ(lifted.err, "");
  EXPECT_FALSE(Login("v1.vapwd").legacy());
  EXPECT_EQ(Cli("protect v1.vapwd").status, 1) << "already of the current version";
}

}  // namespace
}  // namespace vaultara::cli
