#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vaultara::platform {

// AES in XTS mode (IEEE 1619) over data units of any length from 16 bytes,
// each enciphered with its unit number as tweak (a 128-bit little-endian
// number, as IEEE 1619 numbers its data units). The key is two AES keys of
// the same length: 32 bytes give AES-128-XTS, 64 bytes AES-256-XTS; the two
// halves must differ. The expanded keys are wiped when the object is
// destroyed. Not safe for concurrent use.
class XtsCipher {
 public:
  // Throws std::invalid_argument for a key of another length or with equal
  // halves.
  explicit XtsCipher(std::span<const uint8_t> key);
  ~XtsCipher();
  XtsCipher(const XtsCipher&) = delete;
  XtsCipher& operator=(const XtsCipher&) = delete;

  // Enciphers (deciphers) n bytes from in into out (which may be in) as
  // consecutive data units of unit_size bytes numbered from first_unit; n must
  // be a multiple of unit_size.
  void Encipher(uint64_t first_unit, size_t unit_size, const uint8_t* in, uint8_t* out, size_t n);
  void Decipher(uint64_t first_unit, size_t unit_size, const uint8_t* in, uint8_t* out, size_t n);

 private:
  struct Contexts;
  void Run(bool encipher, uint64_t first_unit, size_t unit_size, const uint8_t* in, uint8_t* out,
           size_t n);

  Contexts* contexts_;
};

}  // namespace vaultara::platform
