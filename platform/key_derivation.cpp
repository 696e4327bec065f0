#include "platform/key_derivation.h"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "platform/locked_memory.h"

namespace vaultara::platform {

std::optional<std::string> Argon2ParameterProblem(const Argon2Parameters& p) {
  if (p.lanes < 1 || p.lanes > kMaxArgon2Lanes) {
    return "asks for " + std::to_string(p.lanes) + " lanes; from 1 to " +
           std::to_string(kMaxArgon2Lanes) + " are allowed";
  }
  if (p.iterations < 1) return "asks for 0 passes; at least 1 is needed";
  if (p.iterations > kMaxArgon2Iterations) {
    return "asks for " + std::to_string(p.iterations) + " passes; at most " +
           std::to_string(kMaxArgon2Iterations) + " are allowed";
  }
  if (p.memory_kib > kMaxArgon2MemoryKib) {
    const std::string asked = p.memory_kib % 1024 == 0
                                  ? std::to_string(p.memory_kib / 1024) + " MiB"
                                  : std::to_string(p.memory_kib) + " KiB";
    return "asks for " + asked + " of memory; at most " +
           std::to_string(kMaxArgon2MemoryKib / 1024) + " MiB is allowed";
  }
  if (p.memory_kib < 8 * p.lanes) {
    return "asks for " + std::to_string(p.memory_kib) + " KiB of memory; Argon2id needs at least " +
           std::to_string(8 * p.lanes) + " KiB";
  }
  if (uint64_t{p.iterations} * p.memory_kib > kMaxArgon2WorkKib) {
    return "asks for " + std::to_string(p.iterations) + " passes over " +
           std::to_string(p.memory_kib / 1024) + " MiB; at most " +
           std::to_string(kMaxArgon2WorkKib / 1024) + " MiB of passes in all are allowed";
  }
  return std::nullopt;
}

bool DeriveArgon2id(std::string_view password, std::span<const uint8_t> salt,
                    const Argon2Parameters& parameters, std::span<uint8_t> out,
                    std::span<const uint8_t> secret, std::span<const uint8_t> associated_data) {
  if (Argon2ParameterProblem(parameters)) return false;
  // The library takes mutable pointers but only reads password and secret;
  // it is told to leave them as they are.
  std::vector<uint8_t> pwd(password.begin(), password.end());
  std::vector<uint8_t> key(secret.begin(), secret.end());
  argon2_context context{};
  context.out = out.data();
  context.outlen = static_cast<uint32_t>(out.size());
  context.pwd = pwd.data();
  context.pwdlen = static_cast<uint32_t>(pwd.size());
  context.salt = const_cast<uint8_t*>(salt.data());
  context.saltlen = static_cast<uint32_t>(salt.size());
  context.secret = key.empty() ? nullptr : key.data();
  context.secretlen = static_cast<uint32_t>(key.size());
  context.ad = const_cast<uint8_t*>(associated_data.data());
  context.adlen = static_cast<uint32_t>(associated_data.size());
  context.t_cost = parameters.iterations;
  context.m_cost = parameters.memory_kib;
  context.lanes = parameters.lanes;
  context.threads = 1;
  context.version = ARGON2_VERSION_13;
  context.flags = ARGON2_DEFAULT_FLAGS;
  const int result = argon2_ctx(&context, Argon2_id);
  std::fill(pwd.begin(), pwd.end(), uint8_t{0});
  std::fill(key.begin(), key.end(), uint8_t{0});
  return result == ARGON2_OK;
}

bool ExpandKey(std::span<const uint8_t> key, std::string_view info, std::span<uint8_t> out) {
  EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
  if (kdf == nullptr) return false;
  EVP_KDF_CTX* context = EVP_KDF_CTX_new(kdf);
  EVP_KDF_free(kdf);
  if (context == nullptr) return false;
  char digest[] = "SHA256";
  OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                         OSSL_PARAM_construct_octet_string(
                             OSSL_KDF_PARAM_KEY, const_cast<uint8_t*>(key.data()), key.size()),
                         OSSL_PARAM_construct_octet_string(
                             OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), info.size()),
                         OSSL_PARAM_construct_end()};
  const bool ok = EVP_KDF_derive(context, out.data(), out.size(), params) == 1;
  EVP_KDF_CTX_free(context);
  return ok;
}

Argon2Parameters CalibrateArgon2(uint32_t target_milliseconds, uint32_t minimum_memory_kib) {
  Argon2Parameters parameters{1, minimum_memory_kib, 1};
  uint8_t salt[16] = {};
  LockedMemory out(32);
  // The time this thread computes, not the time that passes: a machine
  // busy with other work would otherwise get a cheaper key than it can
  // afford, and an attacker's machine is not busy.
  auto thread_seconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  auto seconds_for = [&](uint32_t passes) {
    parameters.iterations = passes;
    const double start = thread_seconds();
    if (!DeriveArgon2id("calibration", salt, parameters, {out.data(), out.size()})) {
      throw std::runtime_error("Argon2id cannot run with " +
                               std::to_string(parameters.memory_kib / 1024) + " MiB");
    }
    return thread_seconds() - start;
  };
  // What one more pass over the memory costs: two passes less one. A single
  // derivation also allocates and first touches its memory, which an
  // attacker who keeps the memory from one guess to the next pays once;
  // counting it made files a third cheaper to guess than intended. The
  // difference is kept between a quarter and the whole of one derivation,
  // so that a measurement upset by the machine cannot run away.
  auto seconds_per_pass = [&] {
    const double one = seconds_for(1);
    const double two = seconds_for(2);
    return std::clamp(two - one, one / 4, one);
  };
  const double target = target_milliseconds / 1000.0;
  double per_pass = seconds_per_pass();
  // Memory is what an attacker pays for most: take more of it while the time
  // allows several passes, then fill the time with passes.
  while (per_pass * 6 < target && parameters.memory_kib < kCalibratedArgon2MemoryKib) {
    parameters.memory_kib *= 2;
    per_pass = seconds_per_pass();
  }
  // At least the target: a guess costs every pass, and the passes are
  // counted for a tenth more, so that a price measured a little high still
  // gives the target.
  const double most = std::min<double>(
      kMaxArgon2Iterations, static_cast<double>(kMaxArgon2WorkKib / parameters.memory_kib));
  parameters.iterations =
      static_cast<uint32_t>(std::clamp(std::ceil(target * 1.1 / per_pass), 1.0, most));
  return parameters;
}

void RandomBytes(std::span<uint8_t> out) {
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) != 1) {
    throw std::runtime_error("the system's random generator failed");
  }
}

}  // namespace vaultara::platform
