/*
 * Creates, reads and exports signing keys, moving between OpenSSL objects and the DER bytes that
 * SigningKey holds. No OpenSSL object leaves these functions: each parses what it needs, works on
 * it through owning pointers and encodes the result again. Both ways of making a SigningKey end in
 * the same PKCS#8 and X.509 encoding, so users of the struct need not care whether the key was
 * generated or read.
 */
#include "fwbuild/image/SigningKeys.h"

#include "platform/host/fv/OpenSslPointers.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include <memory>

namespace vexo::fwbuild {
namespace {

// 3,650 days, or 315,360,000 seconds. Leap days are not counted, so the end falls two or three
// days short of the tenth anniversary.
constexpr long kValiditySeconds = 10L * 365 * 24 * 3600;

using KeyPtr = host::OpenSslPtr<EVP_PKEY, EVP_PKEY_free>;
using CertPtr = host::OpenSslPtr<X509, X509_free>;
using BioPtr = host::OpenSslPtr<BIO, BIO_free_all>;
using Pkcs8Ptr = host::OpenSslPtr<PKCS8_PRIV_KEY_INFO, PKCS8_PRIV_KEY_INFO_free>;

// Wraps OpenSSL's two-step i2d convention: a null output asks for the length, then the second call
// fills the buffer and advances at. Differing lengths count as failure.
template <class T, int (*Encode)(const T *, unsigned char **)>
std::optional<Bytes> Der(T *object) {
  const int length = Encode(object, nullptr);
  if (length <= 0) return std::nullopt;
  Bytes der((size_t)length);
  unsigned char *at = der.data();
  if (Encode(object, &at) != length) return std::nullopt;
  return der;
}

// Null when the bytes do not parse; callers test the pointer.
CertPtr ParseCertificate(ByteSpan der) {
  const unsigned char *p = der.data();
  return CertPtr(d2i_X509(nullptr, &p, (long)der.size()));
}

// Detects the key type from the DER itself, so RSA and EC keys share this path.
KeyPtr ParsePrivateKey(ByteSpan der) {
  const unsigned char *p = der.data();
  return KeyPtr(d2i_AutoPrivateKey(nullptr, &p, (long)der.size()));
}

std::optional<Bytes> Pkcs8Der(EVP_PKEY *key) {
  Pkcs8Ptr p8(EVP_PKEY2PKCS8(key));
  return p8 ? Der<PKCS8_PRIV_KEY_INFO, i2d_PKCS8_PRIV_KEY_INFO>(p8.get()) : std::nullopt;
}

// Copies the text out, because the pointer refers to memory that the BIO owns and frees.
std::string BioText(BIO *bio) {
  char *data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  return size > 0 ? std::string(data, (size_t)size) : std::string();
}

// A random positive 64-bit serial, so two certificates of one name never share one.
bool SetRandomSerial(X509 *cert) {
  UINT8 bytes[8];
  if (RAND_bytes(bytes, sizeof(bytes)) != 1) return false;
  // Clearing the top bit leaves 63 random bits and lets the DER integer fit in eight bytes without
  // a leading zero.
  bytes[0] &= 0x7F;
  host::OpenSslPtr<BIGNUM, BN_free> serial(BN_bin2bn(bytes, sizeof(bytes), nullptr));
  // Writes into the certificate's own serial number object, so there is nothing to hand over or
  // free.
  return serial && BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) != nullptr;
}

}  // namespace

std::optional<SigningKey> GenerateSigningKey(std::string_view commonName, SigningKeyType type) {
  KeyPtr key(type == SigningKeyType::Rsa2048 ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256"));
  CertPtr cert(X509_new());
  if (!key || !cert) return std::nullopt;
  // The view may lack a terminator, and the length of -1 passed below makes OpenSSL look for one.
  const std::string cn(commonName);
  // This pointer belongs to the certificate, so adding entries edits the subject in place.
  X509_NAME *name = X509_get_subject_name(cert.get());
  // The chain stops at the first failure and its order counts: the issuer is copied from the
  // finished subject, and signing comes last because it covers the other fields. Version 2 means
  // X.509 v3, and X509_sign returns the signature's size, hence the test for more than zero.
  const bool ok =
      X509_set_version(cert.get(), 2) == 1 && SetRandomSerial(cert.get()) &&
      X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0) != nullptr &&
      X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds) != nullptr &&
      X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, (const unsigned char *)"Vexo demo board", -1, -1, 0) == 1 &&
      X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, (const unsigned char *)cn.c_str(), -1, -1, 0) == 1 &&
      X509_set_issuer_name(cert.get(), name) == 1 && X509_set_pubkey(cert.get(), key.get()) == 1 &&
      X509_sign(cert.get(), key.get(), EVP_sha256()) > 0;
  if (!ok) return std::nullopt;
  std::optional<Bytes> privateDer = Pkcs8Der(key.get());
  std::optional<Bytes> certDer = Der<X509, i2d_X509>(cert.get());
  if (!privateDer || !certDer) return std::nullopt;
  return SigningKey{std::move(*privateDer), std::move(*certDer)};
}

// Returns an empty string on failure, as CertificatePem does.
std::string PrivateKeyPem(const SigningKey &key) {
  KeyPtr pkey = ParsePrivateKey(key.privateKey);
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!pkey || !bio || PEM_write_bio_PrivateKey(bio.get(), pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
    return {};
  }
  return BioText(bio.get());
}

std::string CertificatePem(ByteSpan certificate) {
  CertPtr cert = ParseCertificate(certificate);
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!cert || !bio || PEM_write_bio_X509(bio.get(), cert.get()) != 1) return {};
  return BioText(bio.get());
}

std::optional<Bytes> ReadCertificate(ByteSpan text) {
  // The BIO takes its length as an int, hence the upper limit.
  if (text.empty() || text.size() > 0x7FFFFFFF) return std::nullopt;
  BioPtr bio(BIO_new_mem_buf(text.data(), (int)text.size()));
  CertPtr cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  // DER is tried only after PEM fails. That failed attempt leaves entries in the error queue even
  // if DER then succeeds, so the queue is cleared either way.
  if (!cert) cert = ParseCertificate(text);
  ERR_clear_error();
  if (!cert) return std::nullopt;
  // Encoding the parsed object drops any text around the PEM block and any certificates after the
  // first.
  return Der<X509, i2d_X509>(cert.get());
}

std::optional<SigningKey> ReadSigningKey(ByteSpan privateKeyPem, ByteSpan certificate) {
  if (privateKeyPem.empty() || privateKeyPem.size() > 0x7FFFFFFF) return std::nullopt;
  std::optional<Bytes> certDer = ReadCertificate(certificate);
  BioPtr bio(BIO_new_mem_buf(privateKeyPem.data(), (int)privateKeyPem.size()));
  KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  ERR_clear_error();
  if (!certDer || !key) return std::nullopt;
  CertPtr cert = ParseCertificate(*certDer);
  // A mismatched pair would still produce signatures, but none that verify against the
  // certificate, so it is refused here.
  if (!cert || X509_check_private_key(cert.get(), key.get()) != 1) return std::nullopt;
  // Re-encoding brings the traditional RSA and EC PEM forms to PKCS#8 as well.
  std::optional<Bytes> privateDer = Pkcs8Der(key.get());
  if (!privateDer) return std::nullopt;
  return SigningKey{std::move(*privateDer), std::move(*certDer)};
}

}  // namespace vexo::fwbuild
