/*
 * Turns a PE image into a signed copy in one pass: pad, hash, wrap the hash in hand-built DER,
 * sign that DER, append the result and patch the headers. The small DER helpers build the content,
 * SignedData has OpenSSL sign it, and SignImage drives both and does the file layout. The order
 * matters, because the hash is taken over the padded image before the table exists. The two fields
 * patched afterwards, the security directory entry and the checksum, are ones the Authenticode
 * hash leaves out, so patching them does not spoil the signature.
 */
#include "fwbuild/image/ImageSigning.h"

#include "platform/host/fv/AuthenticodeHash.h"
#include "platform/host/fv/OpenSslPointers.h"

#include <uefi/ImageAuthentication.h>
#include <uefi/PeImage.h>

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>

namespace vexo::fwbuild {
namespace {

constexpr const char *kSpcIndirectDataOid = "1.3.6.1.4.1.311.2.1.4";
// DER of the OIDs the content names: SPC_PE_IMAGE_DATAOBJ and SHA-256.
constexpr UINT8 kPeImageDataOid[] = {0x06, 0x0A, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x0F};
constexpr UINT8 kSha256Oid[] = {0x06, 0x09, 0x60, 0x86, 0x48, 0x01, 0x65, 0x03, 0x04, 0x02, 0x01};
constexpr char16_t kObsolete[] = u"<<<Obsolete>>>";

using Pkcs7Ptr = host::OpenSslPtr<PKCS7, PKCS7_free>;
using KeyPtr = host::OpenSslPtr<EVP_PKEY, EVP_PKEY_free>;
using CertPtr = host::OpenSslPtr<X509, X509_free>;
using BioPtr = host::OpenSslPtr<BIO, BIO_free_all>;
using ObjectPtr = host::OpenSslPtr<ASN1_OBJECT, ASN1_OBJECT_free>;

// One DER element: Tag, the definite length, Value.
Bytes Der(UINT8 tag, ByteSpan value) {
  Bytes out{tag};
  // Lengths below 128 take one byte; longer ones take a count byte with the top bit set, then the
  // length in big-endian order. A 300-byte value (0x012C) with tag 0x30 starts 30 82 01 2C.
  if (value.size() < 0x80) {
    out.push_back((UINT8)value.size());
  } else {
    Bytes length;
    // Inserting at the front puts the low byte last, so no leading zero byte appears, as DER
    // demands.
    for (UINTN n = value.size(); n != 0; n >>= 8) length.insert(length.begin(), (UINT8)n);
    out.push_back((UINT8)(0x80 | length.size()));
    Append(out, length);
  }
  Append(out, value);
  return out;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes &part : parts) Append(out, part);
  return out;
}

// The value of an SpcIndirectDataContent: SpcPeImageData (no flags, the obsolete file link)
// and the DigestInfo of the image hash.
Bytes IndirectDataValue(const host::Sha256Digest &digest) {
  // The string is stored as big-endian UTF-16 without a terminator: 14 characters give 28 bytes.
  // The three wrappers around it then carry the lengths 0x1C, 0x1E and 0x20.
  Bytes obsolete;
  for (char16_t c : std::u16string_view(kObsolete)) {
    obsolete.push_back((UINT8)(c >> 8));
    obsolete.push_back((UINT8)c);
  }
  const Bytes fileLink = Der(0xA0, Der(0xA2, Der(0x80, obsolete)));  // [0] SpcLink.file [2] SpcString.unicode [0]
  const Bytes flags = {0x03, 0x01, 0x00};                            // BIT STRING, no bits
  const Bytes peImageData = Der(0x30, Concat({flags, fileLink}));
  const Bytes attribute = Der(0x30, Concat({Bytes(std::begin(kPeImageDataOid), std::end(kPeImageDataOid)), peImageData}));
  const Bytes algorithm = Der(0x30, Concat({Bytes(std::begin(kSha256Oid), std::end(kSha256Oid)), Bytes{0x05, 0x00}}));
  const Bytes digestInfo = Der(0x30, Concat({algorithm, Der(0x04, digest)}));
  // The two parts are returned without their outer SEQUENCE, because SignedData digests them in
  // this bare form and adds the wrapper later.
  return Concat({attribute, digestInfo});
}

// The PKCS#7 SignedData: the signer's digest covers the content's value without its outer
// tag and length, as Authenticode defines it.
std::optional<Bytes> SignedData(const Bytes &value, const SigningKey &key) {
  // The d2i functions advance the pointer they are given, so p is a scratch copy that is set again
  // for the certificate.
  const unsigned char *p = key.privateKey.data();
  KeyPtr pkey(d2i_AutoPrivateKey(nullptr, &p, (long)key.privateKey.size()));
  p = key.certificate.data();
  CertPtr cert(d2i_X509(nullptr, &p, (long)key.certificate.size()));
  ObjectPtr contentType(OBJ_txt2obj(kSpcIndirectDataOid, 1));
  Pkcs7Ptr p7(PKCS7_new());
  // The content starts as an empty, detached "data" type: OpenSSL then digests what is written to
  // it without storing it, and the real content can replace it after signing.
  if (!pkey || !cert || !contentType || !p7 || PKCS7_set_type(p7.get(), NID_pkcs7_signed) != 1 ||
      PKCS7_content_new(p7.get(), NID_pkcs7_data) != 1 || PKCS7_set_detached(p7.get(), 1) != 1) {
    return std::nullopt;
  }
  PKCS7_SIGNER_INFO *signer = PKCS7_add_signature(p7.get(), cert.get(), pkey.get(), EVP_sha256());
  // With a signed attribute present, PKCS7_dataFinal signs the attribute set, which includes the
  // message digest, rather than the content digest directly. The content type attribute has to
  // match the type given to the inner content below. It gets its own duplicate of the OID, since
  // contentType is later handed to inner.
  if (signer == nullptr || PKCS7_add_certificate(p7.get(), cert.get()) != 1 ||
      PKCS7_add_signed_attribute(signer, NID_pkcs9_contentType, V_ASN1_OBJECT, OBJ_dup(contentType.get())) != 1) {
    return std::nullopt;
  }
  // PKCS7_dataInit returns a digesting BIO chain; PKCS7_dataFinal reads the digest out of it and
  // makes the signature, so the whole value must be written in between.
  BioPtr bio(PKCS7_dataInit(p7.get(), nullptr));
  if (!bio || BIO_write(bio.get(), value.data(), (int)value.size()) != (int)value.size() ||
      PKCS7_dataFinal(p7.get(), bio.get()) != 1) {
    return std::nullopt;
  }
  // The signature is made: now the content itself goes in, typed SpcIndirectDataContent.
  const Bytes content = Der(0x30, value);
  Pkcs7Ptr inner(PKCS7_new());
  // These two are raw pointers, so the failure path frees them by hand; both free functions accept
  // null.
  ASN1_STRING *sequence = ASN1_STRING_new();
  ASN1_TYPE *other = ASN1_TYPE_new();
  if (!inner || sequence == nullptr || other == nullptr ||
      ASN1_STRING_set(sequence, content.data(), (int)content.size()) != 1) {
    ASN1_STRING_free(sequence);
    ASN1_TYPE_free(other);
    return std::nullopt;
  }
  // From here other owns sequence, and after the next two lines inner owns other and the OID. A
  // failing PKCS7_set_content therefore needs no manual cleanup.
  ASN1_TYPE_set(other, V_ASN1_SEQUENCE, sequence);
  inner->type = contentType.release();
  inner->d.other = other;
  if (PKCS7_set_content(p7.get(), inner.get()) != 1) return std::nullopt;
  // On success p7 owns the inner content, so it is released here to avoid a double free.
  inner.release();
  // The first call only measures. The second writes through at, which OpenSSL moves past the end,
  // so der.data() itself is not passed by address.
  const int length = i2d_PKCS7(p7.get(), nullptr);
  if (length <= 0) return std::nullopt;
  Bytes der((size_t)length);
  unsigned char *at = der.data();
  if (i2d_PKCS7(p7.get(), &at) != length) return std::nullopt;
  return der;
}

}  // namespace

std::optional<Bytes> SignImage(ByteSpan image, const SigningKey &key) {
  host::PeImageLayout layout;
  std::string reason;
  // The size limit keeps later offsets within their 32-bit fields. A zero securityEntryOffset
  // leaves no place for the directory entry, and storing at offset 0 would overwrite the start of
  // the file. A non-empty certificate table means the image is signed already.
  if (image.size() > 0x7FFFFFF0 || host::ReadPeImageLayout(image, &layout, &reason) != EFI_SUCCESS ||
      layout.securityEntryOffset == 0 || layout.certTableSize != 0) {
    return std::nullopt;
  }
  Bytes out(image.begin(), image.end());
  PadTo(out, 8);  // the table starts 8-byte aligned; the padding is hashed as trailing data
  host::Sha256Digest digest;
  // The layout read from the original still fits, because padding only adds bytes at the end.
  if (host::AuthenticodeSha256(out, layout, &digest, &reason) != EFI_SUCCESS) return std::nullopt;
  std::optional<Bytes> der = SignedData(IndirectDataValue(digest), key);
  // Drops whatever OpenSSL queued, on success too, so that a later caller does not take it for its
  // own error.
  ERR_clear_error();
  if (!der) return std::nullopt;

  // The entry's length counts its 8-byte head and the DER but not the padding, while the directory
  // size below includes it. A DER of 1,501 bytes gives 1,509 here and 1,512 there.
  const WIN_CERTIFICATE head = {(UINT32)(sizeof(WIN_CERTIFICATE) + der->size()), WIN_CERT_REVISION_2_0,
                                WIN_CERT_TYPE_PKCS_SIGNED_DATA};
  const UINT32 tableOffset = (UINT32)out.size();
  AppendValue(out, head);
  Append(out, *der);
  PadTo(out, 8);
  const EFI_IMAGE_DATA_DIRECTORY table = {tableOffset, (UINT32)(out.size() - tableOffset)};
  // For the security directory the address field holds a file offset, not an RVA, which is why
  // out.size() serves directly.
  StoreValue(out, layout.securityEntryOffset, table);
  // Must stay last: the checksum covers the whole file, including the table and the directory
  // entry just stored.
  StoreValue(out, layout.checkSumOffset, host::PeChecksum(out, layout.checkSumOffset));
  return out;
}

}  // namespace vexo::fwbuild
