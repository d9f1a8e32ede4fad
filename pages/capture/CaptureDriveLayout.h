// The capture's drive popup: a veil and a band over the screen, the title, a separator, the
// list of USB drives and a Cancel button, with the save confirmation's looks.
#pragma once

#include <uefi/Uefi.h>

#include "pages/builder/PageBuilder.h"

namespace vexo::pages {

inline constexpr UINT32 kCaptureRootStyle = 40970;
inline constexpr UINT32 kCaptureListStyle = 40977;
inline constexpr UINT32 kCaptureCancelStyle = 40979;

const StaticPageTable &CaptureDrivePageTable();

}  // namespace vexo::pages
