// Where the master password is in the process while vaultara-cli works on a
// file, and after: only in locked pages. The process's own memory is read
// through /proc/self/mem, so that freed memory and the sanitizers' redzones
// are read as the kernel has them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/vault/password_file.h"
#include "framework/data/error_reporter.h"
#include "platform/forwarding.h"
#include "platform/key_derivation.h"
#include "platform/locked_memory.h"
#include "platform/process_hardening.h"
#include "platform/secret.h"
#include "platform/xts_cipher.h"
#include "tests/platform/memory_scan.h"
#include "tests/platform/scratch_folder.h"
#include "tools/cli/cli_commands.h"

namespace vaultara::cli {
namespace {

using platform::UnlockedCopies;

// The password file's files, each looking through this process's memory
// once, at its first flush: the commit of a change, when the file is open
// with every table.
class LookingFile : public platform::ForwardingFile {
 public:
  LookingFile(std::unique_ptr<platform::File> base, const std::function<void()>& look)
      : ForwardingFile(std::move(base)), look_(look) {}
  platform::SysError Flush() override {
    look_();
    return ForwardingFile::Flush();
  }

 private:
  const std::function<void()>& look_;
};

class LookingPlatform : public platform::FileWrappingPlatform {
 public:
  using FileWrappingPlatform::FileWrappingPlatform;
  std::function<void()> look;

 private:
  std::unique_ptr<platform::File> Wrap(std::unique_ptr<platform::File> file) override {
    return std::make_unique<LookingFile>(std::move(file), look);
  }
};

class SecretMemoryTest : public platform::ScratchFolder {};

TEST_F(SecretMemoryTest, TheMasterPasswordIsOnlyInLockedPagesWhileAChangeIsMadeAndAfter) {
  setenv("XDG_CONFIG_HOME", PathOf("config").c_str(), 1);
  // A password made here in locked memory, so that the test holds no copy
  // of its own elsewhere; long enough to live outside a string's own bytes.
  platform::LockedMemory password(64);
  std::mt19937 random(std::random_device{}());
  for (size_t i = 0; i < 40; ++i) {
    password.data()[i] = static_cast<uint8_t>('a' + std::uniform_int_distribution<>(0, 25)(random));
  }
  const std::string_view master(reinterpret_cast<const char*>(password.data()), 40);
  {
    // An ordinary copy is found, and once wiped is not.
    std::string copy(master);
    EXPECT_EQ(UnlockedCopies(master).size(), 1u);
    platform::WipeString(copy);
    EXPECT_TRUE(UnlockedCopies(master).empty());
  }
  {
    framework::ErrorReporter reporter;
    app::PasswordFile session(platform::RealPlatform(), reporter);
    session.Create(PathOf("p.vapwd"), platform::SecretString(master),
                   platform::Argon2Parameters{1, 8, 1});
  }

  LookingPlatform platform(platform::RealPlatform());
  std::vector<std::string> while_working;
  bool looked = false;
  platform.look = [&] {
    if (looked) return;
    looked = true;
    while_working = UnlockedCopies(master);
  };
  setenv("VAULTARA_PASSWORD", reinterpret_cast<const char*>(password.data()), 1);
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunCli({"vaultara-cli", "add", PathOf("p.vapwd"), "Bank", "--user", "ann"}, in,
                            out, err, platform);
  ASSERT_EQ(status, 0) << err.str();
  EXPECT_EQ(std::getenv("VAULTARA_PASSWORD"), nullptr);
  ASSERT_TRUE(looked);
  EXPECT_TRUE(while_working.empty())
      << while_working.size() << " mappings, the first " << while_working.front();
  const std::vector<std::string> after = UnlockedCopies(master);
  EXPECT_TRUE(after.empty()) << after.size() << " mappings, the first " << after.front();
}

// How many halves of a 64-byte XTS key a live cipher leaves in unlocked
// memory, after HardenProcess when harden is set; the key itself is made in
// locked memory.
int KeyHalvesInUnlockedMemory(bool harden) {
  if (harden) {
    platform::HardenProcess();
    // Hardened, the process is no longer dumpable, which gives its /proc
    // files to root: this look through its own memory needs them back.
    prctl(PR_SET_DUMPABLE, 1);
  }
  platform::LockedMemory key(64);
  platform::RandomBytes({key.data(), key.size()});
  platform::XtsCipher cipher({key.data(), key.size()});
  uint8_t unit[64] = {};
  cipher.Encipher(0, sizeof unit, unit, unit, sizeof unit);
  int halves = 0;
  for (size_t half : {0u, 32u}) {
    const std::string_view bytes(reinterpret_cast<const char*>(key.data()) + half, 32);
    halves += UnlockedCopies(bytes).empty() ? 0 : 1;
  }
  return halves;
}

// Once a program has hardened itself, OpenSSL keeps a cipher's key schedule
// in its locked secure heap, where an ordinary process has it in its heap.
// Each runs in a process of its own, in which OpenSSL has allocated nothing
// yet.
TEST(CryptoMemoryTest, KeySchedulesLiveInLockedMemoryOnceHardened) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::exit(KeyHalvesInUnlockedMemory(false)), ::testing::ExitedWithCode(2), "");
  EXPECT_EXIT(std::exit(KeyHalvesInUnlockedMemory(true)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vaultara::cli
