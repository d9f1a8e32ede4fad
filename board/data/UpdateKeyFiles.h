// The board's update key pair as files under the build dir: "<name>.pub" holds the 32-byte
// Ed25519 public key the platform verifies images with, "<name>.key" beside it the 32-byte
// private seed that signs them. Made once by the build, never committed.
#pragma once

#include <optional>
#include <string>

#include "fwbuild/image/ImageSigning.h"

namespace vexo::board {

// The private-key file that belongs to a public-key file (".pub" replaced by ".key").
std::string PrivateKeyPathFor(const std::string &publicKeyPath);

// The 32-byte public key, or nothing when the file is missing or of another size.
std::optional<fwbuild::Bytes> ReadUpdatePublicKey(const std::string &publicKeyPath);
// Both halves, checked to belong together; nothing when either is missing or they differ.
std::optional<fwbuild::SigningKey> ReadUpdateKeyPair(const std::string &publicKeyPath);

// Keeps a valid pair that is there already, else makes and writes a new one. False with a
// reason in *error when nothing usable could be written.
bool EnsureUpdateKeyPair(const std::string &publicKeyPath, std::string *error);

}  // namespace vexo::board
