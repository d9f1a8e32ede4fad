#include "fwbuild/image/ImageSigning.h"

#include "platform/host/fv/HostImageFormat.h"

#include <openssl/evp.h>

#include <memory>

namespace vexo::fwbuild {
namespace {

using PKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

PKeyPtr LoadPrivate(ByteSpan privateKey) {
  if (privateKey.size() != kEd25519PublicKeySize) return {nullptr, EVP_PKEY_free};
  return {EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, privateKey.data(), privateKey.size()),
          EVP_PKEY_free};
}

std::optional<Bytes> RawPublic(EVP_PKEY *key) {
  Bytes out(kEd25519PublicKeySize);
  size_t size = out.size();
  if (EVP_PKEY_get_raw_public_key(key, out.data(), &size) != 1 || size != out.size()) return std::nullopt;
  return out;
}

}  // namespace

std::optional<SigningKey> GenerateSigningKey() {
  EVP_PKEY *raw = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                   EVP_PKEY_CTX_free);
  if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &raw) != 1) return std::nullopt;
  PKeyPtr key(raw, EVP_PKEY_free);
  SigningKey out;
  out.privateKey.resize(kEd25519PublicKeySize);
  size_t size = out.privateKey.size();
  if (EVP_PKEY_get_raw_private_key(key.get(), out.privateKey.data(), &size) != 1) return std::nullopt;
  auto pub = RawPublic(key.get());
  if (!pub) return std::nullopt;
  out.publicKey = std::move(*pub);
  return out;
}

std::optional<Bytes> PublicKeyOf(ByteSpan privateKey) {
  PKeyPtr key = LoadPrivate(privateKey);
  if (!key) return std::nullopt;
  return RawPublic(key.get());
}

std::optional<Bytes> SignImage(ByteSpan image, ByteSpan privateKey) {
  PKeyPtr key = LoadPrivate(privateKey);
  MdCtxPtr md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!key || !md || image.size() > 0xFFFFFFFFu) return std::nullopt;
  ImageSignatureTrailer trailer{};
  size_t sigSize = sizeof(trailer.Signature);
  if (EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(md.get(), trailer.Signature, &sigSize, image.data(), image.size()) != 1 ||
      sigSize != sizeof(trailer.Signature)) {
    return std::nullopt;
  }
  trailer.SignedSize = (UINT32)image.size();
  trailer.Magic = kImageSignatureMagic;
  Bytes out(image.begin(), image.end());
  AppendValue(out, trailer);
  return out;
}

}  // namespace vexo::fwbuild
