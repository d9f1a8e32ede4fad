// The network page of the internet update: 74 rows (keys 0xAB032 to 0xAB07D, each row's style
// id its key plus 0x800) under a dialog container, with five panels shown one at a time.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"

namespace vexo::update {

inline constexpr UINTN kNetworkPageRows = 74;

inline constexpr UINT32 kNetworkRootKey = 0xAB032;
// The panels.
inline constexpr UINT32 kTypePanelKey = 0xAB035;
inline constexpr UINT32 kPppoePanelKey = 0xAB03F;
inline constexpr UINT32 kFixedPanelKey = 0xAB049;
inline constexpr UINT32 kResultPanelKey = 0xAB071;
inline constexpr UINT32 kStatusPanelKey = 0xAB07A;
// The nodes the flow reaches.
inline constexpr UINT32 kDhcpButtonKey = 0xAB03A;
inline constexpr UINT32 kPppoeButtonKey = 0xAB03B;
inline constexpr UINT32 kFixedButtonKey = 0xAB03C;
inline constexpr UINT32 kAccountFieldKey = 0xAB044;
inline constexpr UINT32 kPasswordFieldKey = 0xAB046;
inline constexpr UINT32 kFirstOctetKey = 0xAB04E;  // the IP address's first octet
inline constexpr UINT32 kFileNameKey = 0xAB075;
inline constexpr UINT32 kDownloadingKey = 0xAB077;
inline constexpr UINT32 kDownloadOkKey = 0xAB078;
inline constexpr UINT32 kStatusLine1Key = 0xAB07B;
inline constexpr UINT32 kStatusLine2Key = 0xAB07C;
inline constexpr UINT32 kStatusOkKey = 0xAB07D;

// The field bindings by sub-kind: the account, the password, then the sixteen octets.
inline constexpr UINT32 kAccountSubKind = 0x10039;
inline constexpr UINT32 kPasswordSubKind = 0x1003A;
inline constexpr UINT32 kFirstOctetSubKind = 0x1003B;

// The key of the octet field Index (0-15: address, mask, gateway, DNS server, four each).
constexpr UINT32 OctetFieldKey(UINTN Index) { return kFirstOctetKey + (UINT32)(Index / 4) * 8 + (UINT32)(Index % 4) * 2; }

// The run-time strings.
inline constexpr EFI_STRING_ID kFileNameString = 625;
inline constexpr EFI_STRING_ID kStatusLine1String = 628;
inline constexpr EFI_STRING_ID kStatusLine2String = 629;

const toolkit::LayoutRecord (&NetworkPageLayoutTable())[kNetworkPageRows];
pages::StaticPageTable NetworkPageTable();

}  // namespace vexo::update
