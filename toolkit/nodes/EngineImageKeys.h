// The image keys the engine rows' styles hand to their widgets (property 501): the drop-down
// arrow of one-of values and the edit popups of dates and times. The board's generator draws
// the files under these GUIDs.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

inline constexpr UINT32 kPopupImageProperty = 501;
inline constexpr EFI_GUID kDropDownImageGuid = {0x4e1c7a20, 0x93d5, 0x4b2f, {0x8a, 0x61, 0x0c, 0x52, 0xd7, 0x3e, 0x19, 0xa4}};
inline constexpr EFI_GUID kDatePopupImageGuid = {0x4e1c7a21, 0x93d5, 0x4b2f, {0x8a, 0x61, 0x0c, 0x52, 0xd7, 0x3e, 0x19, 0xa4}};
inline constexpr EFI_GUID kTimePopupImageGuid = {0x4e1c7a22, 0x93d5, 0x4b2f, {0x8a, 0x61, 0x0c, 0x52, 0xd7, 0x3e, 0x19, 0xa4}};

}  // namespace vexo::toolkit
