/*
 * Keeps the tuning mode in the setup copy in step with two bytes of the overclock store. Setting a
 * mode writes those bytes, and a later check compares them with the pair remembered in
 * gBoardInfo.TuningOcBytes to notice a change made elsewhere.
 */
#include "pages/board/TuningMode.h"

#include "engine/cache/SettingsStore.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"

namespace vexo::pages {
namespace {

constexpr EFI_GUID kOverclockStoreGuid = {0xc05fba7d, 0x7a92, 0x49e0, {0xbc, 0xee, 0x23, 0x3b, 0x14, 0xdc, 0xa8, 0x03}};
constexpr UINTN kOcByteA = 13;
constexpr UINTN kOcByteB = 8;

UINT8 *OverclockStore() {
  UINT64 size = 0;
  UINT8 *bytes = FindBoardVariable(u"VARSTORE_OCMR_SETTINGS_NAME", kOverclockStoreGuid, &size);
  // Testing the higher of the two offsets covers both: a store of 14 bytes or more holds bytes 8
  // and 13.
  return bytes != nullptr && size > kOcByteA ? bytes : nullptr;
}

}  // namespace

EFI_STATUS EFIAPI GetTuningMode(UINT8 *Mode, UINT8 *ModeCount) {
  if (Mode == nullptr || ModeCount == nullptr) return EFI_INVALID_PARAMETER;
  const UINT8 *setup = FindSetupCopy(kTuningModeByte + 1);
  if (setup == nullptr) return EFI_NOT_FOUND;
  *Mode = setup[kTuningModeByte];
  *ModeCount = kTuningModeCount;
  return EFI_SUCCESS;
}

// A change of mode is applied to the overclock store and resets the board when setup is left.
EFI_STATUS EFIAPI SetTuningMode(UINT8 Mode) {
  UINT8 *setup = FindSetupCopy(kTuningModeByte + 1);
  if (setup == nullptr) return EFI_NOT_FOUND;
  if (setup[kTuningModeByte] == Mode) return EFI_SUCCESS;
  // The mode must be stored first, because ApplyTuningMode reads it back from the setup copy.
  // Setting the mode already in force returns above without asking for a reset.
  setup[kTuningModeByte] = Mode;
  ApplyTuningMode();
  gResetOnExit = 1;
  return EFI_SUCCESS;
}

VOID ApplyTuningMode() {
  const UINT8 *setup = FindSetupCopy(kTuningModeByte + 1);
  UINT8 *store = OverclockStore();
  if (setup == nullptr || store == nullptr) return;
  UINT8 a = 0, b = 0;
  switch (setup[kTuningModeByte]) {
    case 0: a = 1; b = 0; break;
    case 1: a = 0; b = 0; break;
    case 2: a = 0; b = 1; break;
    default: return;  // Customized: the store stays as the user left it
  }
  store[kOcByteA] = a;
  store[kOcByteB] = b;
  // Remembering the written pair keeps CheckTuningOverride from taking this write for a change by
  // hand.
  gBoardInfo.TuningOcBytes[0] = a;
  gBoardInfo.TuningOcBytes[1] = b;
}

VOID SnapshotTuningBytes() {
  const UINT8 *store = OverclockStore();
  if (store == nullptr) return;
  gBoardInfo.TuningOcBytes[0] = store[kOcByteA];
  gBoardInfo.TuningOcBytes[1] = store[kOcByteB];
}

VOID CheckTuningOverride() {
  const UINT8 *store = OverclockStore();
  UINT8 *setup = FindSetupCopy(kTuningModeByte + 1);
  if (store == nullptr || setup == nullptr) return;
  // A 0xFF in either byte is treated as no snapshot yet; taking one now makes the comparison below
  // equal, so that call leaves the mode alone.
  if (gBoardInfo.TuningOcBytes[0] == 0xFF || gBoardInfo.TuningOcBytes[1] == 0xFF) SnapshotTuningBytes();
  if (store[kOcByteA] != gBoardInfo.TuningOcBytes[0] || store[kOcByteB] != gBoardInfo.TuningOcBytes[1]) {
    setup[kTuningModeByte] = kTuningCustomized;
  }
}

}  // namespace vexo::pages
