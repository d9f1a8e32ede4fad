// The save confirmation's and the last-modified popup's pages: their own keys, style ids and
// tables. Both are one tree: a veil, a band, a column with the title, the text, a separator and
// the list, and the buttons below it.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kChangeListRootSubKind = 0x10100;
inline constexpr UINT32 kChangeListSubKind = 0x1001E;

inline constexpr UINT32 kChangeRootKey = 0xA000;
inline constexpr UINT32 kChangeVeilKey = 0xA001;
inline constexpr UINT32 kChangeBandKey = 0xA002;
inline constexpr UINT32 kChangeColumnKey = 0xA003;
inline constexpr UINT32 kChangeTitleKey = 0xA004;
inline constexpr UINT32 kChangeSeparatorKey = 0xA005;
inline constexpr UINT32 kChangeTextKey = 0xA006;
inline constexpr UINT32 kChangeListKey = 0xA007;
// The save page's Ok and Cancel; the last-modified page's Cancel takes the Ok's key.
inline constexpr UINT32 kSaveOkKey = 0xA008;
inline constexpr UINT32 kSaveCancelKey = 0xA009;
inline constexpr UINT32 kLastModifiedCancelKey = 0xA008;

inline constexpr UINT32 kSaveOkStyle = 40978;
inline constexpr UINT32 kSaveCancelStyle = 40979;
inline constexpr UINT32 kLastModifiedCancelStyle = 40977;

const StaticPageTable &SaveChangesPageTable();
const StaticPageTable &LastModifiedPageTable();

}  // namespace vexo::pages
