#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vaultara::platform {

// The cost of an Argon2id derivation (version 1.3): passes over the memory,
// the memory in KiB, and the number of lanes.
struct Argon2Parameters {
  uint32_t iterations = 0;
  uint32_t memory_kib = 0;
  uint32_t lanes = 1;

  bool operator==(const Argon2Parameters&) const = default;
};

// What an opener accepts from a file before spending anything on it: at
// most 1 GiB of memory, 64 passes and 16 GiB of memory passes in all (about
// 14 seconds of one core here), one to 16 lanes, and no less memory than
// Argon2id allows (8 KiB a lane). Creation asks for far less than the
// limits: at most kCalibratedArgon2MemoryKib, and passes within them.
inline constexpr uint32_t kMaxArgon2MemoryKib = uint32_t{1} << 20;
inline constexpr uint32_t kMaxArgon2Iterations = 64;
inline constexpr uint64_t kMaxArgon2WorkKib = uint64_t{16} << 20;
inline constexpr uint32_t kMaxArgon2Lanes = 16;
inline constexpr uint32_t kCalibratedArgon2MemoryKib = 512 * 1024;

// Why parameters are refused, as a sentence ("asks for 4096 MiB of memory;
// at most 1024 MiB is allowed"); nullopt when they are acceptable.
std::optional<std::string> Argon2ParameterProblem(const Argon2Parameters& parameters);

// Argon2id (version 1.3) of password and salt into out, with an optional
// secret key and associated data. Parameters must be acceptable (above);
// false when they are not or the derivation fails (no memory).
bool DeriveArgon2id(std::string_view password, std::span<const uint8_t> salt,
                    const Argon2Parameters& parameters, std::span<uint8_t> out,
                    std::span<const uint8_t> secret = {},
                    std::span<const uint8_t> associated_data = {});

// HKDF-SHA256 (RFC 5869) expanding key into out for the purpose named by info.
bool ExpandKey(std::span<const uint8_t> key, std::string_view info, std::span<uint8_t> out);

// Parameters for a new file, measured on this machine: one lane, at least
// minimum_memory_kib of memory (doubled up to kCalibratedArgon2MemoryKib
// while a pass costs under a sixth of the target), and as many passes as
// make one guess cost at least target_milliseconds of one core's computing.
// A pass is priced as what one more pass adds (two passes less one), so the
// set-up of a derivation, which an attacker pays once, is not counted.
Argon2Parameters CalibrateArgon2(uint32_t target_milliseconds = 500,
                                 uint32_t minimum_memory_kib = 64 * 1024);

// Fills out with random bytes from the system's generator.
void RandomBytes(std::span<uint8_t> out);

}  // namespace vaultara::platform
