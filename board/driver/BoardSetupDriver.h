// The board's own setup driver, run from its host image in the board image: on start it
// publishes the default stores and first-boot values of the board's variables, then its form
// package lists on a handle of its own with a device path and a Config Access that keeps the
// board's buffer varstores ("Setup" and the others) in UEFI variables.
#pragma once

#include <uefi/Hii.h>

#include <string>
#include <vector>

namespace vexo::board {

// Vendor GUID of the driver handle's device path.
inline constexpr EFI_GUID kBoardSetupDriverPathGuid = {
    0x6e4c1b7a, 0x3d29, 0x4f80, {0x91, 0xb6, 0x27, 0x5a, 0xe0, 0x3c, 0x8d, 0x14}};

EFI_STATUS EFIAPI BoardSetupDriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// A stand-in shell: shows its prompt on the console and returns.
EFI_STATUS EFIAPI ShellStubEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// Registers the board's host entry points by the names its host images carry.
void RegisterBoardEntryPoints();

// The HII handles the driver's last start published (tests look at them).
const std::vector<EFI_HII_HANDLE> &PublishedBoardHiiHandles();

}  // namespace vexo::board
