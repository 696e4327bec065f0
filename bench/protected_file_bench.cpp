// What protection costs an opener and an attacker, on this machine.
//
//   BM_CalibratedDerivation   the Argon2id derivation with the parameters a
//                             new file gets here (calibrated once): its time,
//                             memory and passes, and the guesses a second an
//                             attacker with this machine gets (one core; rates
//                             are of CPU time, so a busy machine reads true)
//   BM_GuessCost              what one guess at a new file's key costs an
//                             attacker: the parameters calibrated as for a
//                             new file, each derivation in memory allocated
//                             and touched once (as a guesser keeps it), in
//                             seconds of one core (the thread's CPU time),
//                             beside the target calibration aims at
//   BM_LegacyGuess            the same for the store's own cipher: make the
//                             key from a guessed password and decipher the
//                             header's first block to look for the signature
//   BM_OpenProtected/cold     opening a protected store file in a process
//                             that has not opened it yet (the derivation)
//   BM_OpenProtected/warm     opening it again in the same process
//   BM_DataCipher             AES-256-XTS over 64-byte units, and the
//                             store's own cipher, in MB/s
//   BM_UnitTag                a version-2 record's tag (HMAC-SHA256 of salt,
//                             unit number and 72 bytes) in ns: /0 as the
//                             file's tagger seals it, from keyed states kept;
//                             /1 through a keyed OpenSSL EVP_MAC context
//                             started again for each record, to compare
//   BM_StoreWork              the store's own work on a plain and on a
//                             protected file of 20000 entries, in CPU time
//                             (so that a busy machine reads true): opening
//                             and reading every entry with a cold cache (every
//                             page read and deciphered), and 100 inserts each
//                             committed (the file's flushes skipped)
#include <argon2.h>
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forwarding.h"
#include "platform/key_derivation.h"
#include "platform/platform.h"
#include "platform/protected_file.h"
#include "platform/protection_keys.h"
#include "platform/unit_records.h"
#include "platform/xts_cipher.h"
#include "store/diagnostics/protected_store.h"
#include "store/pages/cipher.h"
#include "store/pages/format.h"
#include "store/pages/store_file.h"

namespace {

using namespace vaultara;

const platform::Argon2Parameters& Calibrated() {
  static const platform::Argon2Parameters parameters = platform::CalibrateArgon2();
  return parameters;
}

void BM_CalibratedDerivation(benchmark::State& state) {
  const platform::Argon2Parameters& parameters = Calibrated();
  uint8_t salt[16] = {1, 2, 3};
  std::vector<uint8_t> key(32);
  uint64_t guesses = 0;
  for (auto _ : state) {
    const std::string guess = "guess" + std::to_string(guesses++);
    if (!platform::DeriveArgon2id(guess, salt, parameters, key)) {
      state.SkipWithError("derivation failed");
    }
  }
  state.counters["memory_MiB"] = parameters.memory_kib / 1024.0;
  state.counters["passes"] = parameters.iterations;
  state.counters["guesses/s"] =
      benchmark::Counter(static_cast<double>(guesses), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CalibratedDerivation)->Unit(benchmark::kMillisecond)->MinTime(3);

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The guesser's memory, allocated and touched once for all its guesses.
std::vector<uint8_t>& GuesserMemory() {
  static std::vector<uint8_t> memory;
  return memory;
}

void BM_GuessCost(benchmark::State& state) {
  const platform::Argon2Parameters& parameters = Calibrated();
  GuesserMemory().assign(size_t{parameters.memory_kib} * 1024, 1);
  uint8_t salt[16] = {1, 2, 3};
  uint8_t key[32];
  char guess[16];
  argon2_context context{};
  context.out = key;
  context.outlen = sizeof key;
  context.salt = salt;
  context.saltlen = sizeof salt;
  context.t_cost = parameters.iterations;
  context.m_cost = parameters.memory_kib;
  context.lanes = parameters.lanes;
  context.threads = 1;
  context.version = ARGON2_VERSION_13;
  context.allocate_cbk = [](uint8_t** memory, size_t bytes) {
    if (bytes > GuesserMemory().size()) return static_cast<int>(ARGON2_MEMORY_ALLOCATION_ERROR);
    *memory = GuesserMemory().data();
    return static_cast<int>(ARGON2_OK);
  };
  context.free_cbk = [](uint8_t*, size_t) {};
  uint64_t guesses = 0;
  double seconds = 0;
  for (auto _ : state) {
    std::snprintf(guess, sizeof guess, "g%08llx", static_cast<unsigned long long>(guesses++));
    context.pwd = reinterpret_cast<uint8_t*>(guess);
    context.pwdlen = static_cast<uint32_t>(std::strlen(guess));
    const double start = ThreadSeconds();
    if (argon2_ctx(&context, Argon2_id) != ARGON2_OK) state.SkipWithError("derivation failed");
    seconds += ThreadSeconds() - start;
  }
  state.counters["guess_core_s"] = seconds / static_cast<double>(guesses);
  state.counters["target_s"] = 0.5;
  state.counters["memory_MiB"] = parameters.memory_kib / 1024.0;
  state.counters["passes"] = parameters.iterations;
  state.counters["lanes"] = parameters.lanes;
}
BENCHMARK(BM_GuessCost)->Unit(benchmark::kMillisecond)->MinTime(3);

void BM_LegacyGuess(benchmark::State& state) {
  // A header enciphered with the right password; each guess deciphers its
  // first block and looks for the signature.
  uint8_t header[store::format::kCipherBlockSize] = {};
  std::memcpy(header + store::format::kHeaderSignature, store::format::kSignature, 4);
  store::Encipher(store::CipherKey::FromPassword("the right one"), header, sizeof header);
  uint64_t guesses = 0;
  uint64_t hits = 0;
  char guess[16];
  for (auto _ : state) {
    std::snprintf(guess, sizeof guess, "g%08llx", static_cast<unsigned long long>(guesses++));
    uint8_t block[sizeof header];
    std::memcpy(block, header, sizeof header);
    store::Decipher(store::CipherKey::FromPassword(guess), block, sizeof block);
    hits += std::memcmp(block + store::format::kHeaderSignature, store::format::kSignature, 4) == 0;
  }
  benchmark::DoNotOptimize(hits);
  state.counters["guesses/s"] =
      benchmark::Counter(static_cast<double>(guesses), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LegacyGuess);

void BM_OpenProtected(benchmark::State& state) {
  const bool cold = state.range(0) == 0;
  platform::Platform& real = platform::RealPlatform();
  const std::string path = std::filesystem::temp_directory_path() / "protected_file_bench.zph";
  real.Delete(path);
  std::string problem;
  if (!store::CreateProtectedStore(real, path, "correct horse", &problem, Calibrated())) {
    state.SkipWithError(problem.c_str());
    return;
  }
  for (auto _ : state) {
    if (cold) platform::ForgetProtectionKeys();
    std::unique_ptr<store::StoreFile> file;
    if (!store::StoreFile::Open(real, path, platform::open_mode::kReadWriteDenyNone,
                                platform::Disposition::kOpenExisting, "correct horse", &file)
             .ok()) {
      state.SkipWithError("the protected file did not open");
    }
  }
  real.Delete(path);
}
BENCHMARK(BM_OpenProtected)->ArgName("warm")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_DataCipher(benchmark::State& state) {
  const bool xts = state.range(0) == 0;
  std::vector<uint8_t> page(4096, 0x5A);
  std::vector<uint8_t> key(64);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(i * 7 + 1);
  platform::XtsCipher cipher(key);
  const store::CipherKey legacy = store::CipherKey::FromPassword("correct horse");
  for (auto _ : state) {
    if (xts) {
      cipher.Encipher(1, 64, page.data(), page.data(), page.size());
    } else {
      store::Encipher(legacy, page.data(), page.size());
    }
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_DataCipher)->ArgName("legacy")->Arg(0)->Arg(1);

void BM_UnitTag(benchmark::State& state) {
  namespace ur = platform::unit_records;
  const std::array<uint8_t, 32> key{3, 1, 4, 1, 5};
  const std::array<uint8_t, 16> salt{9, 2, 6};
  std::vector<uint8_t> record(ur::kRecord, 0x5A);
  uint64_t unit = 0;
  if (state.range(0) == 0) {
    ur::UnitTagger tagger(key, salt);
    for (auto _ : state) {
      tagger.Seal(++unit, 7, 6, record.data());
      benchmark::DoNotOptimize(record.data());
    }
  } else {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
    char digest[] = "SHA256";
    const OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0), OSSL_PARAM_END};
    EVP_MAC_init(context, key.data(), key.size(), parameters);
    std::array<uint8_t, 32> out{};
    for (auto _ : state) {
      uint8_t number[8] = {static_cast<uint8_t>(++unit)};
      size_t length = 0;
      EVP_MAC_init(context, nullptr, 0, nullptr);
      EVP_MAC_update(context, salt.data(), salt.size());
      EVP_MAC_update(context, number, sizeof number);
      EVP_MAC_update(context, record.data(), ur::kTagAt);
      EVP_MAC_final(context, out.data(), &length, out.size());
      std::memcpy(record.data() + ur::kTagAt, out.data(), ur::kTagSize);
      benchmark::DoNotOptimize(record.data());
    }
    EVP_MAC_CTX_free(context);
    EVP_MAC_free(mac);
  }
}
BENCHMARK(BM_UnitTag)->ArgName("evp_mac")->Arg(0)->Arg(1);

// The real platform without flushes: the benchmark measures the CPU work of
// the store and its ciphers, not the disk.
class NoFlushPlatform : public platform::ForwardingPlatform {
 public:
  NoFlushPlatform() : ForwardingPlatform(platform::RealPlatform()) {}
  platform::SysError Open(const std::string& path, platform::OpenMode mode,
                          platform::Disposition disposition,
                          std::unique_ptr<platform::File>* file) override {
    const platform::SysError error = ForwardingPlatform::Open(path, mode, disposition, file);
    if (error == platform::syserr::kOk) *file = std::make_unique<NoFlush>(std::move(*file));
    return error;
  }

 private:
  class NoFlush : public platform::ForwardingFile {
   public:
    using ForwardingFile::ForwardingFile;
    platform::SysError Flush() override { return platform::syserr::kOk; }
  };
};

void BM_StoreWork(benchmark::State& state) {
  const bool is_protected = state.range(0) == 1;
  const bool reads = state.range(1) == 0;
  NoFlushPlatform disk;
  const std::string path = std::filesystem::temp_directory_path() /
                           ("protected_file_bench_work" + std::to_string(is_protected) + ".zph");
  const char* kPassword = "correct horse";
  disk.Delete(path);
  std::string problem;
  if (is_protected && !store::CreateProtectedStore(disk, path, kPassword, &problem,
                                                   platform::Argon2Parameters{1, 8, 1})) {
    state.SkipWithError(problem.c_str());
    return;
  }
  auto open = [&] {
    std::unique_ptr<store::StoreFile> file;
    if (!store::StoreFile::Open(disk, path, platform::open_mode::kReadWriteDenyAll,
                                platform::Disposition::kOpenOrCreate, kPassword, &file)
             .ok()) {
      throw std::runtime_error("the store file did not open");
    }
    return file;
  };
  auto key = [](int i) {
    char text[16];
    std::snprintf(text, sizeof text, "entry%08d", i);
    return std::string(text);
  };
  const std::string data(150, 'x');
  {
    auto file = open();
    file->BeginWrite();
    for (int i = 0; i < 20000; ++i) file->Insert(store::StoreEntry(key(i * 2), data));
    file->Commit();
  }
  int next = 0;
  int64_t items = 0;
  for (auto _ : state) {
    auto file = open();
    if (reads) {
      std::optional<store::StoreEntry> entry;
      file->First(&entry);
      while (entry) {
        ++items;
        const std::string at(entry->key());
        file->Successor(at, &entry);
      }
    } else {
      for (int k = 0; k < 100; ++k, ++items) {
        file->BeginWrite();
        const int n = next++;
        file->Insert(store::StoreEntry(key(2 * (n % 20000) + 1) + std::to_string(n), data));
        file->Commit();
      }
    }
  }
  state.SetItemsProcessed(items);
  disk.Delete(path);
}
BENCHMARK(BM_StoreWork)
    ->ArgNames({"protected", "commits"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
