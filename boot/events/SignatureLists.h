// Signature lists of the Secure Boot key databases (UEFI layout): the bounded check of a
// variable's lists and the walk the key-state routine shares.
#pragma once

#include <uefi/Uefi.h>

#include <cstddef>

namespace vexo {

#pragma pack(push, 1)
struct SignatureListHeader {
  EFI_GUID SignatureType;
  UINT32 SignatureListSize;
  UINT32 SignatureHeaderSize;
  UINT32 SignatureSize;
};
#pragma pack(pop)
static_assert(sizeof(SignatureListHeader) == 28);
static_assert(offsetof(SignatureListHeader, SignatureListSize) == 16);

inline constexpr UINTN kMaxSignatureData = 0x20000;
inline constexpr UINT32 kMinSignatureListSize = 45;
inline constexpr UINTN kSignatureOwnerSize = sizeof(EFI_GUID);

inline constexpr EFI_GUID EFI_CERT_RSA2048_GUID = {
    0x3c5766e8, 0x269c, 0x4e34, {0xaa, 0x14, 0xed, 0x77, 0x6e, 0x85, 0xb3, 0xb6}};
inline constexpr EFI_GUID EFI_CERT_X509_GUID = {
    0xa5c059a1, 0x94e4, 0x4aa7, {0x87, 0xb5, 0xab, 0x15, 0x5c, 0x2b, 0xf0, 0x72}};
inline constexpr EFI_GUID EFI_CERT_SHA256_GUID = {
    0xc1c41626, 0x504c, 0x4092, {0xac, 0xa9, 0x41, 0xf9, 0x36, 0x93, 0x43, 0x28}};

bool IsKnownSignatureType(const EFI_GUID &Type);

// Every complete list must have a known type, a size of 45 to 0x20000, no signature header
// and a signature size other than 0. EFI_SUCCESS once a list was complete, else
// EFI_SECURITY_VIOLATION; Count receives the number of signatures.
EFI_STATUS ValidateSignatureLists(const UINT8 *Data, UINTN Size, UINTN *Count);

// The header of the list at Offset when a whole header lies inside Size, else false.
bool ReadSignatureListHeader(const UINT8 *Data, UINTN Size, UINTN Offset, SignatureListHeader *Header);

}  // namespace vexo
