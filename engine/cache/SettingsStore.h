// Save, discard and load of settings: the working copy written back to the stores, reloaded
// from them, filled from a value set, or packed into and unpacked from the user defaults.
#pragma once

#include <uefi/Uefi.h>

#include <vector>

#include "engine/cache/VariableCache.h"
#include "engine/forms/SetupDataFormat.h"

namespace vexo {

// Set when a reset is due as setup is left.
extern UINT8 gResetOnExit;
// Set by the graphical setup after a save that does not leave setup.
extern UINT8 gChangesSaved;

struct SettingsState {
  std::vector<UINT32> FailedIndexes;  // variables the last save could not write
  std::vector<UINT32> VisitedPages;   // pages of the current form save or discard walk
  UINT32 CurrentPage = 0;             // the engine page the user is on
  BOOLEAN HasLegacyGroup = FALSE;     // the legacy option whose devices the priority questions show
  UINT16 LegacyGroupOption = 0;
};
extern SettingsState gSettings;
VOID ResetSettingsState();

inline constexpr EFI_GUID kBeforeSaveGroup = {0xf7ae935c, 0xe0cf, 0x42c6, {0xa6, 0x34, 0xe9, 0x2d, 0x73, 0xae, 0xb1, 0x07}};
inline constexpr EFI_GUID kBootOrderChangedGroup = {
    0x1b6bc809, 0xc986, 0x4937, {0x93, 0x4f, 0x1e, 0xa5, 0x86, 0x22, 0xfe, 0x50}};
inline constexpr EFI_GUID kAfterSaveGroup = {0xd84beff0, 0x159a, 0x4b60, {0x9a, 0xb9, 0xac, 0x5c, 0x47, 0x4b, 0xd3, 0xb1}};
inline constexpr EFI_GUID kDiscardGroup = {0xad138458, 0xc1bf, 0x4d2a, {0xa8, 0x06, 0x6d, 0xfd, 0xa0, 0x04, 0x02, 0x4f}};
inline constexpr EFI_GUID kValueSetLoadedGroup = {
    0x855fbeb3, 0x0535, 0x4a69, {0x9b, 0x6c, 0x2a, 0x90, 0xe5, 0x73, 0x97, 0x07}};

// Writes every variable from the working copy. EFI_ABORTED with nothing written when a
// no-submit or inconsistent check fires; otherwise the first failing write's status (each
// failed index is in gSettings.FailedIndexes, the others are written), or EFI_SUCCESS.
EFI_STATUS SaveAllSetupVariables();
// Reloads the working copy from the stores; the discard group's signal status.
EFI_STATUS DiscardChanges(UINT8 Ignored, VOID *Unused);
// Copies a value set into the working copy question by question.
VOID LoadValueSet(VariableCacheEntry *ValueSet, const CHAR16 *Text);

// Packs the working copy (passwords excepted) into the user-defaults variable and writes it.
EFI_STATUS SaveUserDefaults();
// Unpacks the user-defaults variable into the working copy (passwords are never taken from it).
VOID RestoreUserDefaults();

// The variable with varstore id 0xF017, or nullptr.
SetupVariable *FindResetFlagVariable(VOID *Ignored, UINT32 *Index);

// The "BootOrder" / "DriverOrder" save with their Boot#### / Driver#### options.
EFI_STATUS SaveBootOrder();
EFI_STATUS SaveDriverOrder();

// Form save and discard walks of one page and its submenus.
EFI_STATUS GetPageRecord(UINT32 PageIndex, SetupPage **Record);
EFI_STATUS GetPageControl(UINT32 PageIndex, UINT32 Position, SetupControl **Control);
EFI_STATUS GetPageControlCount(UINT32 PageIndex, UINT32 *Count);
BOOLEAN IsPageVisited(UINT32 PageIndex);
VOID MarkPageVisited(UINT32 PageIndex);
EFI_STATUS SaveFormValues(UINT32 PageIndex);
EFI_STATUS DiscardFormValues(UINT32 PageIndex);

// Writes the device count of the current legacy group into variable 15.
VOID WriteLegacyGroupCount(BOOLEAN Remembered, UINT16 Option);

}  // namespace vexo
