#include "board/data/UpdateKeyFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace vexo::board {
namespace {

constexpr size_t kKeyBytes = 32;

std::optional<fwbuild::Bytes> ReadKeyFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  fwbuild::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != kKeyBytes) return std::nullopt;
  return bytes;
}

bool WriteKeyFile(const std::string &path, const fwbuild::Bytes &bytes) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

std::string PrivateKeyPathFor(const std::string &publicKeyPath) {
  std::filesystem::path path(publicKeyPath);
  if (path.extension() == ".pub") path.replace_extension(".key");
  else path += ".key";
  return path.string();
}

std::optional<fwbuild::Bytes> ReadUpdatePublicKey(const std::string &publicKeyPath) {
  return ReadKeyFile(publicKeyPath);
}

std::optional<fwbuild::SigningKey> ReadUpdateKeyPair(const std::string &publicKeyPath) {
  std::optional<fwbuild::Bytes> publicKey = ReadKeyFile(publicKeyPath);
  std::optional<fwbuild::Bytes> privateKey = ReadKeyFile(PrivateKeyPathFor(publicKeyPath));
  if (!publicKey || !privateKey) return std::nullopt;
  std::optional<fwbuild::Bytes> derived = fwbuild::PublicKeyOf(*privateKey);
  if (!derived || *derived != *publicKey) return std::nullopt;
  return fwbuild::SigningKey{*privateKey, *publicKey};
}

bool EnsureUpdateKeyPair(const std::string &publicKeyPath, std::string *error) {
  const std::string privatePath = PrivateKeyPathFor(publicKeyPath);
  std::error_code ec;
  if (ReadUpdateKeyPair(publicKeyPath)) {
    // Kept as it is; the new time stamps tell the build the pair is up to date.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(publicKeyPath, now, ec);
    std::filesystem::last_write_time(privatePath, now, ec);
    return true;
  }
  std::optional<fwbuild::SigningKey> key = fwbuild::GenerateSigningKey();
  if (!key) {
    *error = "no key pair could be generated";
    return false;
  }
  const auto parent = std::filesystem::path(publicKeyPath).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // The private half first: a public key is never left without its partner.
  if (!WriteKeyFile(privatePath, key->privateKey) || !WriteKeyFile(publicKeyPath, key->publicKey)) {
    *error = "cannot write " + publicKeyPath;
    return false;
  }
  std::filesystem::permissions(privatePath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               ec);
  return true;
}

}  // namespace vexo::board
