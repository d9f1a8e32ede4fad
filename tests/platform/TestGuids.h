// Protocol GUIDs that exist only in these tests.
#pragma once

#include <uefi/Guid.h>

namespace vexo::test {

inline constexpr EFI_GUID kProtocolA = {0x1a2b3c4d, 0x0001, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
inline constexpr EFI_GUID kProtocolB = {0x1a2b3c4d, 0x0002, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};
inline constexpr EFI_GUID kVendor = {0x1a2b3c4d, 0x0003, 0x4000, {0x80, 1, 2, 3, 4, 5, 6, 7}};

}  // namespace vexo::test
