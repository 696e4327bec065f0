#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fault_injection.h"
#include "platform/forwarding.h"
#include "tests/platform/child_process.h"
#include "tests/store/workload_fixture.h"

namespace vaultara::store {
namespace {

// The workload stopped at one write or flush: a child puts the files back
// as they were before the step that makes that call, runs the workload from
// there and ends at the call. Afterwards the files must hold exactly the
// state after the last completed step, or after the step that was running
// (it may have become durable before it returned), and check clean.
class StatementCrashSweepTest : public WorkloadFixture {
 protected:
  // The files before a step (or before the close that follows the last),
  // and the calls made before it.
  struct Before {
    std::string vault;
    std::string journal;
    std::string control;  // empty: no control file yet
    uint64_t writes = 0;
    uint64_t flushes = 0;
  };

  void SetUp() override {
    WorkloadFixture::SetUp();
    void* shared =
        mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(shared, MAP_FAILED);
    completed_ = static_cast<volatile int*>(shared);
  }
  void TearDown() override {
    munmap(const_cast<int*>(completed_), sizeof(int));
    WorkloadFixture::TearDown();
  }

  // The order of the writes and flushes a platform's files make: 'W' or
  // 'F' a call.
  class CallLog : public platform::ForwardingPlatform {
   public:
    using SysError = platform::SysError;
    explicit CallLog(platform::Platform& base) : ForwardingPlatform(base) {}
    SysError Open(const std::string& path, platform::OpenMode mode,
                  platform::Disposition disposition,
                  std::unique_ptr<platform::File>* file) override {
      return Logged(ForwardingPlatform::Open(path, mode, disposition, file), file);
    }
    SysError OpenTemporary(std::unique_ptr<platform::File>* file) override {
      return Logged(ForwardingPlatform::OpenTemporary(file), file);
    }
    std::string calls;

   private:
    class LoggedFile : public platform::ForwardingFile {
     public:
      LoggedFile(std::unique_ptr<platform::File> base, std::string* calls)
          : ForwardingFile(std::move(base)), calls_(calls) {}
      SysError WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) override {
        *calls_ += 'W';
        return ForwardingFile::WriteAt(offset, buffer, n, written);
      }
      SysError Flush() override {
        *calls_ += 'F';
        return ForwardingFile::Flush();
      }

     private:
      std::string* calls_;
    };
    SysError Logged(SysError error, std::unique_ptr<platform::File>* file) {
      if (*file) *file = std::make_unique<LoggedFile>(std::move(*file), &calls);
      return error;
    }
  };

  // Runs the whole workload once, noting the files and the calls before
  // each step, and how many flushes come before each write.
  void Record() {
    RestoreFiles();
    CallLog log(beneath_);
    platform::FaultInjection counting(log);
    platform::TestFilesOver files(counting);
    ZephyronDriver driver(files.platform());
    WorkloadTables tables(driver, folder_);
    ASSERT_EQ(tables.Open(), 0);
    for (const WorkloadStep& step : workload_.steps()) {
      before_.push_back(Snapshot(counting.writes(), counting.flushes()));
      ASSERT_EQ(tables.Apply(step), 0);
    }
    // Closing may write too (a protected file's anchor for its final
    // length): its calls are the sweep's last points, after every step.
    before_.push_back(Snapshot(counting.writes(), counting.flushes()));
    tables.Close();
    writes_ = counting.writes();
    flushes_ = counting.flushes();
    uint64_t flushes = 0;
    for (const char call : log.calls) {
      if (call == 'F') ++flushes;
      if (call == 'W') flushes_before_write_.push_back(flushes);
    }
    ASSERT_EQ(flushes_before_write_.size(), writes_);
  }

  Before Snapshot(uint64_t writes = 0, uint64_t flushes = 0) {
    Before before{Raw("vault.zph"), Raw("journal.zph"), "", writes, flushes};
    if (platform_.Exists(PathOf("zephyron.tcf"))) before.control = Raw("zephyron.tcf");
    return before;
  }

  void Restore(const Before& before) {
    for (const auto& [name, bytes] : {std::pair{"vault.zph", &before.vault},
                                      {"journal.zph", &before.journal},
                                      {"zephyron.tcf", &before.control}}) {
      platform_.Delete(PathOf(name));
      if (bytes->empty()) continue;
      auto raw = ScratchFolder::OpenOrFail(name, platform::open_mode::kReadWriteDenyNone,
                                           platform::Disposition::kCreateAlways);
      Write(raw.get(), 0, *bytes);
    }
  }

  // The step that makes write (or flush) n of the whole workload.
  size_t StepOf(uint64_t n, bool write) const {
    size_t s = 0;
    while (s + 1 < before_.size() && (write ? before_[s + 1].writes : before_[s + 1].flushes) < n) {
      ++s;
    }
    return s;
  }

  // In a child: the workload from step from on, ending at call n of it, as
  // a power cut of the given kind would end it.
  int CrashRun(size_t from, uint64_t n, bool write, platform::FaultInjection::PowerLoss power_loss,
               uint64_t seed) {
    // Only a process that has committed to a file cuts it as it closes: the
    // closing's calls are made by a run of the whole workload.
    if (from == workload_.steps().size() && from > 0) {
      n += write ? before_[from].writes - before_[0].writes
                 : before_[from].flushes - before_[0].flushes;
      from = 0;
    }
    Restore(before_[from]);
    *completed_ = static_cast<int>(from);
    return platform::ExitStatusOf([&] {
      platform::FaultInjection faults(beneath_);
      faults.SimulatePowerLoss(power_loss, seed);
      platform::TestFilesOver files(faults);
      ZephyronDriver driver(files.platform());
      WorkloadTables tables(driver, folder_);
      if (tables.Open() != 0) return 9;
      if (write) {
        faults.CrashAtWrite(n);
      } else {
        faults.CrashAtFlush(n);
      }
      for (size_t s = from; s < workload_.steps().size(); ++s) {
        if (tables.Apply(workload_.steps()[s]) != 0) return 10 + static_cast<int>(s);
        *completed_ = static_cast<int>(s) + 1;
      }
      return 0;
    });
  }

  // Stops the workload at every sampled crash point once for each power
  // loss that losses(point) lists, and checks what the files hold after each
  // stop. Returns the points covered and the stops run.
  struct SweepCounts {
    uint64_t points = 0, stops = 0, in_flight_durable = 0, every = 1;
  };
  using PowerLoss = platform::FaultInjection::PowerLoss;
  SweepCounts Sweep(const std::function<std::vector<PowerLoss>(uint64_t point)>& losses) {
    SweepCounts counts;
    counts.every = SweepStep(writes_ + flushes_, 120);
    for (uint64_t point = 1; point <= writes_ + flushes_; point += counts.every) {
      const bool write = point <= writes_;
      const uint64_t n = write ? point : point - writes_;
      const size_t from = StepOf(n, write);
      const uint64_t before = write ? before_[from].writes : before_[from].flushes;
      uint64_t seed = point * 1000;
      for (const PowerLoss loss : losses(point)) {
        SCOPED_TRACE((write ? "write " : "flush ") + std::to_string(n) + ", power loss " +
                     std::to_string(static_cast<int>(loss)) + ", seed " + std::to_string(seed));
        EXPECT_EQ(CrashRun(from, n - before, write, loss, ++seed),
                  platform::FaultInjection::kCrashExitCode);
        const auto done = static_cast<size_t>(*completed_);
        EXPECT_EQ(done, from);
        const WorkloadState read = ReadThroughStatements();
        const bool kept = done < kSteps && read == workload_.state(done + 1);
        EXPECT_TRUE(read == workload_.state(done) || kept)
            << "neither the state before step " << done << " nor after it";
        // The machine losing power before the step in flight flushed
        // anything leaves nothing of that step: a commit is durable only
        // once its journal is flushed and then pointed at.
        const uint64_t flushes_made = write ? flushes_before_write_[n - 1] : n - 1;
        if (loss != PowerLoss::kNone && flushes_made == before_[from].flushes) {
          EXPECT_TRUE(read == workload_.state(done))
              << "the step in flight survived a power loss before its first flush";
        }
        counts.in_flight_durable += kept;
        EXPECT_EQ(CheckFiles(), Records(read));
        EXPECT_EQ(ReadThroughStatements(), read) << "after a writer settled the journal";
        ++counts.stops;
        if (HasFailure()) return counts;
      }
      ++counts.points;
    }
    return counts;
  }

  // Opens both files as a writer does, which settles what a crash left: a
  // completed journal is copied home, an incomplete one dropped.
  int Settle(platform::Platform& platform) {
    for (const auto& [name, password] : kFiles) {
      std::unique_ptr<LockedStoreFile> locked;
      if (!LockedStoreFile::Open(platform, PathOf(name), platform::open_mode::kReadWriteDenyNone,
                                 platform::Disposition::kOpenExisting, password, &locked)
               .ok()) {
        return 1;
      }
      if (!locked->file().BeginWrite().ok() || !locked->file().Validate().ok()) return 2;
      locked->file().EndOperation();
      locked->file().ReturnToReadMode();
    }
    return 0;
  }

  std::vector<Before> before_;
  std::vector<uint64_t> flushes_before_write_;  // by write number - 1
  uint64_t writes_ = 0;
  uint64_t flushes_ = 0;
  volatile int* completed_ = nullptr;
};

TEST_F(StatementCrashSweepTest, EveryCrashPointLeavesTheLastCommittedState) {
  Record();
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(ReadThroughStatements(), workload_.state(kSteps));
  const SweepCounts counts = Sweep([](uint64_t) { return std::vector{PowerLoss::kNone}; });
  std::printf(
      "[ crash sweep ] %d steps, %llu writes + %llu flushes = %llu crash points; covered %llu "
      "(every %llu-th; VAULTARA_FULL_SWEEPS=1 for all); %llu stops kept the step in flight\n",
      kSteps, static_cast<unsigned long long>(writes_), static_cast<unsigned long long>(flushes_),
      static_cast<unsigned long long>(writes_ + flushes_),
      static_cast<unsigned long long>(counts.points), static_cast<unsigned long long>(counts.every),
      static_cast<unsigned long long>(counts.in_flight_durable));
}

// The same points, with the machine losing power there: what was written
// since each file's last flush is lost, or kept sector by sector at random,
// or kept with a torn sector. Every flush of the commit protocol is needed
// for this to pass.
TEST_F(StatementCrashSweepTest, EveryPowerLossPointLeavesTheLastCommittedState) {
  Record();
  ASSERT_FALSE(HasFailure());
  const bool full = std::getenv("VAULTARA_FULL_SWEEPS") != nullptr;
  const SweepCounts counts = Sweep([full](uint64_t point) {
    std::vector<PowerLoss> losses{PowerLoss::kDropUnflushed};
    if (full) {
      losses.insert(losses.end(), {PowerLoss::kKeepSomeSectors, PowerLoss::kKeepSomeSectors,
                                   PowerLoss::kKeepSomeSectors, PowerLoss::kTearOneSector,
                                   PowerLoss::kTearOneSector});
    } else {
      losses.push_back(point % 2 == 0 ? PowerLoss::kKeepSomeSectors : PowerLoss::kTearOneSector);
    }
    return losses;
  });
  std::printf(
      "[ power-loss sweep ] %llu crash points; covered %llu (every %llu-th), %llu stops "
      "(lost, kept in part, torn); %llu kept the step in flight\n",
      static_cast<unsigned long long>(writes_ + flushes_),
      static_cast<unsigned long long>(counts.points), static_cast<unsigned long long>(counts.every),
      static_cast<unsigned long long>(counts.stops),
      static_cast<unsigned long long>(counts.in_flight_durable));
}

// Power lost again while a writer settles what a crash left: copying a
// completed journal home, or dropping an incomplete one. Wherever the second
// loss strikes in that recovery, the next writer must settle the files to
// the same state the first crash left, so every flush of the replay is
// needed for this to pass.
TEST_F(StatementCrashSweepTest, PowerLossDuringRecoveryKeepsTheStateTheCrashLeft) {
  Record();
  ASSERT_FALSE(HasFailure());
  const uint64_t every = SweepStep(writes_ + flushes_, 40);
  uint64_t crashes = 0, recoveries = 0, stops = 0;
  for (uint64_t point = 1; point <= writes_ + flushes_; point += every) {
    const bool write = point <= writes_;
    const uint64_t n = write ? point : point - writes_;
    const size_t from = StepOf(n, write);
    const uint64_t before = write ? before_[from].writes : before_[from].flushes;
    ASSERT_EQ(CrashRun(from, n - before, write, PowerLoss::kNone, 0),
              platform::FaultInjection::kCrashExitCode);
    ++crashes;
    const Before crashed = Snapshot();
    // What a writer settles the files to when nothing interrupts it.
    platform::FaultInjection counting(beneath_);
    platform::TestFilesOver counted(counting);
    ASSERT_EQ(Settle(counted.platform()), 0);
    const WorkloadState expected = ReadThroughStatements();
    ASSERT_TRUE(expected == workload_.state(from) ||
                (from < kSteps && expected == workload_.state(from + 1)));
    const uint64_t recovery_writes = counting.writes();
    const uint64_t recovery_calls = recovery_writes + counting.flushes();
    if (recovery_calls == 0) continue;
    ++recoveries;
    for (uint64_t k = 1; k <= recovery_calls; ++k) {
      for (const PowerLoss loss :
           {PowerLoss::kDropUnflushed,
            k % 2 == 0 ? PowerLoss::kKeepSomeSectors : PowerLoss::kTearOneSector}) {
        const uint64_t seed = point * 1000 + k;
        SCOPED_TRACE("crash at call " + std::to_string(point) + ", recovery call " +
                     std::to_string(k) + ", power loss " + std::to_string(static_cast<int>(loss)));
        Restore(crashed);
        EXPECT_EQ(platform::ExitStatusOf([&] {
                    platform::FaultInjection faults(beneath_);
                    faults.SimulatePowerLoss(loss, seed);
                    if (k <= recovery_writes) {
                      faults.CrashAtWrite(k);
                    } else {
                      faults.CrashAtFlush(k - recovery_writes);
                    }
                    platform::TestFilesOver files(faults);
                    return Settle(files.platform());
                  }),
                  platform::FaultInjection::kCrashExitCode);
        EXPECT_EQ(ReadThroughStatements(), expected);
        EXPECT_EQ(CheckFiles(), Records(expected));
        ++stops;
        if (HasFailure()) return;
      }
    }
  }
  std::printf(
      "[ recovery power-loss sweep ] %llu crashes (every %llu-th call), %llu left a journal to "
      "settle; %llu power losses during the settling\n",
      static_cast<unsigned long long>(crashes), static_cast<unsigned long long>(every),
      static_cast<unsigned long long>(recoveries), static_cast<unsigned long long>(stops));
}

}  // namespace
}  // namespace vaultara::store
