// MD5 over OpenSSL libcrypto (the host build).
#include "update/net/Md5Digest.h"

#include <openssl/evp.h>

namespace vexo {

BOOLEAN Md5Digest(const VOID *Data, UINT8 *Digest, UINTN Length) {
  unsigned int size = 0;
  return EVP_Digest(Data, Length, Digest, &size, EVP_md5(), nullptr) == 1 && size == kMd5DigestSize;
}

}  // namespace vexo
