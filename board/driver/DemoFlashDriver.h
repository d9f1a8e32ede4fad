// The demo board's flash driver (host entry "DemoFlashDriver"). It installs the flash
// interface: its data describes the running firmware (the image last written to the board's
// flash, else the board's own identity) until the check entry has read the identity file of
// an image; the update entry writes that image to the board's flash in steps, counting the
// progress counter down with a Stall per step. The identity file's switches make the check
// refuse or the write fail with a text.
#pragma once

#include <uefi/Uefi.h>

#include <optional>
#include <span>

#include "fwbuild/image/FlashIdentity.h"

namespace vexo::board {

inline constexpr UINT64 kFlashStepMicros = 50000;

EFI_STATUS EFIAPI DemoFlashDriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable);

// The identity file of an update image (an outer volume, optionally behind an image-capsule
// header), bounded by Image.
std::optional<FlashIdentityRecord> FindFlashIdentity(std::span<const UINT8> image);

}  // namespace vexo::board
