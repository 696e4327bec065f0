#pragma once

#include <chrono>
#include <cstdint>

#include "framework/data/settings_manager.h"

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

// When the program is to lock: the desktop session locked, or nobody gave
// any window input for the minutes the program's settings give
// (ProgramSettings::lock_minutes; 0 never). It is asked between inputs with
// the engine's count of them, and reads the settings again now and then, so
// that a change made in the settings takes effect without a restart.
class SessionLock {
 public:
  SessionLock(IdleClock& clock, framework::IniManager& settings);

  // True when the program is to lock now: session_locked, or the input
  // count unchanged for the settings' minutes since it last changed (or
  // since Restart).
  bool Due(uint64_t inputs, bool session_locked);
  // The time without input counts from now, from this input count; the
  // settings are read again.
  void Restart(uint64_t inputs);
  // The minutes in force (0: the idle time never locks).
  int minutes() const { return minutes_; }

 private:
  void ReadSetting();

  IdleClock& clock_;
  framework::IniManager& settings_;
  int minutes_ = 0;
  uint64_t inputs_ = 0;
  IdleClock::TimePoint last_input_;
  IdleClock::TimePoint setting_read_;
};

}  // namespace vaultara::app
