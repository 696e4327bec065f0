// When the program is to lock: the minutes the settings give (a value that
// is no whole number of minutes is the default), the time without input on
// a clock the test moves, and the desktop session's lock.
#include "app/session_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/profile_strings.h"
#include "tests/platform/scratch_folder.h"

namespace vaultara::app {
namespace {

using namespace std::chrono_literals;

class TestClock : public IdleClock {
 public:
  TimePoint Now() override { return now_; }
  void Advance(std::chrono::seconds by) { now_ += by; }

 private:
  TimePoint now_{};
};

class SessionLockTest : public platform::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    settings_ = PathOf("vaultara.ini");
  }
  void SetMinutes(const std::string& value) {
    ASSERT_EQ(platform::WriteProfileString(platform::RealPlatform(), settings_, kLockSection,
                                           kLockMinutesKey, value),
              platform::syserr::kOk);
  }
  std::string settings_;
  TestClock clock_;
};

TEST_F(SessionLockTest, TheSettingsMinutesOrTheDefault) {
  EXPECT_EQ(LockMinutes(platform::RealPlatform(), settings_), 5) << "no settings file";
  const struct {
    const char* value;
    int minutes;
  } cases[] = {{"1", 1}, {"0", 0}, {"30", 30}, {"", 5}, {"-2", 5}, {"ten", 5}, {"3m", 5}};
  for (const auto& c : cases) {
    SetMinutes(c.value);
    EXPECT_EQ(LockMinutes(platform::RealPlatform(), settings_), c.minutes) << c.value;
  }
}

TEST_F(SessionLockTest, DueAfterTheMinutesWithoutInputOrWhenTheSessionLocks) {
  SetMinutes("2");
  SessionLock lock(clock_, platform::RealPlatform(), settings_);
  clock_.Advance(119s);
  EXPECT_FALSE(lock.Due(0, false));
  EXPECT_TRUE(lock.Due(0, true)) << "the session locked";
  clock_.Advance(1s);
  EXPECT_TRUE(lock.Due(0, false));
  // Input starts the two minutes again, counted from when it was seen.
  EXPECT_FALSE(lock.Due(1, false));
  clock_.Advance(119s);
  EXPECT_FALSE(lock.Due(1, false));
  clock_.Advance(1s);
  EXPECT_TRUE(lock.Due(1, false));
  lock.Restart(1);
  EXPECT_FALSE(lock.Due(1, false));
}

TEST_F(SessionLockTest, ZeroMinutesNeverLocksAndAChangedSettingIsReadAgain) {
  SetMinutes("0");
  SessionLock lock(clock_, platform::RealPlatform(), settings_);
  clock_.Advance(24h);
  EXPECT_FALSE(lock.Due(0, false));
  EXPECT_TRUE(lock.Due(0, true));
  // Changed in the settings while the program runs.
  SetMinutes("1");
  clock_.Advance(10s);
  EXPECT_TRUE(lock.Due(0, false));
  EXPECT_EQ(lock.minutes(), 1);
}

}  // namespace
}  // namespace vaultara::app
