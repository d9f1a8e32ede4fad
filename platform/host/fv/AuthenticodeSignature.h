// The signatures of a signed PE32+ image: its certificate table (WIN_CERTIFICATE entries) and
// the Authenticode PKCS#7 SignedData each PKCS entry holds, parsed with OpenSSL libcrypto.
#pragma once

#include "platform/host/fv/AuthenticodeHash.h"

#include <memory>

typedef struct pkcs7_st PKCS7;

namespace vexo::host {

// The DER SignedData of every PKCS#7 entry of the certificate table (WIN_CERT_TYPE_PKCS_SIGNED_DATA,
// or WIN_CERT_TYPE_EFI_GUID of type EFI_CERT_TYPE_PKCS7_GUID); entries of other types are
// skipped. EFI_SECURITY_VIOLATION with the reason when an entry runs past the table or is
// shorter than its header.
EFI_STATUS ReadCertificateTable(std::span<const UINT8> image, const PeImageLayout &layout,
                                std::vector<std::span<const UINT8>> *signatures, std::string *reason);

struct Pkcs7Free {
  void operator()(PKCS7 *p7) const;
};

struct AuthenticodeSignature {
  std::unique_ptr<PKCS7, Pkcs7Free> pkcs7;
  // The SpcIndirectDataContent's value without its outer tag and length: what the signer's
  // message digest covers. Points into pkcs7.
  std::span<const UINT8> content;
  Sha256Digest imageDigest{};  // the image hash the signer signed
};

// EFI_SUCCESS when Der is a SignedData over an SpcIndirectDataContent with a SHA-256 digest;
// else EFI_SECURITY_VIOLATION with the reason.
EFI_STATUS ParseAuthenticodeSignature(std::span<const UINT8> der, AuthenticodeSignature *signature,
                                      std::string *reason);

// True when the signature over the content is sound and a signer's certificate chains, with
// the image's own certificates as intermediates, to one of Anchors (DER X.509). As UEFI has
// it, an anchor need not be self-signed, times are not checked and any key usage will do.
bool IsSignedBy(const AuthenticodeSignature &signature, const std::vector<std::span<const UINT8>> &anchors);

}  // namespace vexo::host
