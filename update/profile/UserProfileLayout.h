// The settings-profile page (23 rows, keys 0xAB000 to 0xAB016 of its own tree, each row's style
// id its key plus 0x800).
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "update/browser/BrowserPageRows.h"

namespace vexo::update {

inline constexpr UINTN kUserProfileRows = 23;

inline constexpr UINT32 kProfileRootKey = 0xAB000;
inline constexpr UINT32 kProfileSecondImageKey = 0xAB003;
inline constexpr UINT32 kProfileModelKey = 0xAB007;
inline constexpr UINT32 kProfileVersionKey = 0xAB008;
inline constexpr UINT32 kProfileDateKey = 0xAB009;
inline constexpr UINT32 kProfilePathLineKey = 0xAB00A;
inline constexpr UINT32 kProfileDriveListKey = 0xAB00F;
inline constexpr UINT32 kProfileFileListKey = 0xAB010;
inline constexpr UINT32 kProfileExitButtonKey = 0xAB016;

inline constexpr EFI_STRING_ID kProfilePathLineString = 663;
inline constexpr EFI_STRING_ID kProfileModelString = 666;
inline constexpr EFI_STRING_ID kProfileVersionString = 668;
inline constexpr EFI_STRING_ID kProfileDateString = 670;

// The rows' routines (UserProfilePage.cpp).
EFI_STATUS OnProfileExitButtonEvent(toolkit::NodeDescriptor *Descriptor, VOID *Detail);

const toolkit::LayoutRecord (&UserProfileLayoutTable())[kUserProfileRows];
pages::StaticPageTable UserProfilePageTable(std::span<const toolkit::LayoutRecord> Rows);

}  // namespace vexo::update
