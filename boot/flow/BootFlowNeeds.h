// What the boot flow calls in other parts of the driver: boot options, passwords, the boot
// screen graphics, the graphical session, the variable cache and engine helpers. A routine
// whose owner has not provided it yet has a placeholder in a Pending*.cpp file.
#pragma once

#include <uefi/GraphicsOutput.h>
#include <uefi/Hii.h>
#include <uefi/Uefi.h>

#include "boot/options/BootOptionRecord.h"

namespace vexo {

struct PopupItem;

// Boot option lists, launching, Key#### options.
EFI_STATUS EnumerateLoadOptions();
VOID InitPlatformLanguages();
BootOptionRecord *FindBootOption(UINT16 OptionNumber);
EFI_STATUS LaunchBootOption(UINT16 OptionNumber, const UINT16 *OrderTail, UINTN Count);
EFI_STATUS LaunchFileOnAnyFileSystem(const CHAR16 *FilePath);
EFI_STATUS LaunchFirmwareVolumeFile(const EFI_GUID *FileName);
VOID LoadKeyOptions();

// Passwords: bit 0 user password set, bit 1 administrator password set.
UINT8 PasswordsInstalled();
// A copy of "OzrVynSetup" (caller frees), or an error.
EFI_STATUS ReadEngineSetupVariable(UINT8 **Buffer, UINTN *Size);

// Boot screen graphics.
VOID DrawPostLogo();
EFI_GRAPHICS_OUTPUT_BLT_PIXEL *SaveGraphicsScreen(UINT64 *Width, UINT64 *Height);
VOID RestoreGraphicsScreen(EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Saved, UINT64 Width, UINT64 Height);
VOID BlitImageAligned(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL *Image, UINT8 Mode, UINT64 Width, UINT64 Height, INT64 X,
                      INT64 Y, UINT64 Stride);
VOID FillScreenRect(UINT64 Left, UINT64 Top, UINT64 Width, UINT64 Height, EFI_GRAPHICS_OUTPUT_BLT_PIXEL Colour);
EFI_STATUS DrawImageFile(const UINT8 *Image, UINTN Size, UINT8 Mode, INT64 X, INT64 Y, BOOLEAN MayChangeMode,
                         UINT64 *Width, UINT64 *Height);

// The graphical session, and its choice of the first 1024-wide graphics mode.
EFI_STATUS EnterGraphicalSetup();
VOID SelectGopMode();

// Variable cache: a new pool block with the stored bytes of variable Index (or NULL, size 0),
// and the write of one.
VOID *ReadVariableByIndex(UINT32 Index, UINT64 *Size);
EFI_STATUS WriteVariableByIndex(UINT32 Index, const VOID *Data, UINT64 Size);

// Engine helpers.
VOID FillBuildYear();
EFI_STATUS EFIAPI ShowTextPopupMenu(EFI_HII_HANDLE HiiHandle, EFI_STRING_ID TitleId, EFI_STRING_ID HelpId,
                                    PopupItem *Items, UINT16 ItemCount, UINT16 *Selected);
EFI_STATUS FreezeHddSecurity();

}  // namespace vexo
