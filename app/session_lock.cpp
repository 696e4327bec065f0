#include "app/session_lock.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "framework/data/trimmed_text.h"
#include "platform/profile_strings.h"

namespace vaultara::app {
namespace {

// How often the setting is looked at again while the program runs.
constexpr std::chrono::seconds kSettingRead{10};
// Beyond a year the lock is as good as never.
constexpr int kMostMinutes = 525600;

}  // namespace

int LockMinutes(platform::Platform& platform, const std::string& settings_file) {
  const std::string value =
      platform::GetProfileString(platform, settings_file, kLockSection, kLockMinutesKey, "");
  const std::string text = framework::TrimmedTo(value, value.size());
  int minutes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || minutes < 0)
    return kDefaultLockMinutes;
  return std::min(minutes, kMostMinutes);
}

SessionLock::SessionLock(IdleClock& clock, platform::Platform& platform, std::string settings_file)
    : clock_(clock), platform_(platform), settings_file_(std::move(settings_file)) {
  Restart(0);
}

void SessionLock::ReadSetting() {
  minutes_ = LockMinutes(platform_, settings_file_);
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
  return minutes_ > 0 && now - last_input_ >= std::chrono::minutes(minutes_);
}

}  // namespace vaultara::app
