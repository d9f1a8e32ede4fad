// Properties of a control read from its question opcode (prompt, help, limits, width, storage
// offset, options) and the lookups of questions, variables and condition tests. An accessor
// given no opcode, or an opcode it does not apply to, gives 0.
#pragma once

#include <uefi/Ifr.h>

#include <vector>

#include "engine/forms/FormsState.h"
#include "engine/forms/IfrWalk.h"

namespace vexo {

struct VariableCacheEntry;
class NameValueStores;

EFI_STRING_ID GetQuestionPromptId(const UINT8 *Op);
EFI_STRING_ID GetQuestionHelpId(const UINT8 *Op);
EFI_STRING_ID GetTitleStringId(const UINT8 *Op);
UINT64 GetQuestionMinimum(const UINT8 *Op);
UINT64 GetQuestionMaximum(const UINT8 *Op);
UINT64 GetQuestionStep(const UINT8 *Op);
UINTN GetQuestionWidth(const UINT8 *Op);
// The storage offset (+10); 0 for a question of a name/value variable of that package list.
// A walk over many questions passes the name/value stores it read once; without them the
// variable list is scanned.
UINT16 GetQuestionOffset(const UINT8 *Op, UINT64 HiiHandle, const NameValueStores *Stores = nullptr);
UINTN GetControlValueWidth(const SetupControl *Control);
// Bytes a question's value takes in its variable: an ordered list's element width times its
// entries, otherwise the question's own width.
UINTN GetQuestionStorageWidth(const SetupControl *Control);

// A field of a question opcode, bounded by the opcode's length and, for an opcode in a known
// package copy, by the end of that package: a length byte that claims more than the package
// holds gives Fallback.
template <class T>
T QuestionFieldOr(const UINT8 *Op, UINTN Offset, T Fallback) {
  if (Op == nullptr || Offset + sizeof(T) > IfrOpLength(Op)) return Fallback;
  const UINT8 *limit = FindOpcodeLimit(Op);
  if (limit != nullptr && (UINTN)(limit - Op) < Offset + sizeof(T)) return Fallback;
  T value;
  __builtin_memcpy(&value, Op + Offset, sizeof(T));
  return value;
}

inline const UINT8 *QuestionOpcodeOf(const SetupControl *Control) {
  return (const UINT8 *)(UINTN)Control->QuestionOpcode;
}
inline const UINT8 *ConditionChainOf(const SetupControl *Control) {
  return (const UINT8 *)(UINTN)Control->ConditionChain;
}

struct QuestionOptions {
  UINT64 PackageList = 0;  // the package list whose strings the ids name (0: the engine's own)
  std::vector<EFI_STRING_ID> Strings;
  std::vector<UINT64> Values;
  bool HasCallback = false;
  EFI_QUESTION_ID QuestionId = 0;
};

// Check box: "Disabled"/"Enabled" (strings 6 and 5 of the engine's own list); ONE_OF and
// ORDERED_LIST: the options not hidden by a SUPPRESS_IF of the question's scope.
EFI_STATUS GetQuestionOptions(const SetupControl *Control, QuestionOptions *Options);
inline constexpr EFI_STRING_ID kEnabledStringId = 5;
inline constexpr EFI_STRING_ID kDisabledStringId = 6;

// Type code and width of the first visible option: 1/2, 2/4, 3/8, else 0/1.
VOID GetOptionValueType(const SetupControl *Control, UINT8 *Type, UINTN *Width);

// The value of the first EQ_ID_VAL after the innermost SUPPRESS_IF around Op; -1 when Chain is
// not a SUPPRESS_IF or its scope closes first.
INTN FindSuppressQuestionId(const UINT8 *Chain, const UINT8 *Op, const UINT8 *End);

// The control with QuestionId on the page, else on another page of the same package list.
SetupControl *FindQuestionControl(EFI_QUESTION_ID QuestionId, UINTN PageIndex, UINTN *FoundPage = nullptr);

UINT32 GetConditionVariableIndex(const SetupControl *Control);
inline constexpr UINT16 kNoConditionValue = 0xFFFE;
UINT16 GetConditionQuestionId(const SetupControl *Control, ActionVariableEntry **Entry);

EFI_STATUS FindVariableByVarStore(UINT16 VarStoreId, const SetupControl *Control, UINT32 *Index);

bool FindSetupVarStore(const EFI_GUID &Guid, UINT32 *Index);

// 1 when the question's value is stored encoded (the engine's password variables 5 and 6, or a
// row of the encoded-question table); else 0.
UINT8 IsPasswordEncoded(const SetupControl *Control);

// Display width of a string (the widest of its CR LF lines) in text cells; 0 when it is missing.
UINTN GetStringColumns(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id);
UINTN GetTextBlockColumns(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id);

// Sets the text in every platform language in turn, each taking the id the previous one gave;
// returns the final id.
EFI_STRING_ID SetStringEveryLanguage(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, const CHAR16 *Text);

// Copies the bytes from the control's condition chain to its question opcode, and that opcode,
// into a new pool block with Room x 28 spare bytes after them, and points the control at the
// copies. Returns the question's copy (nullptr when there is no question or no memory). The
// block stays registered as an opcode range until ReleaseOpcodeCopies(). WithScope also copies
// the question's scope up to its END (up to the package's end when the END is missing).
UINT8 *CopyControlOpcodes(UINTN Room, SetupControl *Control, BOOLEAN WithScope = FALSE);
inline constexpr UINTN kOptionOpcodeRoom = 28;
VOID ReleaseOpcodeCopies();

// Dates and times in their home: the real-time clock, the wake-up time or the working copy.
EFI_STATUS ReadDateTimeValue(const SetupControl *Control, EFI_TIME *Time);
EFI_STATUS WriteDateTimeValue(const SetupControl *Control, const EFI_TIME &Time);

// Re-reads the control's bytes from its store (UEFI variable or config routing). A changed
// value replaces the working copy without marking the settings changed; an unchanged one of an
// interactive control gets its RETRIEVE callback. Dates and times kept in the clock: nothing.
EFI_STATUS ReadControlValue(SetupControl *Control);

// Sends CHANGED with a 64-bit value to the Config Access of the package list's driver.
EFI_STATUS NotifyQuestionChanged(EFI_HII_HANDLE PackageList, EFI_QUESTION_ID QuestionId, UINT64 Value);

// An ACTION's non-empty configuration string goes to Config Routing; other controls: success.
EFI_STATUS RouteActionConfig(const SetupControl *Control);

// A fresh snapshot with the control defaults (manufacturing when Flags & 0x20, else standard)
// written over the variables that live in driver varstores.
EFI_STATUS BuildDefaultsFromControls(VariableCacheEntry **Copy, UINT32 Flags);

}  // namespace vexo
