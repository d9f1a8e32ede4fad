// The demo board's Secure Boot key databases, packed as signature lists: db holds the build's
// db certificate (whose key signs the board's images); PK, KEK and the revoked signer of dbx
// are self-signed certificates of fresh keys whose private halves are dropped at once.
#pragma once

#include <uefi/ImageAuthentication.h>
#include <uefi/Uefi.h>

#include <array>
#include <span>
#include <string>
#include <vector>

namespace vexo::board {

// Owner of every signature the board enrolls.
inline constexpr EFI_GUID kSecureBootOwnerGuid = {
    0x2c4e7a19, 0x8b53, 0x4d06, {0x9e, 0x71, 0x35, 0xc8, 0x0a, 0x6f, 0xd2, 0x4b}};
inline constexpr EFI_GUID kImageSecurityDatabaseGuid = EFI_IMAGE_SECURITY_DATABASE_GUID;
inline constexpr EFI_GUID kCertX509Guid = EFI_CERT_X509_GUID;
inline constexpr EFI_GUID kCertSha256Guid = EFI_CERT_SHA256_GUID;

inline constexpr UINTN kSha256Bytes = 32;

// A DER self-signed X.509 certificate (ECDSA P-256, SHA-256) for CommonName, valid ten
// years, whose key is dropped; empty when OpenSSL fails.
std::vector<UINT8> MakeTestCertificate(const std::string &commonName);

// One signature list of type X.509 holding Certificate.
std::vector<UINT8> X509SignatureList(std::span<const UINT8> certificate);
// One signature list of type SHA-256 holding each 32-byte digest.
std::vector<UINT8> Sha256SignatureList(std::span<const std::array<UINT8, kSha256Bytes>> digests);
std::array<UINT8, kSha256Bytes> Sha256Of(std::span<const UINT8> bytes);

struct SecureBootKeySet {
  std::vector<UINT8> pk, kek, db, dbx;
};

// PK and KEK each hold one new certificate, db DbCertificate (a new one when empty); dbx
// holds a revoked certificate and, as a SHA-256 list, the digest of that certificate. Empty
// members when OpenSSL fails.
SecureBootKeySet MakeSecureBootKeySet(std::span<const UINT8> dbCertificate = {});

}  // namespace vexo::board
