// The widget, value and sub-kind codes the fixed pages' layout tables name most, once.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/NodeCodes.h"

namespace vexo::pages::layout {

using toolkit::Code;

inline constexpr UINT32 kText = Code(toolkit::ValueKind::Text);
inline constexpr UINT32 kPage = Code(toolkit::WidgetKind::PageContainer);
inline constexpr UINT32 kImage = Code(toolkit::WidgetKind::ImageBox);
inline constexpr UINT32 kLabel = Code(toolkit::WidgetKind::TextLabel);
inline constexpr UINT32 kButton = Code(toolkit::WidgetKind::Button);
inline constexpr UINT32 kHList = Code(toolkit::WidgetKind::HorizontalListContainer);
inline constexpr UINT32 kVList = Code(toolkit::WidgetKind::VerticalListContainer);
inline constexpr UINT32 kRow = Code(toolkit::WidgetKind::RowContainer);

inline constexpr UINT32 kSubKindText = 0x10013;        // a plain text
inline constexpr UINT32 kSubKindNotifyText = 0x10015;  // a text or button whose press runs its routine
inline constexpr UINT32 kSubKindToolButton = 0x10028;  // a button that also reports the pointer

}  // namespace vexo::pages::layout
