/*
 * Decides whether an image may load by comparing its hash and signers with the "db" and "dbx"
 * variables. Verify returns early when enforcement is off; otherwise Check does the work and fills
 * the reason that Verify logs. Check reads both databases before it looks at the image, so a
 * damaged one refuses every image. A match in dbx outranks any match in db.
 */
#include "platform/host/fv/ImageVerification.h"

#include "StatusCodeLog.h"
#include "VariableStore.h"
#include "lib/DevicePathLib.h"
#include "lib/Utf16.h"
#include "platform/host/fv/AuthenticodeSignature.h"
#include "platform/host/fv/SignatureDatabase.h"

#include <uefi/GlobalVariable.h>
#include <uefi/ImageAuthentication.h>

#include <algorithm>

namespace vexo::host {
namespace {

// A database variable's signatures of one type; false when the variable is damaged.
struct Database {
  // Backs the spans below, so it must stay alive and unmodified while they are in use.
  std::vector<UINT8> bytes;
  std::vector<std::span<const UINT8>> certificates, hashes;
};

bool ReadDatabase(const VariableStore &store, std::u16string_view name, Database *db) {
  // A variable that does not exist reads as an empty list, which is different from a damaged one:
  // an absent dbx forbids nothing and an absent db authorizes nothing.
  db->bytes = store.Read(name, EFI_IMAGE_SECURITY_DATABASE_GUID).value_or(std::vector<UINT8>{});
  return SignaturesOfType(db->bytes, EFI_CERT_X509_GUID, &db->certificates) &&
         SignaturesOfType(db->bytes, EFI_CERT_SHA256_GUID, &db->hashes);
}

bool HoldsHash(const Database &db, const Sha256Digest &digest) {
  return std::any_of(db.hashes.begin(), db.hashes.end(), [&](std::span<const UINT8> hash) {
    return hash.size() == digest.size() && std::equal(hash.begin(), hash.end(), digest.begin());
  });
}

// True only for a one-byte variable with this value. A missing or longer variable gives false, so
// an absent "SecureBoot" counts as off and an absent "SetupMode" as not in setup.
bool VariableIs(const VariableStore &store, std::u16string_view name, UINT8 value) {
  const auto bytes = store.Read(name, EFI_GLOBAL_VARIABLE);
  return bytes && bytes->size() == 1 && (*bytes)[0] == value;
}

// The file the path names, for the log line.
std::string ImageName(const EFI_DEVICE_PATH_PROTOCOL *path) {
  const EFI_DEVICE_PATH_PROTOCOL *file =
      path != nullptr ? FindLastDevicePathNode(path, MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP) : nullptr;
  return file != nullptr ? Utf16ToUtf8(FilePathNodeText(file)) : std::string("an image from memory");
}

}  // namespace

EFI_STATUS SecureBootPolicy::Verify(std::span<const UINT8> image, const EFI_DEVICE_PATH_PROTOCOL *path) {
  const VariableStore &store = platform_.Variables();
  // Setup mode, or Secure Boot off: every image loads.
  if (!VariableIs(store, u"SecureBoot", 1) || VariableIs(store, u"SetupMode", 1)) return EFI_SUCCESS;
  std::string reason;
  const EFI_STATUS status = Check(image, &reason);
  if (EFI_ERROR(status)) platform_.StatusCodes().Warn("Secure Boot: " + ImageName(path) + " refused: " + reason);
  return status;
}

EFI_STATUS SecureBootPolicy::Check(std::span<const UINT8> image, std::string *reason) {
  Database db, dbx;
  if (!ReadDatabase(platform_.Variables(), u"dbx", &dbx)) {
    *reason = "dbx is damaged";
    return EFI_SECURITY_VIOLATION;
  }
  if (!ReadDatabase(platform_.Variables(), u"db", &db)) {
    *reason = "db is damaged";
    return EFI_SECURITY_VIOLATION;
  }
  PeImageLayout layout;
  Sha256Digest digest;
  EFI_STATUS status = ReadPeImageLayout(image, &layout, reason);
  if (!EFI_ERROR(status)) status = AuthenticodeSha256(image, layout, &digest, reason);
  if (EFI_ERROR(status)) return status;
  // Tested before the certificate table is read, so a forbidden hash gives EFI_ACCESS_DENIED even
  // if the image's signatures cannot be parsed.
  if (HoldsHash(dbx, digest)) {
    *reason = "its hash is in dbx";
    return EFI_ACCESS_DENIED;
  }
  std::vector<std::span<const UINT8>> blobs;
  status = ReadCertificateTable(image, layout, &blobs, reason);
  if (EFI_ERROR(status)) return status;

  bool authorized = false;
  // Every signature is examined, with no early exit on a db match: if the first is signed through
  // db and the second through dbx, the image is still refused. One unparsable or mismatched
  // signature also refuses the whole image.
  for (std::span<const UINT8> blob : blobs) {
    AuthenticodeSignature signature;
    status = ParseAuthenticodeSignature(blob, &signature, reason);
    if (EFI_ERROR(status)) return status;
    if (signature.imageDigest != digest) {
      *reason = "the image does not match its signature (it was changed after signing)";
      return EFI_SECURITY_VIOLATION;
    }
    if (IsSignedBy(signature, dbx.certificates)) {
      *reason = "it is signed by a certificate in dbx";
      return EFI_ACCESS_DENIED;
    }
    authorized = authorized || IsSignedBy(signature, db.certificates);
  }
  // With no signatures the loop leaves authorized false, so an unsigned image can pass only by its
  // hash in db.
  if (authorized || HoldsHash(db, digest)) return EFI_SUCCESS;
  *reason = blobs.empty() ? "it is not signed" : "no certificate in db signed it";
  return EFI_SECURITY_VIOLATION;
}

}  // namespace vexo::host
