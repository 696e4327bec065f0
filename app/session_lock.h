#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace vaultara::app {

// The clock the program measures a person's absence by: the system's steady
// clock, or one a test moves on.
class IdleClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~IdleClock() = default;
  virtual TimePoint Now() = 0;
};

class SteadyIdleClock : public IdleClock {
 public:
  TimePoint Now() override { return std::chrono::steady_clock::now(); }
};

// Where the time without input that locks the program is kept: key
// "LockMinutes" of section "Settings" in the program's settings file, in
// whole minutes; 0 never locks, and a missing or unreadable value is the
// default.
inline constexpr const char* kLockSection = "Settings";
inline constexpr const char* kLockMinutesKey = "LockMinutes";
inline constexpr int kDefaultLockMinutes = 5;

// The minutes settings_file says (kDefaultLockMinutes when it says nothing
// that reads as a whole number of minutes from 0).
int LockMinutes(platform::Platform& platform, const std::string& settings_file);

// When the program is to lock: the desktop session locked, or nobody gave
// any window input for the setting's minutes. It is asked between inputs
// with the engine's count of them, and reads the setting again now and
// then, so that a change made in the settings takes effect without a
// restart.
class SessionLock {
 public:
  SessionLock(IdleClock& clock, platform::Platform& platform, std::string settings_file);

  // True when the program is to lock now: session_locked, or the input
  // count unchanged for the time the setting gives since it last changed
  // (or since Restart).
  bool Due(uint64_t inputs, bool session_locked);
  // The time without input counts from now, from this input count; the
  // setting is read again.
  void Restart(uint64_t inputs);
  // The minutes in force (0: the idle time never locks).
  int minutes() const { return minutes_; }

 private:
  void ReadSetting();

  IdleClock& clock_;
  platform::Platform& platform_;
  std::string settings_file_;
  int minutes_ = kDefaultLockMinutes;
  uint64_t inputs_ = 0;
  IdleClock::TimePoint last_input_;
  IdleClock::TimePoint setting_read_;
};

}  // namespace vaultara::app
