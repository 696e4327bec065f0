/*
 * Retries a held-record read, or an attempt to take a table lock, until it succeeds or a time
 * limit runs out. Both loops measure time from the platform tick count taken at the start. The
 * read pauses briefly between attempts; a timed table lock pauses one second.
 */
#include "store/locks/lock_requests.h"

#include "store/locks/lock_wait.h"

namespace vaultara::store {

namespace {

// Hundredths of a second since start (tick counts wrap around together).
uint32_t HundredthsSince(platform::Platform& platform, uint32_t start) {
  // Unsigned subtraction survives wraparound: start 0xFFFFFFF0 and now 0x10 give 0x20, which is 32
  // ticks or 3 hundredths.
  return (platform.TickCount() - start) / 10;
}

}  // namespace

int32_t ReadHolding(platform::Platform& platform, std::optional<uint32_t> seconds,
                    const std::function<int32_t()>& read) {
  const uint32_t start = platform.TickCount();
  for (;;) {
    const int32_t result = read();
    if (result != kRecordIsAlreadyHeld) return result;
    // A limit of 0 seconds ends after the first conflict; a limit of 5 seconds ends after 500
    // hundredths.
    if (seconds && HundredthsSince(platform, start) >= *seconds * 100) return result;
    PauseBeforeRetry();
  }
}

int32_t LockTable(platform::Platform& platform, FileLocks& locks, uint32_t table, const void* owner,
                  std::optional<uint32_t> seconds) {
  const uint32_t start = platform.TickCount();
  for (;;) {
    if (locks.TakeHold(table, owner)) return 0;
    if (!seconds) {
      PauseBeforeRetry();
      continue;
    }
    if (HundredthsSince(platform, start) >= *seconds * 100) return kFileIsAlreadyLocked;
    PauseSeconds(1);
  }
}

}  // namespace vaultara::store
