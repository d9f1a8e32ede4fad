/*
 * Owns the state object shared by the boot-event hooks and wraps the runtime variable services in
 * yes-or-no helpers. The helpers keep nothing between calls, so each answer reflects the variable
 * store at that moment.
 */
#include "boot/events/BootEventState.h"

#include "engine/core/EngineGlobals.h"

namespace vexo {

BootEventState gBootEvents;

VOID ResetBootEventState() { gBootEvents = BootEventState{}; }

bool ReadFixedVariable(const CHAR16 *Name, const EFI_GUID &Guid, VOID *Buffer, UINTN Size) {
  UINTN size = Size;
  // GetVariable lowers size for a shorter variable and fails for a longer one. With Size 4, a
  // 2-byte variable passes the status test but is refused by the size comparison.
  return !EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(Name), const_cast<EFI_GUID *>(&Guid), nullptr, &size,
                                     Buffer)) &&
         size == Size;
}

bool VariableExists(const CHAR16 *Name, const EFI_GUID &Guid) {
  UINTN size = 0;
  // An empty buffer asks for presence only: an existing variable answers that the buffer is too
  // small, and no data is copied.
  const EFI_STATUS status =
      gRT->GetVariable(const_cast<CHAR16 *>(Name), const_cast<EFI_GUID *>(&Guid), nullptr, &size, nullptr);
  return status == EFI_BUFFER_TOO_SMALL || status == EFI_SUCCESS;
}

VOID DeleteVariable(const CHAR16 *Name, const EFI_GUID &Guid) {
  // Attributes 0 with size 0 deletes whatever attributes the variable was stored with.
  gRT->SetVariable(const_cast<CHAR16 *>(Name), const_cast<EFI_GUID *>(&Guid), 0, 0, nullptr);
}

}  // namespace vexo
