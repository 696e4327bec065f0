/*
 * Tests FaultInjection, which opens files over the real platform and counts their writes, flushes
 * and named checkpoints together across every file it opened. A fault is armed for the Nth such
 * call counted from the arming call on: a failing or short write, a failing flush, or a crash that
 * ends the process before the call takes effect. Crash tests run their work in a child process
 * through ExitStatusOf, expect kCrashExitCode, then reopen the file with the fixture's OpenOrFail
 * to see what the disk holds. A power-loss mode chosen beforehand decides which unflushed data
 * survives that crash, sector by sector.
 */
#include "platform/fault_injection.h"

#include "tests/platform/child_process.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::platform {
namespace {

class FaultInjectionTest : public ScratchFolder {
 protected:
  // Opening through faults_ makes this file's calls count toward the armed faults.
  std::unique_ptr<File> OpenFaulty(const std::string& name) {
    std::unique_ptr<File> file;
    EXPECT_EQ(faults_.Open(PathOf(name), open_mode::kReadWriteDenyNone, Disposition::kOpenOrCreate,
                           &file),
              syserr::kOk);
    return file;
  }

  // Returns the status instead of asserting, so tests can check an injected failure and the
  // written count.
  SysError TryWrite(File* file, uint64_t offset, const std::string& data, size_t* written) {
    return file->WriteAt(offset, data.data(), data.size(), written);
  }

  // A file of four durable sectors of 'A'; then, unflushed, sectors 1 and 2
  // overwritten with 'B' and sectors 4 and 5 appended with 'C', and a crash at
  // the next flush under the given power loss. Returns what the disk holds.
  std::string AfterPowerLoss(const std::string& name, FaultInjection::PowerLoss mode,
                             uint64_t seed) {
    constexpr size_t kSector = FaultInjection::kSectorSize;
    // Runs in a child process so the crash ends only the child; arming and the files it opened
    // stay there.
    const int status = ExitStatusOf([&] {
      // The mode and seed are set before the open.
      faults_.SimulatePowerLoss(mode, seed);
      std::unique_ptr<File> file;
      faults_.Open(PathOf(name), open_mode::kReadWriteDenyNone, Disposition::kCreateAlways, &file);
      size_t written = 0;
      const std::string a(4 * kSector, 'A');
      file->WriteAt(0, a.data(), a.size(), &written);
      file->Flush();
      const std::string b(2 * kSector, 'B');
      file->WriteAt(kSector, b.data(), b.size(), &written);
      const std::string c(2 * kSector, 'C');
      file->WriteAt(4 * kSector, c.data(), c.size(), &written);
      // Counted from here, flush 1 is the one on the next line, not the earlier one that made the
      // 'A' sectors durable.
      faults_.CrashAtFlush(1);
      file->Flush();
      return 0;
    });
    // The child's own return of 0 is reached only if the crash never fires.
    EXPECT_EQ(status, FaultInjection::kCrashExitCode);
    auto file = OpenOrFail(name, open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
    return Contents(file.get());
  }

  FaultInjection faults_{RealPlatform()};
};

TEST_F(FaultInjectionTest, NthWriteFailsAndLeavesTheFileUnchanged) {
  auto a = OpenFaulty("a");
  auto b = OpenFaulty("b");
  // The fault counts below start from FailWrite, so this write is not among them.
  Write(a.get(), 0, "one");  // write 1
  faults_.FailWrite(2);      // counted from now, over every file
  Write(b.get(), 0, "two");  // write 2
  size_t written = 99;
  // Second write since arming: fails with the default kDiskFull, sets written from 99 to 0 and
  // leaves "one" intact.
  EXPECT_EQ(TryWrite(a.get(), 0, "XXXXX", &written), syserr::kDiskFull);  // write 3
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(Contents(a.get()), "one");
  Write(a.get(), 3, "!");  // a fault strikes once
  EXPECT_EQ(Contents(a.get()), "one!");
  // The failed write is counted too: "one", "two", "XXXXX" and "!".
  EXPECT_EQ(faults_.writes(), 4u);

  // Fails only the next flush; the one after succeeds, and both are counted.
  faults_.FailFlush(1);
  EXPECT_EQ(b->Flush(), syserr::kWriteFault);
  EXPECT_EQ(b->Flush(), syserr::kOk);
  EXPECT_EQ(faults_.flushes(), 2u);
  // The failure's error code can be chosen instead of kDiskFull.
  faults_.FailWrite(1, syserr::kAccessDenied);
  EXPECT_EQ(TryWrite(b.get(), 0, "x", &written), syserr::kAccessDenied);

  // Reset sets the counters back to zero.
  faults_.Reset();
  EXPECT_EQ(faults_.writes(), 0u);
}

TEST_F(FaultInjectionTest, ShortWritesWriteHalfAndSaySo) {
  auto file = OpenFaulty("f");
  // Every write from the second counted on is short, not only one: "full" is whole, then both
  // later writes stop halfway.
  faults_.ShortWritesFrom(2);
  Write(file.get(), 0, "full");
  for (int i = 0; i < 2; ++i) {
    size_t written = 0;
    EXPECT_EQ(TryWrite(file.get(), 4, "abcdef", &written), syserr::kDiskFull);
    EXPECT_EQ(written, 3u);
  }
  // Both short writes land at offset 4, so the second rewrites the same "abc" and the file is
  // "full" plus "abc".
  EXPECT_EQ(Contents(file.get()), "fullabc");
  // A count of 0 turns short writes off.
  faults_.ShortWritesFrom(0);
  Write(file.get(), 4, "abcdef");
  EXPECT_EQ(Contents(file.get()), "fullabcdef");
}

TEST_F(FaultInjectionTest, CrashPointsEndTheProcessBeforeTheCallTakesEffect) {
  const struct {
    const char* what;
    std::function<void(FaultInjection&)> arm;
    std::string expected_contents;
  } cases[] = {
      {"third write", [](FaultInjection& f) { f.CrashAtWrite(3); }, "12"},
      {"first flush", [](FaultInjection& f) { f.CrashAtFlush(1); }, "12"},
      {"second checkpoint",
       [](FaultInjection& f) { f.CrashAtCheckpoint("commit.journal-written", 2); }, "123"},
  };
  for (const auto& c : cases) {
    // A separate file per case keeps earlier crashes from mixing into later contents.
    const std::string name = std::string("f-") + c.what;
    const int status = ExitStatusOf([&] {
      c.arm(faults_);
      auto file = OpenFaulty(name);
      size_t written = 0;
      file->WriteAt(0, "1", 1, &written);
      file->WriteAt(1, "2", 1, &written);
      faults_.Checkpoint("other");
      faults_.Checkpoint("commit.journal-written");
      file->Flush();
      file->WriteAt(2, "3", 1, &written);
      faults_.Checkpoint("commit.journal-written");
      file->WriteAt(3, "4", 1, &written);
      return 0;
    });
    EXPECT_EQ(status, FaultInjection::kCrashExitCode) << c.what;
    auto file = OpenOrFail(name, open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
    EXPECT_EQ(Contents(file.get()), c.expected_contents) << c.what;
  }
  // Disarmed, the same work runs to its end.
  EXPECT_EQ(ExitStatusOf([&] {
              // Arming happened only inside the children, so the parent's faults_ was never armed.
              faults_.Checkpoint("commit.journal-written");
              return 0;
            }),
            0);
}

TEST_F(FaultInjectionTest, PowerLossLosesWhatWasNotFlushedSectorBySector) {
  constexpr size_t kSector = FaultInjection::kSectorSize;
  using PowerLoss = FaultInjection::PowerLoss;
  // kNone keeps everything written: A, B, B, A, then the appended C, C.
  EXPECT_EQ(AfterPowerLoss("none", PowerLoss::kNone, 0),
            std::string(kSector, 'A') + std::string(2 * kSector, 'B') + std::string(kSector, 'A') +
                std::string(2 * kSector, 'C'));
  // Dropping unflushed data also drops the append, so the file is back to four 'A' sectors.
  EXPECT_EQ(AfterPowerLoss("drop", PowerLoss::kDropUnflushed, 0), std::string(4 * kSector, 'A'));

  // Each sector written is whole, old or new; over a few seeds both are seen.
  bool kept[6] = {}, lost[6] = {};
  for (uint64_t seed = 1; seed <= 16; ++seed) {
    const std::string disk = AfterPowerLoss("some", PowerLoss::kKeepSomeSectors, seed);
    // The length is either the old four sectors or all six; an appended sector that is lost while
    // the file keeps its six-sector length reads as zeros, hence old byte '\0'.
    ASSERT_TRUE(disk.size() == 4 * kSector || disk.size() == 6 * kSector) << disk.size();
    for (size_t sector = 0; sector * kSector < disk.size(); ++sector) {
      const std::string bytes = disk.substr(sector * kSector, kSector);
      const char old_byte = sector < 4 ? 'A' : '\0';
      const char new_byte = sector == 1 || sector == 2 ? 'B' : sector >= 4 ? 'C' : 'A';
      const bool is_old = bytes == std::string(kSector, old_byte);
      const bool is_new = bytes == std::string(kSector, new_byte);
      ASSERT_TRUE(is_old || is_new) << "sector " << sector << " seed " << seed;
      // Only sectors whose content changes are tracked; sectors 0 and 3 are 'A' either way and
      // never count.
      kept[sector] |= is_new && new_byte != old_byte;
      lost[sector] |= is_old && new_byte != old_byte;
    }
  }
  // Across 16 seeds, each changed sector must appear both kept and lost at least once.
  for (size_t sector : {1, 2, 4, 5}) EXPECT_TRUE(kept[sector] && lost[sector]) << sector;

  // A torn sector holds its new first half and its old second half.
  for (uint64_t seed = 1; seed <= 4; ++seed) {
    const std::string disk = AfterPowerLoss("torn", PowerLoss::kTearOneSector, seed);
    int torn = 0;
    for (size_t sector = 0; sector * kSector < disk.size(); ++sector) {
      const std::string bytes = disk.substr(sector * kSector, kSector);
      torn += bytes.front() != bytes.back();
      if (bytes.front() != bytes.back()) {
        // Sectors 1 and 2 were rewritten with 'B', and 4 and 5 were appended with 'C'.
        EXPECT_EQ(bytes.substr(0, kSector / 2), std::string(kSector / 2, sector < 4 ? 'B' : 'C'));
      }
    }
    EXPECT_LE(torn, 1) << seed;  // a sector torn past the length chosen is cut off
  }
}

TEST_F(FaultInjectionTest, PowerLossBringsBackWhatAnUnflushedCutRemoved) {
  const int status = ExitStatusOf([&] {
    faults_.SimulatePowerLoss(FaultInjection::PowerLoss::kDropUnflushed);
    auto file = OpenFaulty("cut");
    Write(file.get(), 0, std::string(1500, 'x'));
    file->Flush();
    // The cut to 100 bytes is never flushed, so after the crash the flushed 1500 bytes are back.
    file->SetEnd(100);
    // The crash hits the very next write, so "y" never reaches the file.
    faults_.CrashAtWrite(1);
    Write(file.get(), 0, "y");
    return 0;
  });
  EXPECT_EQ(status, FaultInjection::kCrashExitCode);
  auto file = OpenOrFail("cut", open_mode::kReadWriteDenyNone, Disposition::kOpenExisting);
  EXPECT_EQ(Contents(file.get()), std::string(1500, 'x'));
}

}  // namespace
}  // namespace vaultara::platform
