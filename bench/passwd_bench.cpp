// What changing the master password costs on a file of 10^4 entries.
//
//   BM_Passwd/calibrated:0
//                        vaultara-cli passwd's rewrite of the whole file
//                        under the new password (copy, check, rename) with
//                        the cheapest key derivations allowed: the part that
//                        grows with the file. Wall time, flushes included.
//   BM_Passwd/calibrated:1
//                        the same with the key derivation a new file gets
//                        on this machine (about half a second for the new
//                        envelope), as a person waits for it.
//
// Goal: under 2 s for 10^4 entries beside the key derivations. Measured on
// 13 December 2026 (Release, 2 shared cores): 138 to 142 ms with the
// cheapest derivations, 790 to 899 ms with the calibrated one (README).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/data/error_reporter.h"
#include "platform/key_derivation.h"
#include "platform/secret.h"
#include "app/vault/master_password_change.h"
#include "app/vault/password_file.h"

namespace {

using namespace vaultara;

constexpr platform::Argon2Parameters kCheap{1, 8, 1};
constexpr int kEntries = 10000;

// A scratch folder with the file of kEntries entries, made once.
const std::filesystem::path& Original() {
  static const std::filesystem::path path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "passwd-bench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const std::filesystem::path folder = pattern;
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    const std::filesystem::path file = folder / "original.vapwd";
    framework::ErrorReporter reporter;
    app::PasswordFile session(platform::RealPlatform(), reporter);
    session.Create(file.string(), platform::SecretString("old pw"), kCheap);
    session.InTransaction([&] {
      for (int i = 0; i < kEntries; ++i) {
        app::EntryChange entry;
        entry.name = "entry " + std::to_string(i);
        entry.user = "user" + std::to_string(i % 97);
        entry.password = "secret-" + std::to_string(i * 7919);
        entry.notes = "notes of entry " + std::to_string(i);
        entry.category = "category " + std::to_string(i % 12);
        entry.vendor = "vendor " + std::to_string(i % 40);
        session.AddEntry(entry);
      }
    });
    return file;
  }();
  return path;
}

void BM_Passwd(benchmark::State& state) {
  const std::filesystem::path& original = Original();
  const std::filesystem::path copy = original.parent_path() / "p.vapwd";
  std::optional<platform::Argon2Parameters> parameters = kCheap;
  if (state.range(0) == 1) parameters = platform::CalibrateArgon2();
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    const std::string failure = app::ChangeMasterPassword(platform::RealPlatform(), copy.string(),
                                                          "old pw", "new pw", parameters);
    if (!failure.empty()) state.SkipWithError(failure.c_str());
  }
  state.counters["entries"] = kEntries;
}
BENCHMARK(BM_Passwd)
    ->ArgName("calibrated")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
