// The password primitives over OpenSSL libcrypto (the host build).
#include "boot/security/PasswordCrypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>

namespace vexo {

BOOLEAN DerivePbkdf2Sha256(const UINT8 *Input, UINTN InputSize, const UINT8 *Salt, UINTN SaltSize,
                           UINT32 Iterations, UINT8 *Out, UINTN OutSize) {
  // OpenSSL takes these sizes as int, so a larger value would be cut or turn negative in the casts
  // below.
  if (InputSize > INT_MAX || SaltSize > INT_MAX || OutSize > INT_MAX || Iterations > INT_MAX) return FALSE;
  return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char *>(Input), static_cast<int>(InputSize), Salt,
                           static_cast<int>(SaltSize), static_cast<int>(Iterations), EVP_sha256(),
                           static_cast<int>(OutSize), Out) == 1;
}

BOOLEAN FillRandomBytes(UINT8 *Buffer, UINTN Size) {
  // RAND_bytes reports success as 1 and failure as 0 or -1, so the result is compared with 1; a
  // plain truth test would accept -1.
  return Size <= INT_MAX && RAND_bytes(Buffer, static_cast<int>(Size)) == 1;
}

BOOLEAN ConstantTimeEqual(const VOID *A, const VOID *B, UINTN Size) { return CRYPTO_memcmp(A, B, Size) == 0; }

}  // namespace vexo
