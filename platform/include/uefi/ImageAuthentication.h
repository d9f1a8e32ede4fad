// Image authentication (UEFI 2.x, sections 32.2 "WIN_CERTIFICATE" and 32.4 "Signature
// Database"): the certificate-table entries of a signed PE/COFF image and the GUIDs of the
// "db"/"dbx" databases and their signature types.
#pragma once

#include "Guid.h"

// Index of the certificate table in the optional header's data directory. Its
// VirtualAddress is a file offset, not an RVA.
inline constexpr UINT32 EFI_IMAGE_DIRECTORY_ENTRY_SECURITY = 4;

inline constexpr UINT16 WIN_CERT_REVISION_2_0 = 0x0200;
inline constexpr UINT16 WIN_CERT_TYPE_PKCS_SIGNED_DATA = 0x0002;
inline constexpr UINT16 WIN_CERT_TYPE_EFI_GUID = 0x0EF1;

inline constexpr EFI_GUID EFI_IMAGE_SECURITY_DATABASE_GUID = {
    0xd719b2cb, 0x3d3a, 0x4596, {0xa3, 0xbc, 0xda, 0xd0, 0x0e, 0x67, 0x65, 0x6f}};
inline constexpr EFI_GUID EFI_CERT_SHA256_GUID = {
    0xc1c41626, 0x504c, 0x4092, {0xac, 0xa9, 0x41, 0xf9, 0x36, 0x93, 0x43, 0x28}};
inline constexpr EFI_GUID EFI_CERT_X509_GUID = {
    0xa5c059a1, 0x94e4, 0x4aa7, {0x87, 0xb5, 0xab, 0x15, 0x5c, 0x2b, 0xf0, 0x72}};
inline constexpr EFI_GUID EFI_CERT_TYPE_PKCS7_GUID = {
    0x4aafd29d, 0x68df, 0x49ee, {0x8a, 0xa9, 0x34, 0x7d, 0x37, 0x56, 0x65, 0xa7}};

#pragma pack(push, 1)
// One list of a signature database: this header, SignatureHeaderSize bytes, then signatures of
// SignatureSize bytes each (an owner GUID, then the data).
struct EFI_SIGNATURE_LIST {
  EFI_GUID SignatureType;
  UINT32 SignatureListSize;
  UINT32 SignatureHeaderSize;
  UINT32 SignatureSize;
};
static_assert(sizeof(EFI_SIGNATURE_LIST) == 28);

struct WIN_CERTIFICATE {
  UINT32 dwLength;  // of the whole entry, this header included
  UINT16 wRevision;
  UINT16 wCertificateType;
};
static_assert(sizeof(WIN_CERTIFICATE) == 8);

// WIN_CERT_TYPE_EFI_GUID: the header, then the type of CertData (EFI_CERT_TYPE_PKCS7_GUID
// for a DER PKCS#7 SignedData).
struct WIN_CERTIFICATE_UEFI_GUID {
  WIN_CERTIFICATE Hdr;
  EFI_GUID CertType;
};
static_assert(sizeof(WIN_CERTIFICATE_UEFI_GUID) == 24);
#pragma pack(pop)
