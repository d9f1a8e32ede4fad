#include "board/data/SecureBootKeys.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>

namespace vexo::board {
namespace {

#pragma pack(push, 1)
struct SignatureListHead {
  EFI_GUID SignatureType;
  UINT32 SignatureListSize;
  UINT32 SignatureHeaderSize;
  UINT32 SignatureSize;
};
#pragma pack(pop)
static_assert(sizeof(SignatureListHead) == 28);

constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;

template <class T, void (*Free)(T *)>
struct Deleter {
  void operator()(T *p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

void Append(std::vector<UINT8> &out, const void *data, size_t size) {
  const auto *bytes = static_cast<const UINT8 *>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// A list of Count signatures of Size data bytes each; Fill writes the data of signature i.
template <class FillFn>
std::vector<UINT8> SignatureList(const EFI_GUID &type, size_t count, size_t size, FillFn fill) {
  const UINT32 signatureSize = (UINT32)(sizeof(EFI_GUID) + size);
  const SignatureListHead head = {type, (UINT32)(sizeof(SignatureListHead) + count * signatureSize), 0, signatureSize};
  std::vector<UINT8> out;
  Append(out, &head, sizeof(head));
  for (size_t i = 0; i < count; ++i) {
    Append(out, &kSecureBootOwnerGuid, sizeof(EFI_GUID));
    fill(out, i);
  }
  return out;
}

std::vector<UINT8> Concat(std::vector<UINT8> a, const std::vector<UINT8> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

std::vector<UINT8> MakeTestCertificate(const std::string &commonName) {
  KeyPtr key(EVP_EC_gen("P-256"));
  CertPtr cert(X509_new());
  if (!key || !cert) return {};
  X509_NAME *name = X509_get_subject_name(cert.get());
  bool ok = X509_set_version(cert.get(), 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1) == 1 &&
            X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) != nullptr &&
            X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds) != nullptr &&
            X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, (const unsigned char *)"Vexo demo board", -1, -1, 0) ==
                1 &&
            X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char *)commonName.c_str(), -1, -1,
                                       0) == 1 &&
            X509_set_issuer_name(cert.get(), name) == 1 && X509_set_pubkey(cert.get(), key.get()) == 1 &&
            X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
  if (!ok) return {};
  const int length = i2d_X509(cert.get(), nullptr);
  if (length <= 0) return {};
  std::vector<UINT8> der((size_t)length);
  unsigned char *at = der.data();
  if (i2d_X509(cert.get(), &at) != length) return {};
  return der;
}

std::vector<UINT8> X509SignatureList(std::span<const UINT8> certificate) {
  return SignatureList(kCertX509Guid, 1, certificate.size(),
                       [&](std::vector<UINT8> &out, size_t) { Append(out, certificate.data(), certificate.size()); });
}

std::vector<UINT8> Sha256SignatureList(std::span<const std::array<UINT8, kSha256Bytes>> digests) {
  return SignatureList(kCertSha256Guid, digests.size(), kSha256Bytes,
                       [&](std::vector<UINT8> &out, size_t i) { Append(out, digests[i].data(), kSha256Bytes); });
}

std::array<UINT8, kSha256Bytes> Sha256Of(std::span<const UINT8> bytes) {
  std::array<UINT8, kSha256Bytes> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

SecureBootKeySet MakeSecureBootKeySet() {
  const std::vector<UINT8> pk = MakeTestCertificate("Vexo Demo Platform Key");
  const std::vector<UINT8> kek = MakeTestCertificate("Vexo Demo Key Exchange Key");
  const std::vector<UINT8> db = MakeTestCertificate("Vexo Demo Signature Database");
  const std::vector<UINT8> revoked = MakeTestCertificate("Vexo Demo Revoked Signer");
  if (pk.empty() || kek.empty() || db.empty() || revoked.empty()) return {};
  const std::array<UINT8, kSha256Bytes> revokedDigest[] = {Sha256Of(revoked)};
  return {X509SignatureList(pk), X509SignatureList(kek), X509SignatureList(db),
          Concat(X509SignatureList(revoked), Sha256SignatureList(revokedDigest))};
}

}  // namespace vexo::board
