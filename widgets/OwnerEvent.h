// The owner events a widget sends to its owner callback, and the one routine that sends them.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {
class CSetupItem;
}

namespace vexo::widgets {

// Event codes of the owner callback's event record.
inline constexpr UINT32 kEventRowFocus = 3;       // no detail: focused; detail 3: unfocused
inline constexpr UINT32 kEventActivate = 9;
inline constexpr UINT32 kEventCancel = 13;
inline constexpr UINT32 kEventPageTick = 23;
inline constexpr UINT32 kEventFocusGained = 26;   // detail 1
inline constexpr UINT32 kEventFocusLost = 27;     // detail 0
inline constexpr UINT32 kEventPointerEntered = 28;  // detail 0
inline constexpr UINT32 kEventPointerLeft = 29;   // detail 1
inline constexpr UINT32 kEventLabelClicked = 32;
inline constexpr UINT32 kRowUnfocusedDetail = 3;

enum class FocusRule : UINT8 { ViewFocusable, Any };

// Calls the item's owner callback with the event when a callback is set, the engine descriptor
// is neither null nor all ones and (unless the rule allows any) the item's view is focusable.
// True when the callback was called.
BOOLEAN SendOwnerEvent(toolkit::CSetupItem *Item, UINT32 Event, VOID *Detail = nullptr,
                       FocusRule Rule = FocusRule::ViewFocusable);

}  // namespace vexo::widgets
