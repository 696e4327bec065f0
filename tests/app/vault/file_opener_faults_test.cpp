// What the login's opener makes of a file that fails it from outside: a
// disk or share that fails reads, and a protected file with one byte changed
// past its envelope. The right password is never called wrong for them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/fault_injection.h"
#include "platform/protection_envelope.h"
#include "tests/app/vault/login_opener_fixture.h"
#include "tests/platform/read_faults.h"
#include "tests/platform/tool_run.h"

namespace vaultara::app {
namespace {

using FileOpenerFaultsTest = LoginOpenerFixture;

TEST_F(FileOpenerFaultsTest, AFileThatFailsItsReadsIsNotAWrongPassword) {
  ASSERT_EQ(OpenAsTheLoginDoes("p.vapwd", "pw"), OpenOutcome::kOpened);  // made here
  for (const platform::ReadFault& c : platform::ReadFaults()) {
    platform::FaultInjection faults(platform::RealPlatform());
    faults.FailReads(c.error);
    std::string problem;
    EXPECT_EQ(OpenAsTheLoginDoes("p.vapwd", "pw", faults, &problem), OpenOutcome::kUnreadable)
        << c.says;
    EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
  }
  EXPECT_EQ(OpenAsTheLoginDoes("p.vapwd", "pw"), OpenOutcome::kOpened);
}

// One byte changed anywhere past the envelope (whose salt and key check a
// change there turns into a wrong password, by design): the file is
// refused as changed or damaged, never as a wrong password.
TEST_F(FileOpenerFaultsTest, OneChangedByteIsNotAWrongPassword) {
  ASSERT_EQ(OpenAsTheLoginDoes("p.vapwd", "pw"), OpenOutcome::kOpened);
  const std::string whole = platform::FileText(PathOf("p.vapwd"));
  ASSERT_GT(whole.size(), platform::ProtectionEnvelope::kSize);
  for (size_t at = platform::ProtectionEnvelope::kSize; at < whole.size(); at += 97) {
    std::string changed = whole;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    std::ofstream(PathOf("p.vapwd"), std::ios::binary | std::ios::trunc) << changed;
    const OpenOutcome outcome = OpenAsTheLoginDoes("p.vapwd", "pw");
    EXPECT_NE(outcome, OpenOutcome::kInvalidPassword) << "byte " << at;
  }
}

}  // namespace
}  // namespace vaultara::app
