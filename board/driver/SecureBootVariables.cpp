#include "board/driver/SecureBootVariables.h"

#include <uefi/GlobalVariable.h>

#include "VariableStore.h"
#include "board/data/BoardVariables.h"
#include "board/data/SecureBootKeys.h"

namespace vexo::board {
namespace {

struct KeyDatabase {
  std::u16string_view name;
  std::u16string_view defaultName;
  const EFI_GUID *guid;
  std::vector<UINT8> SecureBootKeySet::*member;
};
const KeyDatabase kDatabases[] = {
    {u"PK", u"PKDefault", &EFI_GLOBAL_VARIABLE, &SecureBootKeySet::pk},
    {u"KEK", u"KEKDefault", &EFI_GLOBAL_VARIABLE, &SecureBootKeySet::kek},
    {u"db", u"dbDefault", &kImageSecurityDatabaseGuid, &SecureBootKeySet::db},
    {u"dbx", u"dbxDefault", &kImageSecurityDatabaseGuid, &SecureBootKeySet::dbx},
};

constexpr UINT32 kBsRt = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// The defaults are kept non-volatile: they are made once per board, not once per boot.
EFI_STATUS WriteDefaultsAndEnroll(host::VariableStore &store) {
  const SecureBootKeySet keys = MakeSecureBootKeySet();
  if (keys.pk.empty()) return EFI_DEVICE_ERROR;
  const bool setupMode = !store.Read(u"PK", EFI_GLOBAL_VARIABLE).has_value();
  for (const KeyDatabase &db : kDatabases) {
    EFI_STATUS status = store.Write(db.defaultName, EFI_GLOBAL_VARIABLE, kNvBsRt, keys.*db.member);
    if (EFI_ERROR(status)) return status;
  }
  if (!setupMode) return EFI_SUCCESS;
  // PK goes last: enrolling it is what ends setup mode.
  for (auto it = std::rbegin(kDatabases); it != std::rend(kDatabases); ++it) {
    EFI_STATUS status = store.Write(it->name, *it->guid, kNvBsRt, keys.*it->member);
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

bool EqualsDefault(const host::VariableStore &store, const KeyDatabase &db) {
  const auto value = store.Read(db.name, *db.guid);
  return value.has_value() && value == store.Read(db.defaultName, EFI_GLOBAL_VARIABLE);
}

}  // namespace

EFI_STATUS ProvisionSecureBootVariables(host::Platform &platform) {
  host::VariableStore &store = platform.Variables();
  if (!store.Read(u"PKDefault", EFI_GLOBAL_VARIABLE)) {
    EFI_STATUS status = WriteDefaultsAndEnroll(store);
    if (EFI_ERROR(status)) return status;
  }
  const bool userMode = store.Read(u"PK", EFI_GLOBAL_VARIABLE).has_value();
  bool vendorKeys = true;
  for (const KeyDatabase &db : kDatabases) vendorKeys = vendorKeys && EqualsDefault(store, db);
  const struct {
    std::u16string_view name;
    UINT8 value;
  } modes[] = {{u"SetupMode", (UINT8)!userMode},
               {u"SecureBoot", (UINT8)userMode},
               {u"VendorKeys", (UINT8)vendorKeys},
               {u"AuditMode", 0},
               {u"DeployedMode", 0}};
  for (const auto &mode : modes) {
    EFI_STATUS status = store.Write(mode.name, EFI_GLOBAL_VARIABLE, kBsRt, {&mode.value, 1});
    if (EFI_ERROR(status)) return status;
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::board
