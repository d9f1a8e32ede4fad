// MD5 (RFC 1321) for CHAP's response value. The host build calls OpenSSL libcrypto; the firmware
// build has its own implementation.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kMd5DigestSize = 16;

// MD5 of Length bytes of Data into Digest (16 bytes): FALSE when no digest could be made.
BOOLEAN Md5Digest(const VOID *Data, UINT8 *Digest, UINTN Length);

}  // namespace vexo
