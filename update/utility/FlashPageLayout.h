// The update utility's two pages: the flash page (37 rows) and the update-method page (11 rows),
// each row's style id its key plus 0x800.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"
#include "update/browser/BrowserPageRows.h"

namespace vexo::update {

inline constexpr UINTN kFlashPageRows = 37;
inline constexpr UINTN kUpdateMethodRows = 11;

// Flash page keys the code reaches.
inline constexpr UINT32 kFlashRootKey = 0xAB000;
inline constexpr UINT32 kSecondImageKey = 0xAB002;
inline constexpr UINT32 kCurrentModelKey = 0xAB007;
inline constexpr UINT32 kCurrentVersionKey = 0xAB008;
inline constexpr UINT32 kCurrentDateKey = 0xAB009;
inline constexpr UINT32 kPathLineKey = 0xAB00A;
inline constexpr UINT32 kInternetAreaKey = 0xAB00D;
inline constexpr UINT32 kInternetButtonKey = 0xAB00E;
inline constexpr UINT32 kInternetSeparatorKey = 0xAB00F;
inline constexpr UINT32 kDriveListKey = 0xAB015;
inline constexpr UINT32 kFileListKey = 0xAB016;
inline constexpr UINT32 kFileInfoKey = 0xAB017;
inline constexpr UINT32 kNewModelKey = 0xAB01A;
inline constexpr UINT32 kNewVersionKey = 0xAB01B;
inline constexpr UINT32 kNewDateKey = 0xAB01C;
inline constexpr UINT32 kHelpPanelKey = 0xAB01D;
inline constexpr UINT32 kStatusLineKey = 0xAB021;
inline constexpr UINT32 kProgressBarKey = 0xAB022;
inline constexpr UINT32 kExitButtonKey = 0xAB024;
// Update-method page keys.
inline constexpr UINT32 kMethodRootKey = 0xAB025;
inline constexpr UINT32 kStorageButtonKey = 0xAB02D;
inline constexpr UINT32 kInternetMethodButtonKey = 0xAB02F;
inline constexpr UINT32 kNextButtonKey = 0xAB030;

// The run-time strings of the flash page.
inline constexpr EFI_STRING_ID kStatusLineString = 565;
inline constexpr EFI_STRING_ID kPathLineString = 572;
inline constexpr EFI_STRING_ID kCurrentModelString = 577;
inline constexpr EFI_STRING_ID kCurrentVersionString = 579;
inline constexpr EFI_STRING_ID kCurrentDateString = 581;
inline constexpr EFI_STRING_ID kNewModelString = 583;
inline constexpr EFI_STRING_ID kNewVersionString = 585;
inline constexpr EFI_STRING_ID kNewDateString = 586;
inline constexpr EFI_STRING_ID kInternetButtonString = 597;

// The buttons' routines the rows bind (FlashUtilityButtons.cpp).
EFI_STATUS OnInternetButtonEvent(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnFlashExitButtonEvent(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnStorageMethodButtonEvent(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnInternetMethodButtonEvent(toolkit::NodeDescriptor *Descriptor, VOID *Detail);
EFI_STATUS OnMethodNextButtonEvent(toolkit::NodeDescriptor *Descriptor, VOID *Detail);

// The rows in table order (the page root first).
const toolkit::LayoutRecord (&FlashPageLayoutTable())[kFlashPageRows];
const toolkit::LayoutRecord (&UpdateMethodLayoutTable())[kUpdateMethodRows];
// The pages' tables over the given rows (a copy the builder may have cut rows from).
pages::StaticPageTable FlashPageTable(std::span<const toolkit::LayoutRecord> Rows);
pages::StaticPageTable UpdateMethodPageTable();

}  // namespace vexo::update
