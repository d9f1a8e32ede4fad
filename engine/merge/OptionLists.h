// The option lists of the special questions (boot and driver orders): one-position edits that
// turn a choice for one row into a whole new order.
#pragma once

#include <uefi/HiiPackage.h>
#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"

#include <functional>
#include <vector>

namespace vexo {

inline constexpr UINTN kBootOrderVariableIndex = 7;
inline constexpr UINTN kDriverOrderVariableIndex = 23;

// One-position edit of an order: Chosen is the option picked for position Position; Marker the
// list's disabled marker; OptionCount the list's length; IsHidden tells hidden options, which
// keep their places at the end of the order.
VOID EditOrder(std::vector<UINT16> &Order, UINTN Position, UINT16 Chosen, UINT16 Marker, UINTN OptionCount,
               const std::function<bool(UINT16)> &IsHidden);

// The new whole "BootOrder" / "DriverOrder" from the working copy: *Offset becomes 0, *Width
// (set by the caller to 2 x the option count) bounds the order read.
EFI_STATUS ApplyBootOrderEdit(UINT16 Chosen, UINT32 *Offset, UINT32 *Width, std::vector<UINT8> *NewValue);
EFI_STATUS ApplyDriverOrderEdit(UINT16 Chosen, UINT32 *Offset, UINT32 *Width, std::vector<UINT8> *NewValue);

// Synthesised option lists: the control's question is copied and followed by one option per
// choice (value type u16, the choice at Position flagged default) and an END.
EFI_STATUS BuildBootOptionOptions(SetupControl *Control, UINT16 Position);
EFI_STATUS BuildDriverOptionOptions(SetupControl *Control, UINT16 Position);
// Also moves a one-of question's storage offset to the current legacy group's slots.
EFI_STATUS BuildLegacyDeviceOptions(SetupControl *Control, UINT16 Position);
// One option per platform language; the question moves into the engine's own package list.
EFI_STATUS BuildLanguageOptions(SetupControl *Control);

// The string id in the package list that holds the option's name (kNoStringId on failure).
EFI_STRING_ID GetBootOptionNameStringId(UINT64 PackageList, UINTN Position);
EFI_STRING_ID GetDriverOptionNameStringId(UINT64 PackageList, UINTN Position);

// The EQ_ID_VAL / EQ_ID_VAL_LIST test of the control's SUPPRESS_IF or GRAY_OUT_IF condition
// (a NOT between them passed over) and its question id; nullptr when the condition has none.
const UINT8 *GetConditionRefOpcode(const SetupControl *Control, UINT16 *QuestionId);

}  // namespace vexo
