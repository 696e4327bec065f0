#include "store/pages/page_packing.h"

#include <bit>
#include <cstring>

#include "store/pages/format.h"
#include "store/pages/status_numbers.h"
#include "store/pages/store_fault.h"

namespace vaultara::store {

namespace {

void PutCount(std::vector<uint8_t>& out, size_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<uint8_t>(n | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<uint8_t>(n));
}

// Reads a count; running out of input or a count too wide for a page is the
// given fault.
size_t GetCount(const uint8_t* in, size_t size, size_t& at, int fault) {
  size_t n = 0;
  for (int shift = 0;; shift += 7) {
    if (at >= size || shift > 28) Fault(fault);
    const uint8_t b = in[at++];
    n |= static_cast<size_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) return n;
  }
}

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The length of the run of equal bytes that starts at i; runs of blanks and
// zeros fill most of a page's padding, so eight bytes are compared at a time.
size_t RunLength(const uint8_t* data, size_t size, size_t i) {
  size_t j = i + 1;
  if (std::endian::native == std::endian::little) {
    const uint64_t repeated = 0x0101010101010101ull * data[i];
    for (; j + 8 <= size; j += 8) {
      const uint64_t differences = Load64(data + j) ^ repeated;
      if (differences != 0) return j + static_cast<size_t>(std::countr_zero(differences)) / 8 - i;
    }
  }
  while (j < size && data[j] == data[i]) ++j;
  return j - i;
}

// Bit 7 of each byte of the result is set exactly where that byte of v is 0.
uint64_t ZeroBytes(uint64_t v) {
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  return ~(((v & kLow7) + kLow7) | v | kLow7);
}

// The first position p >= i where a run of kMinRun equal bytes begins, or
// size. Such a p always starts a run: were the byte before it equal too, the
// window one earlier would qualify. Eight windows are tested at a time: the
// byte at p equals the next three exactly where the three differences have
// zero bytes in common.
size_t NextRun(const uint8_t* data, size_t size, size_t i) {
  static_assert(format::kMinRun == 4);
  if (std::endian::native == std::endian::little) {
    for (; i + 11 <= size; i += 8) {
      const uint64_t a = Load64(data + i);
      const uint64_t b = Load64(data + i + 1);
      const uint64_t c = Load64(data + i + 2);
      const uint64_t d = Load64(data + i + 3);
      const uint64_t windows = ZeroBytes(a ^ b) & ZeroBytes(b ^ c) & ZeroBytes(c ^ d);
      if (windows != 0) return i + static_cast<size_t>(std::countr_zero(windows)) / 8;
    }
  }
  for (; i + 4 <= size; ++i) {
    if (data[i] == data[i + 1] && data[i] == data[i + 2] && data[i] == data[i + 3]) return i;
  }
  return size;
}

}  // namespace

std::optional<std::vector<uint8_t>> Pack(const uint8_t* data, size_t size) {
  std::vector<uint8_t> out;
  out.reserve(size);
  bool any_run = false;
  size_t literal_start = 0;
  size_t i = 0;
  while ((i = NextRun(data, size, i)) < size) {
    const size_t run = RunLength(data, size, i);
    any_run = true;
    // The run's first byte is the group's last literal.
    PutCount(out, i - literal_start + 1);
    out.insert(out.end(), data + literal_start, data + i + 1);
    PutCount(out, run - 1);
    i += run;
    literal_start = i;
  }
  if (!any_run) return std::nullopt;
  PutCount(out, size - literal_start);
  out.insert(out.end(), data + literal_start, data + size);
  return out;
}

std::vector<uint8_t> Unpack(const uint8_t* packed, size_t packed_size, size_t unpacked_size) {
  std::vector<uint8_t> out;
  UnpackInto(packed, packed_size, unpacked_size, &out);
  return out;
}

void UnpackInto(const uint8_t* packed, size_t packed_size, size_t unpacked_size,
                std::vector<uint8_t>* into) {
  std::vector<uint8_t>& out = *into;
  out.clear();
  out.reserve(unpacked_size);
  size_t at = 0;
  while (out.size() < unpacked_size) {
    const size_t literals = GetCount(packed, packed_size, at, status::kLiteralOverrun);
    if (literals > unpacked_size - out.size() || literals > packed_size - at) {
      Fault(status::kLiteralOverrun);
    }
    out.insert(out.end(), packed + at, packed + at + literals);
    at += literals;
    if (out.size() == unpacked_size) break;
    const size_t repeats = GetCount(packed, packed_size, at, status::kRepeatOverrun);
    if (repeats > unpacked_size - out.size() || (repeats != 0 && out.empty())) {
      Fault(status::kRepeatOverrun);
    }
    out.insert(out.end(), repeats, out.empty() ? 0 : out.back());
  }
}

}  // namespace vaultara::store
