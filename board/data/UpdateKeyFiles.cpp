/*
 * Loads a signing key pair from two files, or makes and stores a new one when no valid pair can be
 * read. One path is enough for every call, since the private key's path is derived from the
 * certificate's. New files go through a temporary name and a rename, and file failures come back
 * as an empty optional or false.
 */
#include "board/data/UpdateKeyFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vexo::board {
namespace {

std::optional<fwbuild::Bytes> ReadKeyFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return fwbuild::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Fills a sibling ".tmp" file first, so an early return leaves the file already at path untouched.
bool WriteKeyFile(const std::string &path, const std::string &text, bool secret) {
  const std::string tmp = path + ".tmp";
  std::error_code ec;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // Only the owner may read a private key, from its first byte on.
    if (secret) {
      std::filesystem::permissions(tmp, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, ec);
    }
    out.write(text.data(), (std::streamsize)text.size());
    if (!out || ec) return false;
  }
  // The block above has closed the stream by now, so buffered text is flushed before the file
  // takes its final name.
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

std::string PrivateKeyPathFor(const std::string &certificatePath) {
  std::filesystem::path path(certificatePath);
  // "db.crt" gives "db.key", while "db.pem" gives "db.pem.key", because only a ".crt" extension is
  // replaced.
  if (path.extension() == ".crt") path.replace_extension(".key");
  else path += ".key";
  return path.string();
}

std::optional<fwbuild::SigningKey> ReadUpdateKeyPair(const std::string &certificatePath) {
  std::optional<fwbuild::Bytes> certificate = ReadKeyFile(certificatePath);
  std::optional<fwbuild::Bytes> privateKey = ReadKeyFile(PrivateKeyPathFor(certificatePath));
  if (!certificate || !privateKey) return std::nullopt;
  return fwbuild::ReadSigningKey(*privateKey, *certificate);
}

bool EnsureUpdateKeyPair(const std::string &certificatePath, std::string *error) {
  const std::string privatePath = PrivateKeyPathFor(certificatePath);
  std::error_code ec;
  if (ReadUpdateKeyPair(certificatePath)) {
    // Kept as it is; the new time stamps tell the build the pair is up to date.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(certificatePath, now, ec);
    std::filesystem::last_write_time(privatePath, now, ec);
    return true;
  }
  std::optional<fwbuild::SigningKey> key = fwbuild::GenerateSigningKey(kBoardDbKeyName);
  if (!key) {
    *error = "no signing key could be generated";
    return false;
  }
  const auto parent = std::filesystem::path(certificatePath).parent_path();
  // A bare file name has no parent to create; a failed creation shows up as a failed write below.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // The private half first: a certificate is never left without its key.
  if (!WriteKeyFile(privatePath, fwbuild::PrivateKeyPem(*key), true) ||
      !WriteKeyFile(certificatePath, fwbuild::CertificatePem(key->certificate), false)) {
    *error = "cannot write " + certificatePath;
    return false;
  }
  return true;
}

}  // namespace vexo::board
