// Ed25519 signing of host images (OpenSSL libcrypto): the signature trailer that the host
// platform's default verification policy checks against the board's update key.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <optional>

namespace vexo::fwbuild {

struct SigningKey {
  Bytes privateKey;  // 32-byte Ed25519 seed
  Bytes publicKey;   // 32-byte Ed25519 public key
};

std::optional<SigningKey> GenerateSigningKey();
// The public key that belongs to a 32-byte private seed.
std::optional<Bytes> PublicKeyOf(ByteSpan privateKey);
// Image followed by an ImageSignatureTrailer over all of Image.
std::optional<Bytes> SignImage(ByteSpan image, ByteSpan privateKey);

}  // namespace vexo::fwbuild
