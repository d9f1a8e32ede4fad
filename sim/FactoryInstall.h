// The boot options a board leaves the factory with, written by the boot manager on the first
// boot that finds no "BootOrder": the system disk's OS loader and any USB drive's removable-
// media loader, booted in that order, and the UEFI shell from the firmware volume, kept out
// of the boot order so it starts only when chosen.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::sim {

inline constexpr UINT16 kSystemDiskOption = 0x0000;
inline constexpr UINT16 kShellOption = 0x0001;
inline constexpr UINT16 kFirstLegacyOption = 0x0003;  // the CSM's options, one per device type
inline constexpr const char16_t *kSystemDiskDescription = u"VEXO OS";
inline constexpr const char16_t *kShellDescription = u"UEFI Shell";

// The firmware's language variables on every boot: "PlatformLangCodes" (the board's nine
// languages) and, when the store has none, "PlatformLang" = "en-US".
EFI_STATUS PublishPlatformLanguages(EFI_RUNTIME_SERVICES *rt);

// Nothing is written when "BootOrder" exists. A null systemPartition or fvHandle leaves that
// option out.
EFI_STATUS InstallFactoryBootOptions(EFI_BOOT_SERVICES *bs, EFI_RUNTIME_SERVICES *rt, EFI_HANDLE systemPartition,
                                     EFI_HANDLE fvHandle);

}  // namespace vexo::sim
