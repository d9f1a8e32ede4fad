/*
 * Finds the firmware's collation protocol by trying the GUIDs in order of preference and stopping
 * at the first usable interface.
 */
#include "engine/hii/Collation.h"

#include <initializer_list>

#include "engine/core/EngineGlobals.h"

namespace vexo {

EFI_STATUS LocateUnicodeCollation(EFI_UNICODE_COLLATION_PROTOCOL **Collation) {
  if (Collation == nullptr) return EFI_INVALID_PARAMETER;
  *Collation = nullptr;
  if (gBS == nullptr) return EFI_NOT_READY;
  EFI_STATUS status = EFI_NOT_FOUND;
  for (const EFI_GUID *guid : {&EFI_UNICODE_COLLATION_PROTOCOL2_GUID, &EFI_UNICODE_COLLATION_PROTOCOL_GUID}) {
    VOID *interface = nullptr;
    status = gBS->LocateProtocol(const_cast<EFI_GUID *>(guid), nullptr, &interface);
    if (!EFI_ERROR(status) && interface != nullptr) {
      *Collation = static_cast<EFI_UNICODE_COLLATION_PROTOCOL *>(interface);
      return EFI_SUCCESS;
    }
    // A lookup that succeeds with a null interface counts as not found, so EFI_SUCCESS is never
    // returned without a pointer.
    if (!EFI_ERROR(status)) status = EFI_NOT_FOUND;
  }
  return status;
}

}  // namespace vexo
