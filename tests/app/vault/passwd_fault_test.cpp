// passwd ended at each of its writes, flushes and around its rename: the
// password file always opens, checks clean and holds every entry, with the
// old password until the new file has taken its place and with the new one
// after.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/vault/master_password_change.h"
#include "app/vault/password_file.h"
#include "framework/data/error_reporter.h"
#include "platform/fault_injection.h"
#include "platform/forwarding.h"
#include "store/diagnostics/file_info.h"
#include "store/diagnostics/integrity_check.h"
#include "tests/platform/child_process.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {
namespace {

// The key derivation of the protected files made here: as cheap as allowed.
constexpr platform::Argon2Parameters kCheap{1, 8, 1};

class PasswdFaultTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The settings file is written at shut-down: into the scratch folder.
    setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
    original_ = PathOf("original.vapwd");
    path_ = PathOf("p.vapwd");
    framework::ErrorReporter reporter;
    PasswordFile file(platform_, reporter);
    file.Create(original_, platform::SecretString("old pw"), kCheap);
    const int32_t bank = file.AddCategory("Banking");
    (void)bank;
    VendorChange vendor;
    vendor.name = "Acme";
    vendor.notes = "vendor notes";
    file.AddVendor(vendor);
    for (int i = 0; i < 12; ++i) {
      EntryChange entry;
      entry.name = "entry " + std::to_string(i);
      entry.password = "secret " + std::to_string(i);
      entry.notes = std::string(300, static_cast<char>('a' + i));
      entry.category = "Banking";
      entry.vendor = "Acme";
      file.AddEntry(entry);
    }
  }

  void Restore() {
    std::filesystem::copy_file(original_, path_, std::filesystem::copy_options::overwrite_existing);
  }

  // Ends the process at the fault armed by arm, in a child; its exit status.
  int PasswdEndingAt(const std::function<void(platform::FaultInjection&)>& arm) {
    Restore();
    return platform::ExitStatusOf([&] {
      platform::FaultInjection faults(platform_);
      arm(faults);
      return ChangeMasterPassword(faults, path_, "old pw", "new pw", kCheap).empty() ? 0 : 1;
    });
  }

  // Which password opens the file: checked clean, every entry there with
  // its password and notes.
  std::string OpensWith() {
    for (const char* password : {"old pw", "new pw"}) {
      store::InspectedFile inspected;
      if (!store::OpenForInspection(platform_, path_, password, &inspected).ok()) continue;
      std::vector<std::string> problems;
      EXPECT_TRUE(store::CheckIntegrity(*inspected, &problems).ok());
      EXPECT_TRUE(problems.empty()) << problems.front();
      inspected = store::InspectedFile();
      framework::ErrorReporter reporter;
      PasswordFile file(platform_, reporter);
      file.Open(path_, platform::SecretString(password));
      const std::vector<EntryRecord> entries = file.Entries({});
      EXPECT_EQ(entries.size(), 12u);
      if (!entries.empty()) {
        const EntryRecord last = file.Entry(entries.back().id);
        EXPECT_EQ(last.password, "secret 9");
        EXPECT_EQ(last.notes, std::string(300, 'j'));
        EXPECT_EQ(last.vendor, "Acme");
      }
      return password;
    }
    return "neither";
  }

  std::string original_;
  std::string path_;
};

// Every write and flush of a run is a point to end at; each end costs a
// child and a check, so the sweep takes an even sample of about ten points
// each, always with the first and the last ones.
TEST_F(PasswdFaultTest, EndedAtItsWritesAndFlushesTheFileStillOpens) {
  Restore();
  platform::FaultInjection counting(platform_);
  ASSERT_EQ(ChangeMasterPassword(counting, path_, "old pw", "new pw", kCheap), "");
  struct Point {
    const char* what;
    uint64_t total;
    std::function<void(platform::FaultInjection&, uint64_t)> arm;
  };
  const std::vector<Point> points = {
      {"write", counting.writes(),
       [](platform::FaultInjection& f, uint64_t n) { f.CrashAtWrite(n); }},
      {"flush", counting.flushes(),
       [](platform::FaultInjection& f, uint64_t n) { f.CrashAtFlush(n); }},
  };
  for (const Point& point : points) {
    const char* what = point.what;
    const uint64_t total = point.total;
    const auto& arm = point.arm;
    ASSERT_GT(total, 3u) << what;
    std::vector<uint64_t> sample = {1, 2};
    for (uint64_t n = 3; n + 1 < total; n += std::max<uint64_t>(1, total / 6)) sample.push_back(n);
    sample.push_back(total - 1);
    sample.push_back(total);
    for (const uint64_t n : sample) {
      ASSERT_EQ(PasswdEndingAt([&](platform::FaultInjection& f) { arm(f, n); }),
                platform::FaultInjection::kCrashExitCode)
          << what << " " << n;
      // Until the rename, nothing of the old file has been touched.
      ASSERT_EQ(OpensWith(), "old pw") << "ended at " << what << " " << n << " of " << total;
    }
    EXPECT_EQ(PasswdEndingAt([&](platform::FaultInjection& f) { arm(f, total + 1); }), 0);
    EXPECT_EQ(OpensWith(), "new pw");
  }
  // A run ended part-way leaves its new file behind; the next run replaces it.
  ASSERT_EQ(PasswdEndingAt([](platform::FaultInjection& f) { f.CrashAtWrite(3); }),
            platform::FaultInjection::kCrashExitCode);
  EXPECT_TRUE(platform_.Exists(path_ + ".passwd-new"));
  EXPECT_EQ(ChangeMasterPassword(platform_, path_, "old pw", "new pw", kCheap), "");
  EXPECT_EQ(OpensWith(), "new pw");
  EXPECT_FALSE(platform_.Exists(path_ + ".passwd-new"));
}

TEST_F(PasswdFaultTest, EndedAroundTheRename) {
  EXPECT_EQ(PasswdEndingAt(
                [](platform::FaultInjection& f) { f.CrashAtCheckpoint("passwd: before rename"); }),
            platform::FaultInjection::kCrashExitCode);
  EXPECT_EQ(OpensWith(), "old pw");
  EXPECT_EQ(PasswdEndingAt(
                [](platform::FaultInjection& f) { f.CrashAtCheckpoint("passwd: after rename"); }),
            platform::FaultInjection::kCrashExitCode);
  EXPECT_EQ(OpensWith(), "new pw");
}

// A writer that comes while passwd runs is kept out until the new file has
// taken the old one's place: what it wrote to the old file would be lost
// with it.
TEST_F(PasswdFaultTest, WritersAreKeptOutUntilTheNewFileStandsInPlace) {
  Restore();
  class WriterAtRename : public platform::ForwardingPlatform {
   public:
    WriterAtRename(platform::Platform& base, std::string path)
        : ForwardingPlatform(base), path_(std::move(path)) {}
    void Checkpoint(const char* name) override {
      if (std::string(name) == "passwd: before rename") {
        std::unique_ptr<platform::File> file;
        opened = base().Open(path_, platform::open_mode::kReadWriteDenyNone,
                             platform::Disposition::kOpenExisting, &file);
      }
      ForwardingPlatform::Checkpoint(name);
    }
    platform::SysError opened = platform::syserr::kOk;

   private:
    std::string path_;
  } writer(platform_, path_);
  ASSERT_EQ(ChangeMasterPassword(writer, path_, "old pw", "new pw", kCheap), "");
  EXPECT_EQ(writer.opened, platform::syserr::kSharingViolation);
  EXPECT_EQ(OpensWith(), "new pw");
}

TEST_F(PasswdFaultTest, AWrongOldPasswordOrAFailingDiskChangesNothing) {
  Restore();
  EXPECT_NE(ChangeMasterPassword(platform_, path_, "wrong", "new pw", kCheap), "");
  EXPECT_EQ(OpensWith(), "old pw");
  // A disk that stops taking whole writes half-way through.
  platform::FaultInjection counting(platform_);
  ASSERT_EQ(ChangeMasterPassword(counting, path_, "old pw", "new pw", kCheap), "");
  ASSERT_GT(counting.writes(), 2u);
  Restore();
  platform::FaultInjection faults(platform_);
  faults.ShortWritesFrom(counting.writes() / 2);
  EXPECT_NE(ChangeMasterPassword(faults, path_, "old pw", "new pw", kCheap), "");
  EXPECT_EQ(OpensWith(), "old pw");
  EXPECT_FALSE(platform_.Exists(path_ + ".passwd-new"));
}

}  // namespace
}  // namespace vaultara::app
