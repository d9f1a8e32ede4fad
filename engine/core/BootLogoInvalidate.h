// The one-routine protocol through which other drivers have the boot-logo table refreshed.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID BOOT_LOGO_INVALIDATE_PROTOCOL_GUID = {
    0x73905351, 0xeb4d, 0x4637, {0xa8, 0x3d, 0xd1, 0xbf, 0x6c, 0x1c, 0x48, 0xeb}};

typedef EFI_STATUS(EFIAPI *BOOT_LOGO_INVALIDATE)();

struct BootLogoInvalidateProtocol {
  BOOT_LOGO_INVALIDATE Invalidate;
};

// Runs InvalidateBootLogoTable; always EFI_SUCCESS.
EFI_STATUS EFIAPI InvalidateBootLogo();

extern BootLogoInvalidateProtocol gBootLogoInvalidateProtocol;

}  // namespace vexo
