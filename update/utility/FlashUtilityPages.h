// The update utility's page routines: building and showing its two pages, the firmware
// identities, the drive and file lists, the progress of a write, the buttons, leaving, the
// capsule update of a flash-update boot and the reset after a successful write.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/PageListBinding.h"
#include "update/image/FlashInterface.h"

namespace vexo::update {

// "SIBoardItemControl" bytes the utility reads (a failed read counts as both 0).
inline constexpr UINTN kSecondImageByte = 9;
inline constexpr UINTN kInternetUpdateByte = 24;
// The reset timer: 5 s in 100 ns units.
inline constexpr UINT64 kResetDelay = 50000000;
// SetFlashProgressVisible's value that hides the bar.
inline constexpr UINTN kHideProgress = 2;

// The byte of "SIBoardItemControl", 0 when it cannot be read.
UINT8 ReadBoardItemControlByte(UINTN Index);

EFI_STATUS BuildFlashPage();
EFI_STATUS BuildUpdateMethodPage();
toolkit::LayoutNode *FlashPageRoot();
toolkit::LayoutNode *FlashNode(UINT32 Key);
// Shows the flash page, focused on the node of the key when it has a widget.
VOID ShowFlashPage(UINT32 FocusKey);
// The label's string taken again.
VOID RefreshFlashLabel(UINT32 Key);
VOID ShowCurrentFirmwareInfo();
VOID ShowNewFirmwareInfo(const FlashInterface *Interface);
VOID SetFlashPathLine();
VOID FillFlashFileList();
VOID SetFlashProgressVisible(UINTN Visible);
VOID BeginFlashProgress();
VOID EFIAPI OnFlashProgress();
// One pass of the modal loop (its one-pass flag set for it).
VOID RunOneModalPass();

EFI_STATUS OnFlashDriveChosen(INT64 Row, toolkit::PageListItems *Items);
EFI_STATUS OnFlashFileChosen(INT64 Row, toolkit::PageListItems *Items);
EFI_STATUS OnFlashExitButton();
EFI_STATUS OnFlashPageKey(UINT8 *Handled);
EFI_STATUS OnStorageMethodButton();
EFI_STATUS OnInternetMethodButton();
EFI_STATUS OnMethodNextButton();
VOID ConfirmLeaveFlash();

// The checks, the confirmation (its body led by Lead when one is given) and the write of an
// image in memory, which stays the caller's; a successful write resets and does not return.
EFI_STATUS FlashCheckedImage(VOID *Image, UINTN Size, const CHAR16 *Lead);

// The cold reset after a successful write: the 5 s timer, input locked and flushed, the final
// message, then the reset (it does not return).
VOID RunFlashResetSequence();
VOID EFIAPI ResetSystemOnTimer(EFI_EVENT Event, VOID *Context);
VOID RunCapsuleUpdate();

}  // namespace vexo::update
