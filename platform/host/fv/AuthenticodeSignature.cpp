/*
 * Takes the signatures out of a PE image's certificate table, decodes them, and checks who signed
 * them. ReadCertificateTable yields views into the image, ParseAuthenticodeSignature turns one
 * view into a decoded PKCS#7 object with the signed content and image digest, and IsSignedBy
 * checks that object against a set of anchor certificates. The image must outlive the views, while
 * a parsed signature owns its data. None of these functions compares imageDigest with the image's
 * own hash; the caller has to do that as well.
 */
#include "platform/host/fv/AuthenticodeSignature.h"

#include "lib/ByteReader.h"
#include "platform/host/fv/OpenSslPointers.h"

#include <uefi/ImageAuthentication.h>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <cstring>

namespace vexo::host {
namespace {

// Compared as dotted text, so the type need not be registered in OpenSSL's object table.
constexpr const char *kSpcIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
constexpr UINT32 kCertificateAlignment = 8;

using X509Ptr = OpenSslPtr<X509, X509_free>;
using StorePtr = OpenSslPtr<X509_STORE, X509_STORE_free>;
using StoreCtxPtr = OpenSslPtr<X509_STORE_CTX, X509_STORE_CTX_free>;
using BioPtr = OpenSslPtr<BIO, BIO_free_all>;
using AlgorPtr = OpenSslPtr<X509_ALGOR, X509_ALGOR_free>;
using OctetsPtr = OpenSslPtr<ASN1_OCTET_STRING, ASN1_OCTET_STRING_free>;

EFI_STATUS Refuse(std::string *reason, const char *why) {
  *reason = why;
  return EFI_SECURITY_VIOLATION;
}

// The value of the DER element at *At of tag Tag, inside [*At, End); *At moves past it.
bool ReadElement(const UINT8 **at, const UINT8 *end, int tag, std::span<const UINT8> *value) {
  // Works on a copy, so *at stays where it was when the element is refused.
  const unsigned char *p = *at;
  long length = 0;
  int gotTag = 0, gotClass = 0;
  const int flags = ASN1_get_object(&p, &length, &gotTag, &gotClass, end - *at);
  // 0x80: malformed or longer than the data; 0x21: indefinite length, never DER.
  if ((flags & 0x80) != 0 || flags == 0x21 || gotTag != tag || gotClass != V_ASN1_UNIVERSAL) return false;
  if (length < 0 || length > end - p) return false;
  *value = {p, (size_t)length};
  *at = p + length;
  return true;
}

}  // namespace

// Defined here so that the header can do with a forward declaration of PKCS7.
void Pkcs7Free::operator()(PKCS7 *p7) const { PKCS7_free(p7); }

EFI_STATUS ReadCertificateTable(std::span<const UINT8> image, const PeImageLayout &layout,
                                std::vector<std::span<const UINT8>> *signatures, std::string *reason) {
  signatures->clear();
  if ((UINT64)layout.certTableOffset + layout.certTableSize > image.size()) {
    return Refuse(reason, "the certificate table runs past the end of the file");
  }
  ByteReader table(image.data() + layout.certTableOffset, layout.certTableSize);
  // An unsigned image has a table of size 0, so the loop does not run and the result is success
  // with an empty list.
  while (table.Remaining() >= sizeof(WIN_CERTIFICATE)) {
    const UINTN start = table.Offset();
    WIN_CERTIFICATE head;
    table.Peek(&head);
    // A length below the 8-byte header would make the subtraction below wrap, and a length of 0
    // would keep the loop on the same entry.
    if (head.dwLength < sizeof(WIN_CERTIFICATE) || head.dwLength > table.Remaining()) {
      return Refuse(reason, "a certificate entry runs past the certificate table");
    }
    if (head.wRevision != WIN_CERT_REVISION_2_0) return Refuse(reason, "a certificate entry of an unknown revision");
    const UINT8 *entry = table.Current();
    if (head.wCertificateType == WIN_CERT_TYPE_PKCS_SIGNED_DATA) {
      signatures->emplace_back(entry + sizeof(WIN_CERTIFICATE), head.dwLength - sizeof(WIN_CERTIFICATE));
    } else if (head.wCertificateType == WIN_CERT_TYPE_EFI_GUID) {
      WIN_CERTIFICATE_UEFI_GUID guidHead;
      if (head.dwLength < sizeof(guidHead)) return Refuse(reason, "a GUID certificate entry is shorter than its header");
      std::memcpy(&guidHead, entry, sizeof(guidHead));
      if (guidHead.CertType == EFI_CERT_TYPE_PKCS7_GUID) {
        signatures->emplace_back(entry + sizeof(guidHead), head.dwLength - sizeof(guidHead));
      }
    }
    // Entries start on 8-byte boundaries; the padding of the last may be cut.
    const UINTN next = start + ((head.dwLength + kCertificateAlignment - 1) & ~(UINTN)(kCertificateAlignment - 1));
    // A 13-byte entry moves on by 16; if the table ends after those 13 bytes, the clamp stops at
    // its end and the loop finishes.
    if (!table.Seek(std::min<UINTN>(next, table.Size()))) break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS ParseAuthenticodeSignature(std::span<const UINT8> der, AuthenticodeSignature *signature,
                                      std::string *reason) {
  const unsigned char *p = der.data();
  // The size cap keeps the cast to long positive where long has 32 bits. Bytes after the
  // SignedData are not examined, so padding counted in the entry's length does no harm.
  signature->pkcs7.reset(der.size() > 0x7FFFFFFF ? nullptr : d2i_PKCS7(nullptr, &p, (long)der.size()));
  // Empties the thread's OpenSSL error queue, so a failure here does not surface in a later,
  // unrelated call.
  ERR_clear_error();
  PKCS7 *p7 = signature->pkcs7.get();
  if (p7 == nullptr || !PKCS7_type_is_signed(p7) || p7->d.sign == nullptr || p7->d.sign->contents == nullptr) {
    return Refuse(reason, "the signature is not a PKCS#7 SignedData");
  }
  PKCS7 *contents = p7->d.sign->contents;
  char oid[64] = {};
  if (contents->type == nullptr || OBJ_obj2txt(oid, sizeof(oid), contents->type, 1) <= 0 ||
      std::strcmp(oid, kSpcIndirectDataOid) != 0 || contents->d.other == nullptr ||
      contents->d.other->type != V_ASN1_SEQUENCE || contents->d.other->value.sequence == nullptr) {
    return Refuse(reason, "the signature does not sign an image (no SpcIndirectDataContent)");
  }
  const ASN1_STRING *sequence = contents->d.other->value.sequence;
  const UINT8 *at = ASN1_STRING_get0_data(sequence);
  const UINT8 *end = at + ASN1_STRING_length(sequence);
  std::span<const UINT8> indirect, attribute, digestInfo;
  // The stored sequence still has its tag and length, which this strips: 30 03 02 01 05 leaves 02
  // 01 05. The signer's digest covers only that inner part.
  if (!ReadElement(&at, end, V_ASN1_SEQUENCE, &indirect)) return Refuse(reason, "a malformed SpcIndirectDataContent");
  signature->content = indirect;
  at = indirect.data();
  end = at + indirect.size();
  // The first element is only stepped over; the second holds the hash algorithm and the image
  // digest.
  if (!ReadElement(&at, end, V_ASN1_SEQUENCE, &attribute) || !ReadElement(&at, end, V_ASN1_SEQUENCE, &digestInfo)) {
    return Refuse(reason, "a malformed SpcIndirectDataContent");
  }
  const unsigned char *d = digestInfo.data();
  const unsigned char *dEnd = d + digestInfo.size();
  // Decoding the algorithm moves d past it, so the octet string is read from the bytes that
  // follow.
  AlgorPtr algorithm(d2i_X509_ALGOR(nullptr, &d, dEnd - d));
  OctetsPtr digest(algorithm ? d2i_ASN1_OCTET_STRING(nullptr, &d, dEnd - d) : nullptr);
  ERR_clear_error();
  if (!algorithm || !digest) return Refuse(reason, "a malformed digest in the signature");
  // The length check also guards the fixed 32-byte copy below.
  if (OBJ_obj2nid(algorithm->algorithm) != NID_sha256 || ASN1_STRING_length(digest.get()) != (int)kSha256Size) {
    return Refuse(reason, "the signature's image digest is not SHA-256");
  }
  std::memcpy(signature->imageDigest.data(), ASN1_STRING_get0_data(digest.get()), kSha256Size);
  return EFI_SUCCESS;
}

bool IsSignedBy(const AuthenticodeSignature &signature, const std::vector<std::span<const UINT8>> &anchors) {
  PKCS7 *p7 = signature.pkcs7.get();
  if (p7 == nullptr || anchors.empty()) return false;
  // The signature over the signed attributes and the digest of the content first.
  // A memory BIO read through a buffer: PKCS7_verify copies a bare memory BIO into one of
  // its own, which it does not free when the signature's digest algorithm is unknown.
  BIO *memory = BIO_new_mem_buf(signature.content.data(), (int)signature.content.size());
  BIO *buffer = memory != nullptr ? BIO_new(BIO_f_buffer()) : nullptr;
  if (buffer == nullptr) BIO_free(memory);
  // Once pushed, the two BIOs form one chain, and BIO_free_all releases both.
  BioPtr content(buffer != nullptr ? BIO_push(buffer, memory) : nullptr);
  // PKCS7_NOVERIFY leaves out only the certificate chain, which is checked below against a store
  // holding just the anchors.
  const bool sound = content && PKCS7_verify(p7, nullptr, nullptr, content.get(), nullptr,
                                             PKCS7_BINARY | PKCS7_NOVERIFY) == 1;
  ERR_clear_error();
  if (!sound) return false;

  StorePtr store(X509_STORE_new());
  if (!store) return false;
  for (std::span<const UINT8> der : anchors) {
    const unsigned char *p = der.data();
    X509Ptr cert(d2i_X509(nullptr, &p, (long)der.size()));
    // The store takes its own reference, so cert may go at the end of each pass. An anchor that
    // does not decode is passed over and the others still count.
    if (cert) X509_STORE_add_cert(store.get(), cert.get());
  }
  // Set before any context is initialised, because X509_STORE_CTX_init takes its parameters from
  // the store.
  X509_STORE_set_flags(store.get(), X509_V_FLAG_PARTIAL_CHAIN | X509_V_FLAG_NO_CHECK_TIME);
  STACK_OF(X509) *signers = PKCS7_get0_signers(p7, nullptr, 0);
  // Every signer has to chain to an anchor: the loop stops at the first that does not, and a
  // signature without signers fails.
  bool trusted = signers != nullptr && sk_X509_num(signers) > 0;
  for (int i = 0; trusted && i < sk_X509_num(signers); ++i) {
    StoreCtxPtr ctx(X509_STORE_CTX_new());
    trusted = ctx && X509_STORE_CTX_init(ctx.get(), store.get(), sk_X509_value(signers, i), p7->d.sign->cert) == 1 &&
              X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY) == 1 && X509_verify_cert(ctx.get()) == 1;
  }
  // Frees only the stack; the certificates in it belong to p7.
  sk_X509_free(signers);
  ERR_clear_error();
  return trusted;
}

}  // namespace vexo::host
