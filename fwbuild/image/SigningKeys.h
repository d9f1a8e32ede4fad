// Signing keys for images (OpenSSL libcrypto): a private key and the X.509 certificate that
// names its public half, made fresh or read from the PEM files that sbsign and sbverify take.
#pragma once

#include "fwbuild/fv/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace vexo::fwbuild {

struct SigningKey {
  Bytes privateKey;   // PKCS#8 DER
  Bytes certificate;  // X.509 DER, self-signed unless read from elsewhere
};

enum class SigningKeyType { Rsa2048, EcP256 };

// A new key with a self-signed certificate for CommonName (organisation "Vexo demo board"),
// valid ten years from now, signed with SHA-256. Nothing when OpenSSL fails.
std::optional<SigningKey> GenerateSigningKey(std::string_view commonName = "Vexo Image Signing",
                                             SigningKeyType type = SigningKeyType::Rsa2048);

// PEM texts ("PRIVATE KEY", "CERTIFICATE").
std::string PrivateKeyPem(const SigningKey &key);
std::string CertificatePem(ByteSpan certificate);

// A certificate given as PEM or as DER, as DER; nothing when it is neither.
std::optional<Bytes> ReadCertificate(ByteSpan text);
// The key of a PEM private key and the certificate (PEM or DER), checked to belong together.
std::optional<SigningKey> ReadSigningKey(ByteSpan privateKeyPem, ByteSpan certificate);

}  // namespace vexo::fwbuild
