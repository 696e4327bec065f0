// When the program is to lock: the time without input on a clock the test
// moves, against the settings' minutes (0 never), and the desktop session's
// lock.
#include "app/session_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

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
    settings_.Initialise(PathOf("vaultara.ini"));
  }
  void SetMinutes(const std::string& value) {
    ASSERT_TRUE(settings_.StoreValue("Settings", "LockMinutes", value));
  }
  framework::IniManager settings_;
  TestClock clock_;
};

TEST_F(SessionLockTest, DueAfterTheMinutesWithoutInputOrWhenTheSessionLocks) {
  SetMinutes("2");
  SessionLock lock(clock_, settings_);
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

TEST_F(SessionLockTest, WithoutASettingFiveMinutes) {
  SessionLock lock(clock_, settings_);
  EXPECT_EQ(lock.minutes(), 5);
  clock_.Advance(299s);
  EXPECT_FALSE(lock.Due(0, false));
  clock_.Advance(1s);
  EXPECT_TRUE(lock.Due(0, false));
}

TEST_F(SessionLockTest, ZeroMinutesNeverLocksAndAChangedSettingIsReadAgain) {
  SetMinutes("0");
  SessionLock lock(clock_, settings_);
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
