// The engine as the caller of the HII Config Access Callback of interactive questions: form
// open, retrieve and close, CHANGING then CHANGED for a change, the default actions; the value
// a driver returns is written back into the variable cache, a refused change keeps the old one.
#pragma once

#include <uefi/HiiConfig.h>

#include "engine/forms/SetupDataFormat.h"

namespace vexo {

// Engine actions (the last argument of CallControlCallback).
inline constexpr UINTN kEngineActionChange = 1;
inline constexpr UINTN kEngineActionRetrieve = 2;
inline constexpr UINTN kEngineActionFormOpen = 3;
inline constexpr UINTN kEngineActionFormClose = 4;
inline constexpr UINTN kEngineActionDefaultStandard = 0x1000;
inline constexpr UINTN kEngineActionDefaultManufacturing = 0x1001;

EFI_STATUS CallConfigAccess(EFI_HII_HANDLE PackageList, EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE *Value,
                            EFI_BROWSER_ACTION Action);
EFI_STATUS CallControlCallback(SetupControl *Control, EFI_QUESTION_ID QuestionId, UINTN Ignored, UINTN EngineAction);
EFI_STATUS CallActionCallback(SetupControl *Control, EFI_QUESTION_ID QuestionId);
VOID CallFormCallbacks(UINTN EngineAction);

// The value of an interactive control from before a change, and a typed password that is not
// in the cache yet; each lives until the end of the next CallControlCallback.
VOID KeepOldValue(const SetupControl *Control);
VOID KeepPendingValue(const SetupControl *Control, const VOID *Value);

// Empties the string in every language of the package list.
VOID ClearStringEveryLanguage(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id);

ControlState EvaluateOptionState(const SetupControl *Control, const UINT8 *ConditionStart, const UINT8 *Option);

// A driver's action request: the confirmations, or the save or discard of the current form.
EFI_STATUS HandleActionRequest(EFI_BROWSER_ACTION_REQUEST Request);

}  // namespace vexo
