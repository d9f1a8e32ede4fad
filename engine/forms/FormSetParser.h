// The form-set parser: turns the IFR of one form package into pages, controls, variables and
// form-set records appended to the table builders of the engine state.
#pragma once

#include <uefi/Ifr.h>

#include "engine/forms/FormsState.h"

namespace vexo {


// Parses the form package of Record and sets its parsed flag. EFI_UNSUPPORTED for a package
// that is not a forms package, EFI_ABORTED for a form set of another class (no pages), and
// EFI_INVALID_PARAMETER when the IFR is malformed (the walk ends there).
EFI_STATUS ParseFormSet(HiiHandleRecord &Record);

// Width and bytes of a typed IFR value that lies inside the opcode Op; Value points at the value
// within Op. Type OTHER takes the constant of a VALUE expression that opens Op's scope.
// Width receives 0 when no value can be read. AskedWidth serves the buffer and reference types.
VOID ExtractTypedValue(UINT8 Type, const UINT8 *Value, const UINT8 *Op, const UINT8 *End, UINTN AskedWidth,
                       UINTN *Width, UINT8 Buffer[22]);

// The control type of a CHECKBOX question: the board's check box when a GUID opcode of the
// board's check-box GUID lies in its scope, else the plain check box.
ControlType CheckBoxTypeOf(const UINT8 *Op, const UINT8 *End);

// True when a variable is served by UEFI variable services rather than config routing.
bool IsUefiServedVariable(UINTN VariableIndex, UINT32 VariableFlags);

inline constexpr UINTN kMaxSupportedVariables = 300;
inline constexpr UINT32 kMaxPageControls = 0xFFFE;
inline constexpr UINT32 kRootEntriesBeforeGap = 7;

}  // namespace vexo
