// The layout tables of the start page, the boot page and the BBS menu: their own keys, the
// sub-kinds their builders give by own key, and the pictures of their buttons in the board's
// image package.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

// Start page.
inline constexpr UINT32 kStartRootKey = 40;
inline constexpr UINT32 kStartStackKey = 42;  // the parent of the five buttons
inline constexpr UINT32 kStartRootSubKind = 0x10037;
inline constexpr UINT32 kStartStackSubKind = 0x10031;
inline constexpr UINT16 kStartButtonCount = 5;

// Boot page.
inline constexpr UINT32 kBootRootKey = 50;
inline constexpr UINT32 kBootSaveKey = 52;
inline constexpr UINT32 kBootStackKey = 56;
inline constexpr UINT32 kBootRootSubKind = 0x10050;
inline constexpr UINT32 kBootStackSubKind = 0x10053;
inline constexpr UINT32 kBootRowSubKind = 0x10054;
// The rows' styles by the icon class of their option: floppy, other, CD-ROM, USB.
inline constexpr UINT32 kBootRowFloppyStyle = 65547;
inline constexpr UINT32 kBootRowOtherStyle = 65543;
inline constexpr UINT32 kBootRowCdRomStyle = 65546;
inline constexpr UINT32 kBootRowUsbStyle = 65544;

// BBS menu.
inline constexpr UINT32 kBbsRootKey = 57;
inline constexpr UINT32 kBbsBackKey = 59;
inline constexpr UINT32 kBbsListKey = 61;
inline constexpr UINT32 kBbsRootSubKind = 0x10071;
inline constexpr UINT32 kBbsEntrySubKind = 0x10073;
inline constexpr UINT32 kBbsEntryStyle = 23;

// The pictures (image ids of the board's package): each button's look, its lit look (focused)
// and its look under the pointer.
inline constexpr UINT16 kEnterSetupImageId = 2610;
inline constexpr UINT16 kLeaveImageId = 2613;
inline constexpr UINT16 kShellImageId = 2616;
inline constexpr UINT16 kBootPageImageId = 2619;
inline constexpr UINT16 kBbsMenuImageId = 2622;
inline constexpr UINT16 kSaveImageId = 2625;
inline constexpr UINT16 kBackImageId = 2628;
inline constexpr UINT16 kLitImageOffset = 1;
inline constexpr UINT16 kHoverImageOffset = 2;

const StaticPageTable &StartPageLayoutTable();
const StaticPageTable &BootPageLayoutTable();
const StaticPageTable &BbsMenuLayoutTable();

}  // namespace vexo::pages
