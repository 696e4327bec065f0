/*
 * Enciphers and deciphers runs of equal-sized data units with AES-XTS through OpenSSL, using each
 * unit's number as its tweak. The constructor picks AES-128 or AES-256 from the key length and
 * sets up two OpenSSL contexts, one per direction, each expanded once from the whole key. Encipher
 * and Decipher both hand their work to Run, which restarts the matching context with a fresh tweak
 * for every unit. The contexts are held behind an opaque struct, which only the destructor frees.
 */
#include "platform/xts_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <stdexcept>

namespace vaultara::platform {

// One context per direction, so each keeps its own expanded key and Run never switches a context
// between enciphering and deciphering.
struct XtsCipher::Contexts {
  EVP_CIPHER_CTX* encipher = nullptr;
  EVP_CIPHER_CTX* decipher = nullptr;
};

XtsCipher::XtsCipher(std::span<const uint8_t> key) : contexts_(new Contexts) {
  const EVP_CIPHER* cipher = nullptr;
  if (key.size() == 64) cipher = EVP_aes_256_xts();
  if (key.size() == 32) cipher = EVP_aes_128_xts();
  const size_t half = key.size() / 2;
  // CRYPTO_memcmp compares the halves in constant time, so the check does not reveal how much of
  // the two halves agree.
  if (cipher == nullptr || CRYPTO_memcmp(key.data(), key.data() + half, half) == 0) {
    // A constructor that throws gets no destructor call, so the block allocated in the initializer
    // list is released here.
    delete contexts_;
    throw std::invalid_argument("an XTS key is two different AES-128 or AES-256 keys");
  }
  contexts_->encipher = EVP_CIPHER_CTX_new();
  contexts_->decipher = EVP_CIPHER_CTX_new();
  if (contexts_->encipher == nullptr || contexts_->decipher == nullptr ||
      EVP_EncryptInit_ex2(contexts_->encipher, cipher, key.data(), nullptr, nullptr) != 1 ||
      EVP_DecryptInit_ex2(contexts_->decipher, cipher, key.data(), nullptr, nullptr) != 1) {
    EVP_CIPHER_CTX_free(contexts_->encipher);
    EVP_CIPHER_CTX_free(contexts_->decipher);
    delete contexts_;
    throw std::invalid_argument("OpenSSL refuses the XTS key");
  }
}

XtsCipher::~XtsCipher() {
  // Freeing a context cleanses its expanded keys.
  EVP_CIPHER_CTX_free(contexts_->encipher);
  EVP_CIPHER_CTX_free(contexts_->decipher);
  delete contexts_;
}

void XtsCipher::Encipher(uint64_t first_unit, size_t unit_size, const uint8_t* in, uint8_t* out,
                         size_t n) {
  Run(true, first_unit, unit_size, in, out, n);
}

void XtsCipher::Decipher(uint64_t first_unit, size_t unit_size, const uint8_t* in, uint8_t* out,
                         size_t n) {
  Run(false, first_unit, unit_size, in, out, n);
}

void XtsCipher::Run(bool encipher, uint64_t first_unit, size_t unit_size, const uint8_t* in,
                    uint8_t* out, size_t n) {
  if (unit_size < 16 || n % unit_size != 0) {
    throw std::invalid_argument("XTS data units are whole and at least 16 bytes");
  }
  // The direction fixed by this choice must match the value passed to EVP_CipherInit_ex2 below.
  EVP_CIPHER_CTX* context = encipher ? contexts_->encipher : contexts_->decipher;
  for (size_t done = 0; done < n; done += unit_size) {
    uint8_t tweak[16] = {};
    // For example, with first_unit 5 and unit_size 512, the bytes at done 1024 form unit 7.
    const uint64_t unit = first_unit + done / unit_size;
    // Only the low 8 bytes are filled, least significant first, and the upper 8 stay zero: unit
    // 0x0102 gives tweak[0] 0x02 and tweak[1] 0x01.
    for (int i = 0; i < 8; ++i) tweak[i] = static_cast<uint8_t>(unit >> (8 * i));
    int length = 0;
    // A new tweak restarts the mode with the key already expanded.
    const bool ok =
        EVP_CipherInit_ex2(context, nullptr, nullptr, tweak, encipher ? 1 : 0, nullptr) == 1 &&
        EVP_CipherUpdate(context, out + done, &length, in + done, static_cast<int>(unit_size)) ==
            1 &&
        static_cast<size_t>(length) == unit_size;
    // Units before the failing one have already been written to out when this throws.
    if (!ok) throw std::runtime_error("OpenSSL failed to run AES-XTS");
  }
}

}  // namespace vaultara::platform
