// The board's signing key as files under the build dir: "<name>.crt" holds the PEM X.509
// certificate that the board enrolls in "db" (and sbverify --cert takes), "<name>.key" beside
// it the PEM private key that signs its loaders, flash driver and update images (sbsign
// --key takes it too). Made once by the build, kept in the build dir only, never committed,
// never put in the image or the variable store.
#pragma once

#include <optional>
#include <string>

#include "fwbuild/image/SigningKeys.h"

namespace vexo::board {

// The common name of the board's db certificate.
inline constexpr const char *kBoardDbKeyName = "Vexo Demo Signature Database";

// The private-key file that belongs to a certificate file (".crt" replaced by ".key").
std::string PrivateKeyPathFor(const std::string &certificatePath);

// Both halves, checked to belong together; nothing when either is missing or they differ.
std::optional<fwbuild::SigningKey> ReadUpdateKeyPair(const std::string &certificatePath);

// Keeps a valid pair that is there already, else makes and writes a new one. False with a
// reason in *error when nothing usable could be written.
bool EnsureUpdateKeyPair(const std::string &certificatePath, std::string *error);

}  // namespace vexo::board
