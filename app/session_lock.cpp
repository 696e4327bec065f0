/*
 * Decides when to lock by comparing the engine's input count with the one last seen. Due moves the
 * time of the last input forward whenever the count changed, and rereads the lock minutes at most
 * every ten seconds.
 */
#include "app/session_lock.h"

#include "app/program_settings.h"

namespace vaultara::app {
namespace {

// How often the settings are looked at again while the program runs.
constexpr std::chrono::seconds kSettingRead{10};

}  // namespace

SessionLock::SessionLock(IdleClock& clock, framework::IniManager& settings)
    : clock_(clock), settings_(settings) {
  Restart(0);
}

void SessionLock::ReadSetting() {
  minutes_ = ProgramSettings::Load(settings_).lock_minutes;
  setting_read_ = clock_.Now();
}

void SessionLock::Restart(uint64_t inputs) {
  inputs_ = inputs;
  last_input_ = clock_.Now();
  ReadSetting();
}

bool SessionLock::Due(uint64_t inputs, bool session_locked) {
  if (session_locked) return true;
  const IdleClock::TimePoint now = clock_.Now();
  if (inputs != inputs_) {
    inputs_ = inputs;
    last_input_ = now;
  }
  if (now - setting_read_ >= kSettingRead) ReadSetting();
  // With 5 minutes, a count unchanged since 10:00 makes Due true from 10:05 on.
  return minutes_ > 0 && now - last_input_ >= std::chrono::minutes(minutes_);
}

}  // namespace vaultara::app
