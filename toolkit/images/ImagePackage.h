// The driver's image resource package and the resource ids it names.
#pragma once

#include <uefi/Guid.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

inline constexpr EFI_GUID kImagePackageGuid = {0xcc5840d2, 0xd8ea, 0x459e, {0xba, 0xf4, 0x34, 0x9a, 0xc7, 0x10, 0xeb, 0xbe}};

// Pointer cursors, 32 x 32 with alpha.
inline constexpr UINT16 kArrowCursorImageId = 2560;
inline constexpr UINT16 kHandCursorImageId = 2561;

// Frame runs read through the resource protocol's indexed routine: (package, id, group, index).
inline constexpr UINT16 kFrameRunFirstIds[] = {2385, 2415};
inline constexpr UINT16 kFrameRunLength = 30;
inline constexpr UINT32 kFrameRunGroup = 28;

}  // namespace vexo::toolkit
