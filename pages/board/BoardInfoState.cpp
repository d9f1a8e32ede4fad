/*
 * Holds the state shared by the board readouts and finds the variables and protocols they read.
 * FindSetupCopy goes through FindBoardVariable, which keeps the access protocol in gBoardInfo for
 * later calls.
 */
#include "pages/board/BoardInfoState.h"

#include "engine/core/EngineGlobals.h"
#include "engine/forms/MainFormSet.h"

namespace vexo::pages {

BoardInfoState gBoardInfo;

VOID ResetBoardInfoState() { gBoardInfo = {}; }

UINT8 *FindBoardVariable(const CHAR16 *Name, const EFI_GUID &Guid, UINT64 *Size) {
  // A null result is not remembered as a failure, so the next call tries again.
  if (gBoardInfo.Access == nullptr) gBoardInfo.Access = LocateSetupVariableAccess();
  SetupVariableAccessProtocol *access = gBoardInfo.Access;
  if (access == nullptr || access->FindCachedVariable == nullptr) return nullptr;
  UINT8 *bytes = nullptr;
  UINT64 size = 0;
  if (EFI_ERROR(access->FindCachedVariable(Name, &Guid, &bytes, &size)) || bytes == nullptr) return nullptr;
  // Size is written on success only; callers preset it.
  if (Size != nullptr) *Size = size;
  return bytes;
}

UINT8 *FindSetupCopy(UINTN MinSize) {
  UINT64 size = 0;
  UINT8 *bytes = FindBoardVariable(u"Setup", SETUP_VARIABLE_GUID, &size);
  return bytes != nullptr && size >= MinSize ? bytes : nullptr;
}

VOID *LocateBoardProtocol(const EFI_GUID &Guid) {
  if (gBS == nullptr) return nullptr;
  VOID *iface = nullptr;
  return EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&Guid), nullptr, &iface)) ? nullptr : iface;
}

}  // namespace vexo::pages
