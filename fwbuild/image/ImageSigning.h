// Authenticode signing of PE32+ images (OpenSSL libcrypto), as sbsign does it: a PKCS#7
// SignedData over the image's SHA-256 Authenticode hash, appended as the certificate table
// (one WIN_CERT_TYPE_PKCS_SIGNED_DATA entry) that the optional header's directory names.
#pragma once

#include "fwbuild/fv/Bytes.h"
#include "fwbuild/image/SigningKeys.h"

#include <optional>

namespace vexo::fwbuild {

// The image signed with Key: padded to 8 bytes, the certificate table appended, the
// directory entry and the checksum set. Nothing for a file that is not a PE32+ image, one
// already signed, or when OpenSSL fails.
std::optional<Bytes> SignImage(ByteSpan image, const SigningKey &key);

}  // namespace vexo::fwbuild
