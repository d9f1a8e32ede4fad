// The firmware build's own password primitives against OpenSSL's: a stored password field made
// by either build must verify in the other.
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/security/PasswordCrypto.h"
#include "firmware/driver/Sha256.h"
#include "firmware/runtime/FirmwareRuntime.h"
#include "update/net/Md5Digest.h"

namespace vexo::firmware {
// Runs equal inputs through the firmware's digests and key derivation and through OpenSSL, and
// compares the bytes. Lengths are chosen around the points where padding spills into another
// block, since that is where two implementations would differ first. The last test covers the
// constant-time compare and the random bytes, which have no OpenSSL counterpart here.
EFI_SYSTEM_TABLE *gRuntimeSystemTable = nullptr;  // no platform: the salt comes from RDRAND
}  // namespace vexo::firmware

namespace vexo::test {
namespace {

std::vector<UINT8> Bytes(const std::string &s) { return std::vector<UINT8>(s.begin(), s.end()); }

TEST(FirmwareCrypto, Sha256MatchesOpenSsl) {
  // Lengths around the 55/56/64-byte padding edges, and a multi-block message.
  for (UINTN length : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 119u, 1000u}) {
    std::vector<UINT8> message(length);
    for (UINTN i = 0; i < length; ++i) message[i] = (UINT8)(i * 7 + 3);
    UINT8 ours[32], theirs[32];
    firmware::Sha256 hash;
    // Two updates exercise the buffering between calls. For 119 bytes the first leaves 59 bytes
    // pending and the second, with 60, crosses the 64-byte block; for length 1 the first update is
    // empty.
    hash.Update(message.data(), message.size() / 2);
    hash.Update(message.data() + message.size() / 2, message.size() - message.size() / 2);
    hash.Final(ours);
    SHA256(message.data(), message.size(), theirs);
    EXPECT_EQ(std::vector<UINT8>(ours, ours + 32), std::vector<UINT8>(theirs, theirs + 32)) << length;
  }
}

TEST(FirmwareCrypto, Md5MatchesOpenSsl) {
  // Padding takes at least 9 bytes, so 119 just fits two blocks (128) and 120 needs a third.
  for (UINTN length : {0u, 1u, 18u, 55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u}) {
    std::vector<UINT8> message(length);
    for (UINTN i = 0; i < length; ++i) message[i] = (UINT8)(i * 11 + 5);
    UINT8 ours[16], theirs[16];
    unsigned int size = 0;
    // The digest buffer is the second argument, ahead of the length.
    ASSERT_TRUE(Md5Digest(message.data(), ours, message.size()));
    EVP_Digest(message.data(), message.size(), theirs, &size, EVP_md5(), nullptr);
    EXPECT_EQ(std::vector<UINT8>(ours, ours + 16), std::vector<UINT8>(theirs, theirs + 16)) << length;
  }
}

TEST(FirmwareCrypto, Pbkdf2MatchesOpenSsl) {
  struct Case {
    std::string password, salt;
    UINT32 iterations;
    UINTN out;
  } cases[] = {
      {"P\0A\0S\0S\0", "0123456789abcdef", 10000, 20},  // the stored field's shape
      {"", "salt", 1, 32},
      {std::string(100, 'k'), "s", 3, 40},  // key longer than a block; two output blocks
  };
  // The second row asks for exactly one 32-byte hash output. The third needs 40 bytes, so 8 of the
  // second block are used and the rest dropped; its 100-byte key exceeds the 64-byte block, so
  // HMAC hashes it first.
  for (const Case &c : cases) {
    const auto password = Bytes(c.password), salt = Bytes(c.salt);
    std::vector<UINT8> ours(c.out), theirs(c.out);
    ASSERT_TRUE(DerivePbkdf2Sha256(password.data(), password.size(), salt.data(), salt.size(), c.iterations,
                                   ours.data(), ours.size()));
    // OpenSSL returns 1 on success.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(password.data()), (int)password.size(), salt.data(),
                                (int)salt.size(), (int)c.iterations, EVP_sha256(), (int)theirs.size(),
                                theirs.data()),
              1);
    EXPECT_EQ(ours, theirs) << c.iterations;
  }
}

TEST(FirmwareCrypto, CompareAndRandom) {
  const UINT8 a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5};
  EXPECT_TRUE(ConstantTimeEqual(a, a, 4));
  // Only the last byte differs, so a compare that stopped short would wrongly succeed.
  EXPECT_FALSE(ConstantTimeEqual(a, b, 4));
  UINT8 first[16] = {}, second[16] = {};
  // The compare checks above have already run by the time the test is skipped.
  if (!FillRandomBytes(first, sizeof(first))) GTEST_SKIP() << "this processor has no RDRAND";
  ASSERT_TRUE(FillRandomBytes(second, sizeof(second)));
  // Both buffers start as zeros, so a fill that reports success without writing would make them
  // equal. Two real 16-byte values match with a chance of 1 in 2^128.
  EXPECT_FALSE(ConstantTimeEqual(first, second, sizeof(first)));
}

}  // namespace
}  // namespace vexo::test
