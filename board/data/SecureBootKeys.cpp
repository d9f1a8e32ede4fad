/*
 * Creates fresh certificates, wraps them and their digests in signature lists, and assembles the
 * four key databases from these. Failures travel as empty vectors instead of errors, so callers
 * test for emptiness.
 */
#include "board/data/SecureBootKeys.h"

#include "fwbuild/image/SignatureListWriter.h"
#include "fwbuild/image/SigningKeys.h"

#include <openssl/evp.h>

#include <optional>

namespace vexo::board {
namespace {

std::vector<UINT8> Concat(std::vector<UINT8> a, const std::vector<UINT8> &b) {
  // Lists can be joined byte for byte because each signature list's header carries its own size,
  // which lets a reader step to the next one.
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

std::vector<UINT8> MakeTestCertificate(const std::string &commonName) {
  // The private half is dropped here: nothing the board enrolls can be signed for again.
  std::optional<fwbuild::SigningKey> key = fwbuild::GenerateSigningKey(commonName, fwbuild::SigningKeyType::EcP256);
  return key ? std::move(key->certificate) : std::vector<UINT8>{};
}

std::vector<UINT8> X509SignatureList(std::span<const UINT8> certificate) {
  // One certificate per list: all entries of a signature list share one size, and certificates
  // vary in length. Digests are all 32 bytes, so Sha256SignatureList can put many in one list.
  const fwbuild::ByteSpan signatures[] = {certificate};
  return fwbuild::BuildSignatureList(kCertX509Guid, kSecureBootOwnerGuid, signatures).value_or(std::vector<UINT8>{});
}

std::vector<UINT8> Sha256SignatureList(std::span<const std::array<UINT8, kSha256Bytes>> digests) {
  // These are views of the caller's digests, not copies.
  std::vector<fwbuild::ByteSpan> signatures(digests.begin(), digests.end());
  return fwbuild::BuildSignatureList(kCertSha256Guid, kSecureBootOwnerGuid, signatures).value_or(std::vector<UINT8>{});
}

std::array<UINT8, kSha256Bytes> Sha256Of(std::span<const UINT8> bytes) {
  std::array<UINT8, kSha256Bytes> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  return digest;
}

SecureBootKeySet MakeSecureBootKeySet(std::span<const UINT8> dbCertificate) {
  const std::vector<UINT8> pk = MakeTestCertificate("Vexo Demo Platform Key");
  const std::vector<UINT8> kek = MakeTestCertificate("Vexo Demo Key Exchange Key");
  // A certificate passed in is copied as it is and no key is made for db.
  const std::vector<UINT8> db = dbCertificate.empty() ? MakeTestCertificate("Vexo Demo Signature Database")
                                                      : std::vector<UINT8>(dbCertificate.begin(), dbCertificate.end());
  const std::vector<UINT8> revoked = MakeTestCertificate("Vexo Demo Revoked Signer");
  // Checked before any packing, so one failed certificate empties all four members and no
  // half-filled key set results.
  if (pk.empty() || kek.empty() || db.empty() || revoked.empty()) return {};
  // The digest covers the whole DER encoding of the certificate, signature included.
  const std::array<UINT8, kSha256Bytes> revokedDigest[] = {Sha256Of(revoked)};
  return {X509SignatureList(pk), X509SignatureList(kek), X509SignatureList(db),
          Concat(X509SignatureList(revoked), Sha256SignatureList(revokedDigest))};
}

}  // namespace vexo::board
