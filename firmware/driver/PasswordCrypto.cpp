// The password primitives of the firmware build: PBKDF2 over our HMAC-SHA256, salt bytes from
// the platform's RNG protocol (the processor's RDRAND when the platform has none), and a compare
// whose time does not depend on the data.
#include "boot/security/PasswordCrypto.h"

#include <uefi/Rng.h>

#include "firmware/runtime/FirmwareRuntime.h"
#include "firmware/driver/Sha256.h"

namespace vexo {
namespace {

// Derives password hashes, fills buffers with random bytes and compares secrets, each in a
// separate call with no shared state. FillRandomBytes tries the platform's protocol first and
// falls back to RdrandBytes, which returns FALSE if the processor lacks the instruction or gives
// no value in ten tries. A FALSE result may leave the buffer partly filled, so callers must check
// it before using the bytes.
BOOLEAN RdrandBytes(UINT8 *Buffer, UINTN Size) {
  UINT32 ecx = 0;
  __asm__ volatile("cpuid" : "=c"(ecx) : "a"(1), "c"(0) : "ebx", "edx");
  if ((ecx & (1u << 30)) == 0) return FALSE;
  while (Size > 0) {
    UINT64 value = 0;
    unsigned char ok = 0;
    for (int tries = 0; tries < 10 && !ok; ++tries) {
      __asm__ volatile("rdrand %0; setc %1" : "=r"(value), "=qm"(ok));
    }
    if (!ok) return FALSE;
    for (int i = 0; i < 8 && Size > 0; ++i, --Size) *Buffer++ = (UINT8)(value >> (8 * i));
  }
  return TRUE;
}

}  // namespace

// Builds the output in 32-byte blocks, each the XOR of a chain of Iterations HMACs keyed with the
// password. An OutSize of 40 takes all of block 1 and 8 bytes of block 2.
BOOLEAN DerivePbkdf2Sha256(const UINT8 *Input, UINTN InputSize, const UINT8 *Salt, UINTN SaltSize,
                           UINT32 Iterations, UINT8 *Out, UINTN OutSize) {
  if (Iterations == 0 || OutSize == 0) return FALSE;
  using firmware::kSha256Bytes;
  for (UINT32 blockIndex = 1; OutSize > 0; ++blockIndex) {
    // Block numbers start at 1 and follow the salt high byte first, so block 1 appends 00 00 00
    // 01.
    const UINT8 counter[4] = {(UINT8)(blockIndex >> 24), (UINT8)(blockIndex >> 16), (UINT8)(blockIndex >> 8),
                              (UINT8)blockIndex};
    UINT8 u[kSha256Bytes], t[kSha256Bytes];
    firmware::HmacSha256(Input, InputSize, Salt, SaltSize, counter, sizeof(counter), u);
    for (UINTN i = 0; i < kSha256Bytes; ++i) t[i] = u[i];
    for (UINT32 round = 1; round < Iterations; ++round) {
      // u is both message and result. This works because HmacSha256 has finished reading its parts
      // before it writes Mac.
      firmware::HmacSha256(Input, InputSize, u, kSha256Bytes, nullptr, 0, u);
      for (UINTN i = 0; i < kSha256Bytes; ++i) t[i] ^= u[i];
    }
    const UINTN take = OutSize < kSha256Bytes ? OutSize : kSha256Bytes;
    for (UINTN i = 0; i < take; ++i) Out[i] = t[i];
    Out += take;
    OutSize -= take;
    volatile UINT8 *wipe = t;
    for (UINTN i = 0; i < kSha256Bytes; ++i) wipe[i] = 0;
    wipe = u;
    for (UINTN i = 0; i < kSha256Bytes; ++i) wipe[i] = 0;
  }
  return TRUE;
}

BOOLEAN FillRandomBytes(UINT8 *Buffer, UINTN Size) {
  EFI_SYSTEM_TABLE *st = firmware::gRuntimeSystemTable;
  VOID *iface = nullptr;
  if (st != nullptr &&
      !EFI_ERROR(st->BootServices->LocateProtocol(const_cast<EFI_GUID *>(&EFI_RNG_PROTOCOL_GUID), nullptr, &iface)) &&
      iface != nullptr) {
    auto *rng = static_cast<EFI_RNG_PROTOCOL *>(iface);
    // A protocol that fails is treated like a missing one, and the processor then refills the
    // buffer from its start.
    if (!EFI_ERROR(rng->GetRNG(rng, nullptr, Size, Buffer))) return TRUE;
  }
  return RdrandBytes(Buffer, Size);
}

BOOLEAN ConstantTimeEqual(const VOID *A, const VOID *B, UINTN Size) {
  const auto *a = static_cast<const volatile UINT8 *>(A);
  const auto *b = static_cast<const volatile UINT8 *>(B);
  UINT8 diff = 0;
  // Differences are gathered with OR and the loop has no early exit, so the position of a mismatch
  // does not show in the time. A Size of 0 compares equal.
  for (UINTN i = 0; i < Size; ++i) diff |= (UINT8)(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace vexo
