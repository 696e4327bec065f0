#include "platform/fault_injection.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <random>

namespace vaultara::platform {

// The counters and the armed faults. Shared by the FaultInjection and every
// file it opened, so a file may outlive the object that opened it.
struct FaultInjection::State {
  uint64_t writes = 0;
  uint64_t flushes = 0;
  // Absolute call numbers at which a fault strikes; 0 = disarmed.
  uint64_t fail_write_at = 0;
  SysError fail_write_error = syserr::kOk;
  uint64_t fail_flush_at = 0;
  SysError fail_flush_error = syserr::kOk;
  SysError fail_flushes = syserr::kOk;
  uint64_t short_writes_from = 0;
  uint64_t crash_write_at = 0;
  uint64_t crash_flush_at = 0;
  SysError refuse_writing = syserr::kOk;
  SysError fail_reads = syserr::kOk;
  std::string crash_checkpoint;
  uint64_t checkpoint_occurrence = 0;
  std::map<std::string, uint64_t, std::less<>> checkpoints_seen;

  // Power loss: per file path, what its sectors written since the last
  // flush held before (shorter than a sector, or empty, beyond the durable
  // end), and its durable length.
  struct Unflushed {
    uint64_t durable_length = 0;
    std::map<uint64_t, std::string> old_sectors;  // by sector number
  };
  PowerLoss power_loss = PowerLoss::kNone;
  uint64_t power_loss_seed = 0;
  std::map<std::string, Unflushed> unflushed;
};

namespace {

// Puts every file written since its last flush back as a power cut may
// leave it (see SimulatePowerLoss). Runs as the process dies, so it writes
// through the system directly, as the disk would, past any sharing mode.
void LosePower(const FaultInjection::State& s) {
  using PowerLoss = FaultInjection::PowerLoss;
  constexpr uint64_t kSector = FaultInjection::kSectorSize;
  std::mt19937_64 random(s.power_loss_seed);
  const bool choose = s.power_loss != PowerLoss::kDropUnflushed;
  for (const auto& [path, unflushed] : s.unflushed) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat status {};
    const uint64_t current = fstat(fd, &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
    const uint64_t length = choose && (random() & 1) != 0 ? current : unflushed.durable_length;
    const size_t torn = s.power_loss == PowerLoss::kTearOneSector && !unflushed.old_sectors.empty()
                            ? random() % unflushed.old_sectors.size()
                            : unflushed.old_sectors.size();
    size_t index = 0;
    for (const auto& [sector, old] : unflushed.old_sectors) {
      const bool is_torn = index++ == torn;
      if (choose && !is_torn && (random() & 1) != 0) continue;  // this one reached the disk
      std::string bytes = old;
      bytes.resize(kSector, '\0');
      const uint64_t from = is_torn ? kSector / 2 : 0;
      (void)!pwrite(fd, bytes.data() + from, kSector - from,
                    static_cast<off_t>(sector * kSector + from));
    }
    (void)!ftruncate(fd, static_cast<off_t>(length));
    ::close(fd);
  }
}

[[noreturn]] void Crash(const FaultInjection::State& s) {
  if (s.power_loss != FaultInjection::PowerLoss::kNone) LosePower(s);
  _exit(FaultInjection::kCrashExitCode);
}

// n calls from now, counted from 1, given the calls so far; 0 stays 0.
uint64_t FromNow(uint64_t so_far, uint64_t n) { return n == 0 ? 0 : so_far + n; }

class FaultyFile : public ForwardingFile {
 public:
  // path is empty for a temporary file, which no power cut is simulated for.
  FaultyFile(std::unique_ptr<File> base, std::shared_ptr<FaultInjection::State> state,
             std::string path)
      : ForwardingFile(std::move(base)), state_(std::move(state)), path_(std::move(path)) {}

  SysError WriteAt(uint64_t offset, const void* buffer, size_t n, size_t* written) override {
    *written = 0;
    FaultInjection::State& s = *state_;
    const uint64_t call = ++s.writes;
    if (call == s.crash_write_at) Crash(s);
    RememberBefore(offset, n);
    if (call == s.fail_write_at) return s.fail_write_error;
    if (s.short_writes_from != 0 && call >= s.short_writes_from) {
      // Half the data reaches the disk, as when the disk fills up mid-write.
      const SysError error = base().WriteAt(offset, buffer, n / 2, written);
      return error != syserr::kOk ? error : syserr::kDiskFull;
    }
    return base().WriteAt(offset, buffer, n, written);
  }

  SysError Flush() override {
    FaultInjection::State& s = *state_;
    const uint64_t call = ++s.flushes;
    if (call == s.crash_flush_at) Crash(s);
    if (call == s.fail_flush_at) return s.fail_flush_error;
    if (s.fail_flushes != syserr::kOk) return s.fail_flushes;
    const SysError error = base().Flush();
    if (error == syserr::kOk) s.unflushed.erase(path_);
    return error;
  }

  // Reads pass through unchanged, and so may a view of the head, unless
  // reads are failing.
  SysError ReadAt(uint64_t offset, void* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (state_->fail_reads != syserr::kOk) return state_->fail_reads;
    return base().ReadAt(offset, buffer, n, got);
  }
  const uint8_t* MapHead(size_t n) override {
    return state_->fail_reads != syserr::kOk ? nullptr : ForwardMapHead(n);
  }
  SysError ReadHead(void* buffer, size_t n, size_t* got) override {
    *got = 0;
    if (state_->fail_reads != syserr::kOk) return state_->fail_reads;
    return base().ReadHead(buffer, n, got);
  }

  SysError SetEnd(uint64_t length) override {
    uint64_t size = 0;
    if (base().Size(&size) != syserr::kOk) size = length;
    RememberBefore(length, length < size ? size - length : 0);
    return base().SetEnd(length);
  }

 private:
  // Keeps, before bytes [offset, offset + n) change, what their sectors
  // held, unless they already changed since the last flush.
  void RememberBefore(uint64_t offset, uint64_t n) {
    FaultInjection::State& s = *state_;
    if (s.power_loss == FaultInjection::PowerLoss::kNone || path_.empty()) return;
    constexpr uint64_t kSector = FaultInjection::kSectorSize;
    auto [record, fresh] = s.unflushed.try_emplace(path_);
    if (fresh && base().Size(&record->second.durable_length) != syserr::kOk) {
      record->second.durable_length = 0;
    }
    if (n == 0) return;
    for (uint64_t sector = offset / kSector; sector <= (offset + n - 1) / kSector; ++sector) {
      auto [old, added] = record->second.old_sectors.try_emplace(sector);
      if (!added) continue;
      old->second.resize(kSector);
      size_t got = 0;
      if (base().ReadAt(sector * kSector, old->second.data(), kSector, &got) != syserr::kOk)
        got = 0;
      old->second.resize(got);
    }
  }

  std::shared_ptr<FaultInjection::State> state_;
  std::string path_;
};

}  // namespace

FaultInjection::FaultInjection(Platform& base)
    : ForwardingPlatform(base), state_(std::make_shared<State>()) {}

FaultInjection::~FaultInjection() = default;

void FaultInjection::FailWrite(uint64_t n, SysError error) {
  state_->fail_write_at = FromNow(state_->writes, n);
  state_->fail_write_error = error;
}

void FaultInjection::FailFlush(uint64_t n, SysError error) {
  state_->fail_flush_at = FromNow(state_->flushes, n);
  state_->fail_flush_error = error;
}

void FaultInjection::ShortWritesFrom(uint64_t n) {
  state_->short_writes_from = FromNow(state_->writes, n);
}

void FaultInjection::CrashAtWrite(uint64_t n) {
  state_->crash_write_at = FromNow(state_->writes, n);
}

void FaultInjection::CrashAtFlush(uint64_t n) {
  state_->crash_flush_at = FromNow(state_->flushes, n);
}

void FaultInjection::CrashAtCheckpoint(const std::string& name, uint64_t occurrence) {
  state_->crash_checkpoint = name;
  state_->checkpoint_occurrence = occurrence;
  state_->checkpoints_seen.erase(name);
}

void FaultInjection::SimulatePowerLoss(PowerLoss mode, uint64_t seed) {
  state_->power_loss = mode;
  state_->power_loss_seed = seed;
  state_->unflushed.clear();
}

void FaultInjection::Reset() {
  // Files opened earlier keep their link to the shared state, so it is
  // cleared in place rather than replaced.
  *state_ = State();
}

uint64_t FaultInjection::writes() const { return state_->writes; }

uint64_t FaultInjection::flushes() const { return state_->flushes; }

void FaultInjection::RefuseWriting(SysError error) { state_->refuse_writing = error; }

void FaultInjection::FailReads(SysError error) { state_->fail_reads = error; }

void FaultInjection::FailFlushes(SysError error) { state_->fail_flushes = error; }

SysError FaultInjection::Open(const std::string& path, OpenMode mode, Disposition disposition,
                              std::unique_ptr<File>* file) {
  file->reset();
  if (state_->refuse_writing != syserr::kOk &&
      (mode.access != Access::kRead || disposition != Disposition::kOpenExisting)) {
    return state_->refuse_writing;
  }
  std::unique_ptr<File> opened;
  const SysError error = base().Open(path, mode, disposition, &opened);
  *file = opened ? std::make_unique<FaultyFile>(std::move(opened), state_, path) : nullptr;
  return error;
}

SysError FaultInjection::Delete(const std::string& path) {
  if (state_->refuse_writing != syserr::kOk) return state_->refuse_writing;
  const SysError error = base().Delete(path);
  if (error == syserr::kOk) state_->unflushed.erase(path);
  return error;
}

SysError FaultInjection::OpenTemporary(std::unique_ptr<File>* file) {
  std::unique_ptr<File> opened;
  const SysError error = base().OpenTemporary(&opened);
  *file = opened ? std::make_unique<FaultyFile>(std::move(opened), state_, std::string()) : nullptr;
  return error;
}

void FaultInjection::Checkpoint(const char* name) {
  State& s = *state_;
  const uint64_t seen = ++s.checkpoints_seen[name];
  if (!s.crash_checkpoint.empty() && s.crash_checkpoint == name &&
      seen == s.checkpoint_occurrence) {
    Crash(s);
  }
  ForwardingPlatform::Checkpoint(name);
}

}  // namespace vaultara::platform
