// The primitives of the stored password form: PBKDF2-HMAC-SHA256, random salt bytes and a
// constant-time compare. The host build takes them from OpenSSL libcrypto; the firmware build
// has its own (firmware/runtime), checked against OpenSSL by the tests.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo {

// PBKDF2 with HMAC-SHA256; FALSE when the derivation could not run.
BOOLEAN DerivePbkdf2Sha256(const UINT8 *Input, UINTN InputSize, const UINT8 *Salt, UINTN SaltSize,
                           UINT32 Iterations, UINT8 *Out, UINTN OutSize);

// Fills Buffer from the platform's random source; FALSE when none gave bytes.
BOOLEAN FillRandomBytes(UINT8 *Buffer, UINTN Size);

// TRUE when the two runs are equal; the time taken does not depend on where they differ.
BOOLEAN ConstantTimeEqual(const VOID *A, const VOID *B, UINTN Size);

}  // namespace vexo
