/*
 * Walks a variable's bytes as a chain of signature lists and decides whether they are well formed.
 * ValidateSignatureLists copies out one header at a time through ReadSignatureListHeader, checks
 * its type against a fixed GUID table and uses the list's own size to step to the next. No state
 * is kept between calls.
 */
#include "boot/events/SignatureLists.h"

#include <cstring>


namespace vexo {
namespace {

constexpr EFI_GUID kKnownSignatureTypes[] = {
    {0x3bd2a492, 0x96c0, 0x4079, {0xb4, 0x20, 0xfc, 0xf9, 0x8e, 0xf1, 0x03, 0xed}},
    {0x7076876e, 0x80c2, 0x4ee6, {0xaa, 0xd2, 0x28, 0xb3, 0x49, 0xa6, 0x86, 0x5b}},
    {0x446dbf63, 0x2502, 0x4cda, {0xbc, 0xfa, 0x24, 0x65, 0xd2, 0xb0, 0xfe, 0x9d}},
    EFI_CERT_SHA256_GUID,
    EFI_CERT_X509_GUID,
    EFI_CERT_RSA2048_GUID,
    {0xe2b36190, 0x879b, 0x4a3d, {0xad, 0x8d, 0xf2, 0xe7, 0xbb, 0xa3, 0x27, 0x84}},
    {0x67f8444f, 0x8743, 0x48f1, {0xa3, 0x28, 0x1e, 0xaa, 0xb8, 0x73, 0x60, 0x80}},
    {0x452e8ced, 0xdfff, 0x4b8c, {0xae, 0x01, 0x51, 0x18, 0x86, 0x2e, 0x68, 0x2c}},
};

}  // namespace

bool IsKnownSignatureType(const EFI_GUID &Type) {
  for (const EFI_GUID &known : kKnownSignatureTypes) {
    if (std::memcmp(&known, &Type, sizeof(EFI_GUID)) == 0) return true;
  }
  return false;
}

// Offset is compared with Size before the subtraction, so Size - Offset cannot wrap. Copying the
// header out means Data needs no alignment.
bool ReadSignatureListHeader(const UINT8 *Data, UINTN Size, UINTN Offset, SignatureListHeader *Header) {
  if (Data == nullptr || Offset > Size || Size - Offset < sizeof(SignatureListHeader)) return false;
  std::memcpy(Header, Data + Offset, sizeof(SignatureListHeader));
  return true;
}

EFI_STATUS ValidateSignatureLists(const UINT8 *Data, UINTN Size, UINTN *Count) {
  if (Count != nullptr) *Count = 0;
  if (Data == nullptr || Size > kMaxSignatureData) return EFI_SECURITY_VIOLATION;
  EFI_STATUS result = EFI_SECURITY_VIOLATION;
  UINTN signatures = 0;
  SignatureListHeader list{};
  for (UINTN offset = 0; offset < Size; offset += list.SignatureListSize) {
    // A list that does not fit what remains ends the walk; the result so far stands.
    if (!ReadSignatureListHeader(Data, Size, offset, &list) || list.SignatureListSize > Size - offset) break;
    // The minimum of 45 exceeds the 28-byte header, so the subtraction below cannot wrap and the
    // offset moves forward on every pass.
    if (!IsKnownSignatureType(list.SignatureType) || list.SignatureListSize < kMinSignatureListSize ||
        list.SignatureListSize > kMaxSignatureData || list.SignatureHeaderSize != 0 || list.SignatureSize == 0) {
      return EFI_SECURITY_VIOLATION;
    }
    // A 76-byte list with 48-byte signatures counts (76 - 28) / 48 = 1; a remainder is dropped.
    signatures += (list.SignatureListSize - sizeof(SignatureListHeader)) / list.SignatureSize;
    result = EFI_SUCCESS;
  }
  if (Count != nullptr) *Count = signatures;
  return result;
}

}  // namespace vexo
