#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/forwarding.h"
#include "platform/platform.h"

namespace vaultara::platform {

// A Platform for tests that passes every call to another one and can make
// chosen calls fail, as a failing disk or a crash would:
//
//   FaultInjection faults(RealPlatform());
//   faults.FailWrite(3);            // the 3rd write from now fails
//   faults.ShortWritesFrom(5);      // writes from the 5th on write half
//   faults.CrashAtWrite(7);         // the process ends at the 7th write
//   faults.CrashAtCheckpoint("commit.journal-written");
//   faults.RefuseWriting();         // a read-only mount from now on
//
// Writes and flushes are counted over every file opened through this object,
// from 1; a fault armed with n strikes at the n-th call after arming, once.
// A failed write writes nothing; a short write writes the first half and
// returns kDiskFull. A crash ends the process at once with
// _exit(kCrashExitCode), without writing the data of that call, so tests run
// the work in a forked child. Copy and the folder calls pass through
// uncounted.
class FaultInjection : public ForwardingPlatform {
 public:
  static constexpr int kCrashExitCode = 86;

  explicit FaultInjection(Platform& base);
  ~FaultInjection() override;

  // n counts from 1; 0 disarms.
  void FailWrite(uint64_t n, SysError error = syserr::kDiskFull);
  void FailFlush(uint64_t n, SysError error = syserr::kWriteFault);
  void ShortWritesFrom(uint64_t n);
  void CrashAtWrite(uint64_t n);
  void CrashAtFlush(uint64_t n);
  // Ends the process at the occurrence-th Checkpoint(name) from now.
  void CrashAtCheckpoint(const std::string& name, uint64_t occurrence = 1);
  // What a crash leaves of the writes since each file's last flush.
  enum class PowerLoss {
    kNone,             // all of them: the process died, the machine did not
    kDropUnflushed,    // none of them
    kKeepSomeSectors,  // a random choice of the sectors written, by seed
    kTearOneSector,    // the same, and one of the sectors written torn
  };
  static constexpr size_t kSectorSize = 512;
  void SimulatePowerLoss(PowerLoss mode, uint64_t seed = 0);

  // From now on the file system may be read only, as a read-only mount
  // (kWriteProtect) or a file the process may not write (kAccessDenied):
  // every open that asks for write access, and every delete, fails so.
  void RefuseWriting(SysError error = syserr::kWriteProtect);
  // From now on every read of a file opened through this object fails with
  // error, as on a disk that reports I/O errors or a share that is down;
  // kOk ends it.
  void FailReads(SysError error);
  // From now on every flush fails with error (a disk whose cache cannot be
  // written out); kOk ends it.
  void FailFlushes(SysError error);

  // Disarms every fault and sets the counters back to 0.
  void Reset();

  uint64_t writes() const;
  uint64_t flushes() const;

  SysError Open(const std::string& path, OpenMode mode, Disposition disposition,
                std::unique_ptr<File>* file) override;
  SysError OpenTemporary(std::unique_ptr<File>* file) override;
  SysError Delete(const std::string& path) override;
  void Checkpoint(const char* name) override;

  struct State;  // shared with the files it opens

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vaultara::platform
