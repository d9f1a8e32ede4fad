// The pieces of a dynamic list template that the row builder, the labels and the special
// controls share: the list entry of the variable its condition tests, the compared value, and
// the prompt of a copy.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"

namespace vexo::toolkit {

// Kinds of list (the action code of the list variable's entry).
inline constexpr UINT32 kListBootMenu = 1;
inline constexpr UINT32 kListLegacyActions = 2;
inline constexpr UINT32 kListDynamicPages = 3;
inline constexpr UINT32 kListLanguages = 5;
inline constexpr UINT32 kListLegacyGroups = 7;
inline constexpr UINT32 kListHardDisks = 8;
inline constexpr UINT32 kListFormSetRoots = 14;
inline constexpr UINT32 kListDriverHealth = 16;
inline constexpr UINT32 kListDriverHealthChildren = 17;
inline constexpr UINT32 kListDriverOptions = 18;

// Flags of a list entry.
inline constexpr UINT8 kListFlagList = 0x01;
inline constexpr UINT8 kListFlagLaunch = 0x02;
inline constexpr UINT8 kListFlagPathList = 0x04;
inline constexpr UINT8 kListFlagNotifyDriver = 0x08;

// Engine variable indexes the lists use.
inline constexpr UINT32 kBootOptionCountIndex = 11;
inline constexpr UINT32 kBootMenuCountIndex = 12;
inline constexpr UINT32 kDriverOptionCountIndex = 22;
inline constexpr UINT32 kDynamicPageEntriesIndex = 4;
inline constexpr UINT16 kTemplateValue = 0xFFFF;

// The entry of the action-variable list whose GUID and name are the variable's; null when none.
ActionVariableEntry *FindListEntry(UINT32 VariableIndex);
// The compared value of the control's condition (the test of its first SUPPRESS_IF or
// GRAY_OUT_IF) and the test itself (writable in copies); null when there is none.
UINT8 *FindConditionTest(SetupControl *Control, UINT16 *Value);
// Makes the text a new string of the control's package list in every language, and the prompt
// of the control's question; FALSE when no string could be made.
BOOLEAN SetControlPrompt(SetupControl *Control, const CHAR16 *Text);
// The prompt with exactly one number substituted: the first numeric directive (%d, %i, %x, %X
// with flags and width) takes it, every other directive is dropped, "%%" stays a '%'.
VOID FormatPromptNumber(const CHAR16 *Prompt, UINT64 Number, CHAR16 *Out, UINTN OutChars);

}  // namespace vexo::toolkit
