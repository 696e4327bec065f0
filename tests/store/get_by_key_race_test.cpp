#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "data/files/transaction_statements.h"
#include "tests/store/driver_fixture.h"
#include "tests/store/unflushed_platform.h"

namespace vaultara::store {
namespace {

constexpr int32_t kPairs = 8;
constexpr int32_t kOther = 1000;  // ids k and k + kOther swap records
constexpr int32_t kSpare = 5000;

class GetByKeyRaceTest : public DriverFixture {
 protected:
  // In a child: swaps the ids k and k + kOther between their two records,
  // one committed transaction after another, for the run time. Every
  // committed state holds each id exactly once.
  static int Swapping(const std::string& path, std::chrono::milliseconds run) {
    UnflushedPlatform platform;
    ZephyronDriver driver(platform);
    DriverTable people(driver, path, "people");
    if (data::Open(people.fcb, platform::access_mode::kReadWriteDenyNone) != 0) return 2;
    const auto move = [&](int32_t from, int32_t to) {
      people.Set(from, "");
      int32_t error = data::GetFileKey(people.fcb, *people.by_id);
      if (error != 0) return error;
      people.Set(to, "n" + std::to_string(to));
      return data::Put(people.fcb);
    };
    const auto end = std::chrono::steady_clock::now() + run;
    for (int n = 0; std::chrono::steady_clock::now() < end; ++n) {
      const int32_t k = 1 + n % kPairs;
      int32_t error = data::Logout(1, {&people.fcb});
      if (error == 0) error = move(k, kSpare);
      if (error == 0) error = move(k + kOther, k);
      if (error == 0) error = move(kSpare, k + kOther);
      if (error != 0) {
        data::Rollback();
        return 100 + error;
      }
      if ((error = data::Commit()) != 0) return 200 + error;
    }
    return 0;
  }
};

// A GET by key reads the key entry and then the record it names. Another
// process's commit must not come between them: the record returned always
// holds the key value asked for, and a key value that every committed state
// holds is always found.
TEST_F(GetByKeyRaceTest, TheRecordReturnedHoldsTheKeyAskedForWhileAnotherProcessCommits) {
  std::vector<int32_t> ids;
  for (int32_t k = 1; k <= kPairs; ++k) ids.insert(ids.end(), {k, k + kOther});
  CreateWith(ids);
  const pid_t child = fork();
  if (child == 0) _exit(Swapping(path_, std::chrono::milliseconds(1500)));
  ASSERT_GT(child, 0);

  uint64_t gets = 0, wrong = 0, failed = 0;
  int32_t first_failure = 0;
  int status = 0;
  for (int n = 0; waitpid(child, &status, WNOHANG) == 0; ++n) {
    const int32_t id = 1 + n % kPairs + (n / kPairs % 2) * kOther;
    people_->Set(id, "");
    const int32_t error = data::GetFileKey(people_->fcb, *people_->by_id);
    ++gets;
    if (error != 0) {
      if (failed++ == 0) first_failure = error;
    } else if (people_->Id() != id) {
      ++wrong;
    }
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(wrong, 0u) << "of " << gets << " GETs";
  EXPECT_EQ(failed, 0u) << "of " << gets << " GETs; the first with " << first_failure;
  std::printf("[ get by key race ] %llu GETs beside a committing process\n",
              static_cast<unsigned long long>(gets));
}

}  // namespace
}  // namespace vaultara::store
