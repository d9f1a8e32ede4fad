/*
 * Creates the Secure Boot key databases in the variable store and derives the mode variables from
 * them. Provisioning writes defaults and enrolls keys when the store is new or was made for
 * another db certificate, while the enrolling functions extend "db" by one certificate. Both ways
 * end in PublishModes, so the modes follow what the store holds at that moment. The table of
 * databases drives the writing, the enrolling and the comparison with the defaults.
 */
#include "board/driver/SecureBootVariables.h"

#include <uefi/GlobalVariable.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "StatusCodeLog.h"
#include "VariableStore.h"
#include "board/data/BoardVariables.h"
#include "board/data/SecureBootKeys.h"
#include "fwbuild/image/SigningKeys.h"
#include "platform/host/fv/SignatureDatabase.h"

namespace vexo::board {
namespace {

struct KeyDatabase {
  std::u16string_view name;
  std::u16string_view defaultName;
  const EFI_GUID *guid;
  // Picks the matching list out of a key set, so that one loop can serve all databases.
  std::vector<UINT8> SecureBootKeySet::*member;
};
// The order matters: enrollment walks the table backwards, as dbx, db, KEK and PK. The defaults
// are all stored under the global GUID, while db and dbx themselves have the image security GUID.
const KeyDatabase kDatabases[] = {
    {u"PK", u"PKDefault", &EFI_GLOBAL_VARIABLE, &SecureBootKeySet::pk},
    {u"KEK", u"KEKDefault", &EFI_GLOBAL_VARIABLE, &SecureBootKeySet::kek},
    {u"db", u"dbDefault", &kImageSecurityDatabaseGuid, &SecureBootKeySet::db},
    {u"dbx", u"dbxDefault", &kImageSecurityDatabaseGuid, &SecureBootKeySet::dbx},
};

// Without the non-volatile attribute these variables are gone after a reset, so they are written
// on every boot.
constexpr UINT32 kBsRt = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// The defaults are kept non-volatile: they are made once per board, not once per boot.
// Enrolled while in setup mode, or always when the store's keys are rebuilt.
EFI_STATUS WriteDefaultsAndEnroll(host::VariableStore &store, std::span<const UINT8> dbCertificate, bool rebuild) {
  const SecureBootKeySet keys = MakeSecureBootKeySet(dbCertificate);
  // An empty PK is taken as a failure to make the key set; nothing has been written at this point.
  if (keys.pk.empty()) return EFI_DEVICE_ERROR;
  // When a PK is enrolled and no rebuild is asked for, the defaults are written but the enrolled
  // databases stay as they are.
  const bool setupMode = rebuild || !store.Read(u"PK", EFI_GLOBAL_VARIABLE).has_value();
  for (const KeyDatabase &db : kDatabases) {
    EFI_STATUS status = store.Write(db.defaultName, EFI_GLOBAL_VARIABLE, kNvBsRt, keys.*db.member);
    if (EFI_ERROR(status)) return status;
  }
  if (!setupMode) return EFI_SUCCESS;
  // PK goes last: enrolling it is what ends setup mode.
  for (auto it = std::rbegin(kDatabases); it != std::rend(kDatabases); ++it) {
    EFI_STATUS status = store.Write(it->name, *it->guid, kNvBsRt, keys.*it->member);
    // An error before the last round leaves PK as it was, so a platform in setup mode stays in it.
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

bool EqualsDefault(const host::VariableStore &store, const KeyDatabase &db) {
  const auto value = store.Read(db.name, *db.guid);
  // The has_value test is needed because two missing variables would compare equal; a database
  // that is not enrolled does not count as the vendor's.
  return value.has_value() && value == store.Read(db.defaultName, EFI_GLOBAL_VARIABLE);
}

// SetupMode, SecureBoot, VendorKeys, AuditMode and DeployedMode from what is enrolled.
EFI_STATUS PublishModes(host::VariableStore &store) {
  const bool userMode = store.Read(u"PK", EFI_GLOBAL_VARIABLE).has_value();
  bool vendorKeys = true;
  // A certificate added to "db" makes it differ from dbDefault, which turns VendorKeys to 0.
  for (const KeyDatabase &db : kDatabases) vendorKeys = vendorKeys && EqualsDefault(store, db);
  const struct {
    std::u16string_view name;
    UINT8 value;
  } modes[] = {{u"SetupMode", (UINT8)!userMode},
               {u"SecureBoot", (UINT8)userMode},
               {u"VendorKeys", (UINT8)vendorKeys},
               {u"AuditMode", 0},
               {u"DeployedMode", 0}};
  // With a PK enrolled SetupMode is 0 and SecureBoot 1; without one they are 1 and 0.
  for (const auto &mode : modes) {
    EFI_STATUS status = store.Write(mode.name, EFI_GLOBAL_VARIABLE, kBsRt, {&mode.value, 1});
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ProvisionSecureBootVariables(host::Platform &platform, std::span<const UINT8> dbCertificate) {
  host::VariableStore &store = platform.Variables();
  // PKDefault is the mark, not PK: a store whose PK was removed later is no first boot, so its
  // keys are not enrolled again and the platform is published as in setup mode.
  const bool firstBoot = !store.Read(u"PKDefault", EFI_GLOBAL_VARIABLE).has_value();
  // A store whose defaults name another db certificate (an older firmware's keys) can never
  // verify this image's signed loaders: its key databases are made again.
  const bool oldKeys = !firstBoot && !dbCertificate.empty() &&
                       store.Read(u"dbDefault", EFI_GLOBAL_VARIABLE) != X509SignatureList(dbCertificate);
  // An empty certificate never counts as a mismatch. A rebuild replaces all the databases as a
  // whole, so certificates added to "db" in the meantime are dropped.
  if (firstBoot || oldKeys) {
    EFI_STATUS status = WriteDefaultsAndEnroll(store, dbCertificate, oldKeys);
    if (EFI_ERROR(status)) return status;
    if (oldKeys) platform.StatusCodes().Warn("Secure Boot: the stored key databases were made for other keys; rebuilt");
  }
  return PublishModes(store);
}

EFI_STATUS EnrollDbCertificate(host::Platform &platform, std::span<const UINT8> certificate) {
  std::optional<std::vector<UINT8>> der = fwbuild::ReadCertificate(certificate);
  if (!der) return EFI_INVALID_PARAMETER;
  host::VariableStore &store = platform.Variables();
  std::vector<UINT8> db = store.Read(u"db", kImageSecurityDatabaseGuid).value_or(std::vector<UINT8>{});
  std::vector<std::span<const UINT8>> enrolled;
  if (!host::SignaturesOfType(db, kCertX509Guid, &enrolled)) return EFI_VOLUME_CORRUPTED;
  const bool present = std::any_of(enrolled.begin(), enrolled.end(), [&](std::span<const UINT8> cert) {
    // The comparison uses the DER form, so the PEM and DER files of one certificate count as the
    // same entry.
    return std::equal(cert.begin(), cert.end(), der->begin(), der->end());
  });
  if (!present) {
    const std::vector<UINT8> list = X509SignatureList(*der);
    // A signature database is a sequence of signature lists, so a new list can be appended without
    // touching the existing ones.
    db.insert(db.end(), list.begin(), list.end());
    EFI_STATUS status = store.Write(u"db", kImageSecurityDatabaseGuid, kNvBsRt, db);
    if (EFI_ERROR(status)) return status;
  }
  return PublishModes(store);
}

std::string EnrollDbCertificateFile(host::Platform &platform, const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<UINT8> text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The buffer iterators do not set the stream's flags, so a failed stream here means that the
  // file did not open; an empty file that opens goes on to the certificate check.
  if (!in && text.empty()) return "db: cannot read " + path;
  const EFI_STATUS status = EnrollDbCertificate(platform, text);
  if (status == EFI_INVALID_PARAMETER) return "db: " + path + " holds no X.509 certificate (PEM or DER)";
  if (EFI_ERROR(status)) return "db: the certificate of " + path + " was not enrolled (status " + std::to_string(status) + ")";
  return "db: the certificate of " + path + " is enrolled";
}

}  // namespace vexo::board
