// Known answers from the published documents: Argon2id from RFC 9106 and
// the Argon2 authors' reference tests, AES-XTS from IEEE 1619-2007 Annex B,
// HMAC-SHA256 from RFC 4231 (and OpenSSL's own HMAC beside the keyed states
// the protected files keep).
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/key_derivation.h"
#include "platform/keyed_hmac.h"
#include "platform/xts_cipher.h"

namespace vaultara::platform {
namespace {

// Parses hex text into bytes, skipping spaces and line breaks and taking two digits at a time. A
// lone last digit is dropped, so "0a 1" gives one byte, 0x0a. stoi throws on a pair that is not
// hex.
std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> bytes;
  std::string digits;
  for (char c : text) {
    if (c != ' ' && c != '\n') digits += c;
  }
  for (size_t i = 0; i + 1 < digits.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Lowercase hex, high nibble first: the byte 0x3c becomes "3c". This matches the form of the
// expected strings.
std::string HexOf(const std::vector<uint8_t>& bytes) {
  static const char* kDigits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

TEST(Argon2idVectors, Rfc9106WithSecretAndAssociatedData) {
  // RFC 9106, 5.3: 32 KiB, 3 passes, 4 lanes, 32-byte tag.
  const std::string password(32, '\x01');
  const std::vector<uint8_t> salt(16, 0x02);
  const std::vector<uint8_t> secret(8, 0x03);
  const std::vector<uint8_t> associated(12, 0x04);
  std::vector<uint8_t> tag(32);
  // The parameters are passes, memory in KiB and lanes, followed by the optional secret and
  // associated data that only this vector uses.
  ASSERT_TRUE(DeriveArgon2id(password, salt, {3, 32, 4}, tag, secret, associated));
  EXPECT_EQ(HexOf(tag), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(Argon2idVectors, ReferenceImplementationTests) {
  // The Argon2 reference implementation's tests of Argon2id version 1.3:
  // "password" and "somesalt", 2 passes, one lane, over 2^m KiB.
  struct Case {
    uint32_t memory_kib;
    const char* tag;
  };
  // 1 << 16 KiB is 64 MiB and 1 << 8 KiB is 256 KiB, so one case is large and one is small.
  const Case cases[] = {
      {1u << 16, "09316115d5cf24ed5a15a31a3ba326e5cf32edc24702987c02b6566f61913cf7"},
      {1u << 8, "9dfeb910e80bad0311fee20f9c0e2b12c17987b4cac90c2ef54d5b3021c68bfe"},
  };
  const std::string salt = "somesalt";
  for (const Case& c : cases) {
    std::vector<uint8_t> tag(32);
    // The salt is passed as a byte span over the string's characters, with no terminator.
    ASSERT_TRUE(DeriveArgon2id("password",
                               {reinterpret_cast<const uint8_t*>(salt.data()), salt.size()},
                               {2, c.memory_kib, 1}, tag));
    EXPECT_EQ(HexOf(tag), c.tag) << c.memory_kib;
  }
}

TEST(XtsVectors, Ieee1619Aes128) {
  // IEEE 1619-2007, vectors 1 to 3: 32-byte data units.
  struct Case {
    const char* key1;
    const char* key2;
    uint64_t unit;
    const char* plain;
    const char* cipher;
  };
  const Case cases[] = {
      {"00000000000000000000000000000000", "00000000000000000000000000000000", 0,
       "0000000000000000000000000000000000000000000000000000000000000000",
       "917cf69ebd68b2ec9b9fe9a3eadda692cd43d2f59598ed858c02c2652fbf922e"},
      {"11111111111111111111111111111111", "22222222222222222222222222222222", 0x3333333333,
       "4444444444444444444444444444444444444444444444444444444444444444",
       "c454185e6a16936e39334038acef838bfb186fff7480adc4289382ecd6d394f0"},
      {"fffefdfcfbfaf9f8f7f6f5f4f3f2f1f0", "22222222222222222222222222222222", 0x3333333333,
       "4444444444444444444444444444444444444444444444444444444444444444",
       "af85336b597afc1a900b2eb21ec949d292df4c047e0b21532186a5971a227a89"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> key = Hex(c.key1);
    const std::vector<uint8_t> key2 = Hex(c.key2);
    // An XTS key is the two halves joined, first the key and then the key for the unit number,
    // giving 32 bytes for AES-128.
    key.insert(key.end(), key2.begin(), key2.end());
    // Only the first vector has equal halves, so it alone expects the constructor to throw.
    if (c.unit == 0 && key2 == Hex(c.key1)) {
      // Vector 1 uses two equal (zero) keys, which OpenSSL refuses as weak
      // (as IEEE 1619 now asks); the vectors that follow cover the mode.
      EXPECT_THROW(XtsCipher{key}, std::invalid_argument);
      continue;
    }
    XtsCipher cipher(key);
    const std::vector<uint8_t> plain = Hex(c.plain);
    std::vector<uint8_t> out(plain.size());
    cipher.Encipher(c.unit, out.size(), plain.data(), out.data(), out.size());
    EXPECT_EQ(HexOf(out), c.cipher);
    // Deciphering in place, with the input and output in the same buffer, must give back the plain
    // text.
    cipher.Decipher(c.unit, out.size(), out.data(), out.data(), out.size());
    EXPECT_EQ(out, plain);
  }
}

TEST(XtsVectors, Ieee1619Aes256) {
  // IEEE 1619-2007, vector 10: AES-256 keys from e and pi, data unit 0xff of
  // 512 bytes counting 00 to ff twice.
  std::vector<uint8_t> key =
      Hex("2718281828459045235360287471352662497757247093699959574966967627"
          "3141592653589793238462643383279502884197169399375105820974944592");
  std::vector<uint8_t> plain(512);
  // The cast wraps i at 256, so bytes 256 to 511 repeat the first 256.
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i);
  const std::string expected =
      "1c3b3a102f770386e4836c99e370cf9bea00803f5e482357a4ae12d414a3e63b"
      "5d31e276f8fe4a8d66b317f9ac683f44680a86ac35adfc3345befecb4bb188fd"
      "5776926c49a3095eb108fd1098baec70aaa66999a72a82f27d848b21d4a741b0"
      "c5cd4d5fff9dac89aeba122961d03a757123e9870f8acf1000020887891429ca"
      "2a3e7a7d7df7b10355165c8b9a6d0a7de8b062c4500dc4cd120c0f7418dae3d0"
      "b5781c34803fa75421c790dfe1de1834f280d7667b327f6c8cd7557e12ac3a0f"
      "93ec05c52e0493ef31a12d3d9260f79a289d6a379bc70c50841473d1a8cc81ec"
      "583e9645e07b8d9670655ba5bbcfecc6dc3966380ad8fecb17b6ba02469a020a"
      "84e18e8f84252070c13e9f1f289be54fbc481457778f616015e1327a02b140f1"
      "505eb309326d68378f8374595c849d84f4c333ec4423885143cb47bd71c5edae"
      "9be69a2ffeceb1bec9de244fbe15992b11b77c040f12bd8f6a975a44a0f90c29"
      "a9abc3d4d893927284c58754cce294529f8614dcd2aba991925fedc4ae74ffac"
      "6e333b93eb4aff0479da9a410e4450e0dd7ae4c6e2910900575da401fc07059f"
      "645e8b7e9bfdef33943054ff84011493c27b3429eaedb4ed5376441a77ed4385"
      "1ad77f16f541dfd269d50d6a5f14fb0aab1cbb4c1550be97f7ab4066193c4caa"
      "773dad38014bd2092fa755c824bb5e54c4f36ffda9fcea70b9c6e693e148c151";
  XtsCipher cipher(key);
  std::vector<uint8_t> out(plain.size());
  cipher.Encipher(0xff, out.size(), plain.data(), out.data(), out.size());
  EXPECT_EQ(HexOf(out), expected);
  cipher.Decipher(0xff, out.size(), out.data(), out.data(), out.size());
  EXPECT_EQ(out, plain);
}

// Raw bytes of the text without a terminator, so "Jefe" gives 4 bytes.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Start resets to the keyed states, each part is added in order, and the 32-byte digest is copied
// into a vector. The same KeyedHmac can therefore be used for many messages.
std::vector<uint8_t> HmacOf(KeyedHmac& hmac, const std::vector<std::vector<uint8_t>>& parts) {
  hmac.Start();
  for (const auto& part : parts) hmac.Add(part);
  const auto mac = hmac.Finish();
  return {mac.begin(), mac.end()};
}

TEST(HmacSha256Vectors, Rfc4231WhereverThePrefixEnds) {
  // RFC 4231, test cases 1 to 4 (keys of at most a block).
  struct Case {
    std::vector<uint8_t> key;
    std::vector<uint8_t> data;
    const char* mac;
  };
  const Case cases[] = {
      {std::vector<uint8_t>(20, 0x0b), Bytes("Hi There"),
       "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {Bytes("Jefe"), Bytes("what do ya want for nothing?"),
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {std::vector<uint8_t>(20, 0xaa), std::vector<uint8_t>(50, 0xdd),
       "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
      {Hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::vector<uint8_t>(50, 0xcd),
       "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
  };
  for (const Case& c : cases) {
    // The data is split every 3 bytes: "Hi There" (8 bytes) is tried with prefixes of 0, 3 and 6.
    // Each prefix is built into the keyed states, and the rest is given as the message.
    for (size_t cut = 0; cut <= c.data.size(); cut += 3) {
      const std::vector<uint8_t> prefix(c.data.begin(), c.data.begin() + cut);
      const std::vector<uint8_t> rest(c.data.begin() + cut, c.data.end());
      KeyedHmac hmac(c.key, prefix);
      // The same object twice: each message starts from the keyed states.
      EXPECT_EQ(HexOf(HmacOf(hmac, {rest})), c.mac) << c.mac << " " << cut;
      // Empty parts before and after the rest must leave the digest unchanged.
      EXPECT_EQ(HexOf(HmacOf(hmac, {{}, rest, {}})), c.mac) << c.mac << " " << cut;
    }
  }
  // A key longer than one 64-byte block is refused, so only RFC 4231 cases 1 to 4 apply.
  EXPECT_THROW(KeyedHmac(std::vector<uint8_t>(65, 1)), std::invalid_argument);
}

TEST(HmacSha256Vectors, KeyedStatesGiveOpenSslsHmac) {
  // Keys of 0 to 64 bytes, prefixes and messages of lengths about the
  // block's edges, against OpenSSL's HMAC (EVP_MAC) over prefix || message.
  std::mt19937 random(11);
  const auto random_bytes = [&](size_t n) {
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
  };
  // The sizes sit at and around the 64-byte block edges, for the key, for the prefix built into
  // the states and for the message after it.
  for (const size_t key_size : {0, 1, 32, 63, 64}) {
    for (const size_t prefix_size : {0, 16, 55, 64, 120}) {
      const std::vector<uint8_t> key = random_bytes(key_size);
      const std::vector<uint8_t> prefix = random_bytes(prefix_size);
      KeyedHmac hmac(key, prefix);
      for (const size_t size : {0, 1, 8, 72, 80, 119, 200}) {
        const std::vector<uint8_t> message = random_bytes(size);
        std::vector<uint8_t> whole = prefix;
        whole.insert(whole.end(), message.begin(), message.end());
        std::vector<uint8_t> expected(32);
        size_t length = 0;
        const uint8_t none = 0;  // OpenSSL takes an empty key only at an address
        ASSERT_NE(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr,
                            key.empty() ? &none : key.data(), key.size(), whole.data(),
                            whole.size(), expected.data(), expected.size(), &length),
                  nullptr);
        // The message is fed in two parts split at a third: 200 bytes become 66 and 134, 1 byte
        // becomes 0 and 1.
        const std::vector<uint8_t> head(message.begin(), message.begin() + size / 3);
        const std::vector<uint8_t> tail(message.begin() + size / 3, message.end());
        EXPECT_EQ(HmacOf(hmac, {head, tail}), expected)
            << key_size << " " << prefix_size << " " << size;
      }
    }
  }
}

TEST(Sha256Vectors, Fips180Examples) {
  const auto hex = [&](const std::string& text) {
    const auto digest = Sha256Of(text.data(), text.size());
    return HexOf({digest.begin(), digest.end()});
  };
  EXPECT_EQ(hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The empty input checks the digest of zero bytes.
  EXPECT_EQ(hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
}  // namespace vaultara::platform
