// The password dialog's page: its own keys, sub-kinds and table.
#pragma once

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

// Gives the password page's nodes and sub-kinds fixed numbers, so that the page's table and the
// code that looks for a node agree on its key, and declares the accessor to that table.
inline constexpr UINT32 kPasswordRootKey = 24;
inline constexpr UINT32 kCurrentRowKey = 29;
inline constexpr UINT32 kCurrentLabelKey = 30;
inline constexpr UINT32 kCurrentBoxKey = 31;
inline constexpr UINT32 kNewBoxKey = 34;
inline constexpr UINT32 kConfirmBoxKey = 37;
inline constexpr UINT32 kPasswordOkKey = 38;
inline constexpr UINT32 kPasswordCancelKey = 39;
inline constexpr UINT32 kPasswordRootSubKind = 0x10140;
inline constexpr UINT32 kPasswordBoxSubKind = 0x10141;

const StaticPageTable &PasswordPageTable();

}  // namespace vexo::pages
