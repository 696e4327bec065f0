#pragma once

// Looking through this process's own memory for a secret, as an attacker
// who can read a process's memory (a core, a swap file) would: every
// readable private mapping with pages present, except locked ones, read
// through /proc/self/mem so that freed memory and the sanitizers' redzones
// are read as the kernel has them.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret.h"

namespace vaultara::platform {

// The readable, unlocked mappings of this process where a copy could be:
// every private one with pages present, except the kernel's own. Reserved
// ranges beyond 4 GiB (the sanitizers' shadow) hold no data of ours.
struct Region {
  uintptr_t start = 0;
  uintptr_t end = 0;
  std::string name;
};

inline std::vector<Region> ReadableRegions(bool locked_too);

inline std::vector<Region> UnlockedRegions() { return ReadableRegions(false); }

inline std::vector<Region> ReadableRegions(bool locked_too) {
  std::vector<Region> regions;
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  Region current;
  bool readable = false;
  bool present = false;
  while (std::getline(smaps, line)) {
    const size_t dash = line.find('-');
    const size_t space = line.find(' ');
    if (dash != std::string::npos && space != std::string::npos && dash < space &&
        line.find(':') > space) {
      std::istringstream header(line);
      std::string range;
      std::string perms;
      header >> range >> perms;
      current = Region{std::stoull(range.substr(0, dash), nullptr, 16),
                       std::stoull(range.substr(dash + 1), nullptr, 16), line};
      readable = perms[0] == 'r';
      present = false;
    } else if (line.rfind("Rss:", 0) == 0) {
      present = std::stoull(line.substr(4)) > 0;
    } else if (line.rfind("VmFlags:", 0) == 0) {
      const bool locked = line.find(" lo") != std::string::npos;
      const bool kernel = current.name.find("[v") != std::string::npos;
      if (readable && present && (locked_too || !locked) && !kernel &&
          current.end - current.start <= (4ull << 30))
        regions.push_back(current);
    }
  }
  return regions;
}

// The mappings (by their smaps line) that hold needle outside locked pages.
inline std::vector<std::string> UnlockedCopies(std::string_view needle) {
  std::vector<std::string> found;
  const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (mem < 0) return {"/proc/self/mem cannot be read"};
  constexpr size_t kChunk = size_t{1} << 20;
  std::vector<char> chunk(kChunk + needle.size());
  for (const Region& region : UnlockedRegions()) {
    for (uintptr_t at = region.start; at < region.end; at += kChunk) {
      const size_t want = std::min<uintptr_t>(kChunk + needle.size() - 1, region.end - at);
      const ssize_t got = pread(mem, chunk.data(), want, static_cast<off_t>(at));
      if (got <= 0) break;
      if (std::string_view(chunk.data(), static_cast<size_t>(got)).find(needle) !=
          std::string_view::npos) {
        found.push_back(region.name);
        // What was read must not be found again where it was read into.
        WipeMemory(chunk.data(), chunk.size());
        break;
      }
    }
  }
  WipeMemory(chunk.data(), chunk.size());
  close(mem);
  return found;
}

// The mappings (by their smaps line) that hold a secret anywhere, locked
// pages included, for a test that must not hold the secret itself: it is
// given as masked bytes (secret[i] == masked[i] ^ mask[i]) and compared
// byte by byte, so that the whole secret is never in memory for the scan.
inline std::vector<std::string> CopiesAnywhere(std::span<const uint8_t> masked,
                                               std::span<const uint8_t> mask) {
  std::vector<std::string> found;
  if (masked.empty() || masked.size() != mask.size()) return found;
  const int mem = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  if (mem < 0) return {"/proc/self/mem cannot be read"};
  constexpr size_t kChunk = size_t{1} << 20;
  const size_t n = masked.size();
  std::vector<uint8_t> chunk(kChunk + n);
  const auto first = static_cast<uint8_t>(masked[0] ^ mask[0]);
  for (const Region& region : ReadableRegions(true)) {
    bool hit = false;
    for (uintptr_t at = region.start; at < region.end && !hit; at += kChunk) {
      const size_t want = std::min<uintptr_t>(kChunk + n - 1, region.end - at);
      const ssize_t got = pread(mem, chunk.data(), want, static_cast<off_t>(at));
      if (got <= 0) break;
      const size_t size = static_cast<size_t>(got);
      for (size_t i = 0; i + n <= size && !hit; ++i) {
        if (chunk[i] != first) continue;
        size_t j = 1;
        while (j < n && chunk[i + j] == (masked[j] ^ mask[j])) ++j;
        hit = j == n;
      }
    }
    if (hit) {
      found.push_back(region.name);
      // What was read must not be found again where it was read into.
      WipeMemory(chunk.data(), chunk.size());
    }
  }
  WipeMemory(chunk.data(), chunk.size());
  close(mem);
  return found;
}

}  // namespace vaultara::platform
