// The demo board's Secure Boot key databases: a self-signed test certificate per database,
// made with a fresh key whose private half is dropped at once, packed as signature lists.
#pragma once

#include <uefi/Uefi.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace vexo::board {

// Owner of every signature the board enrolls.
inline constexpr EFI_GUID kSecureBootOwnerGuid = {
    0x2c4e7a19, 0x8b53, 0x4d06, {0x9e, 0x71, 0x35, 0xc8, 0x0a, 0x6f, 0xd2, 0x4b}};
inline constexpr EFI_GUID kImageSecurityDatabaseGuid = {
    0xd719b2cb, 0x3d3a, 0x4596, {0xa3, 0xbc, 0xda, 0xd0, 0x0e, 0x67, 0x65, 0x6f}};
inline constexpr EFI_GUID kCertX509Guid = {
    0xa5c059a1, 0x94e4, 0x4aa7, {0x87, 0xb5, 0xab, 0x15, 0x5c, 0x2b, 0xf0, 0x72}};
inline constexpr EFI_GUID kCertSha256Guid = {
    0xc1c41626, 0x504c, 0x4092, {0xac, 0xa9, 0x41, 0xf9, 0x36, 0x93, 0x43, 0x28}};

inline constexpr UINTN kSha256Bytes = 32;

// A DER self-signed X.509 certificate (ECDSA P-256, SHA-256) for CommonName, valid ten
// years; empty when OpenSSL fails.
std::vector<UINT8> MakeTestCertificate(const std::string &commonName);

// One signature list of type X.509 holding Certificate.
std::vector<UINT8> X509SignatureList(std::span<const UINT8> certificate);
// One signature list of type SHA-256 holding each 32-byte digest.
std::vector<UINT8> Sha256SignatureList(std::span<const std::array<UINT8, kSha256Bytes>> digests);
std::array<UINT8, kSha256Bytes> Sha256Of(std::span<const UINT8> bytes);

struct SecureBootKeySet {
  std::vector<UINT8> pk, kek, db, dbx;
};

// PK, KEK and db each hold one new certificate; dbx holds a revoked certificate and, as a
// SHA-256 list, the digest of that certificate. Empty members when OpenSSL fails.
SecureBootKeySet MakeSecureBootKeySet();

}  // namespace vexo::board
