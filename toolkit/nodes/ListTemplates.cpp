/*
 * Handles the variable parts of a list template's control. Two lookups lead from a condition to
 * the list it belongs to: FindConditionTest yields the compared value, and FindListEntry matches a
 * variable to its action entry. FormatPromptNumber and SetControlPrompt make and store a row's own
 * prompt. The lookups return pointers to the found data, so writes through them change it in
 * place.
 */
#include "toolkit/nodes/ListTemplates.h"

#include <uefi/Ifr.h>

#include "engine/format/WideFormat.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/hii/HiiStrings.h"
#include "engine/merge/OptionLists.h"
#include <iterator>

#include <cstring>

namespace vexo::toolkit {
namespace {

constexpr UINTN kPromptFieldOffset = 2;

bool IsNumericDirective(CHAR16 C) { return C == u'd' || C == u'x' || C == u'X' || C == u'i'; }
bool IsDirectiveFlag(CHAR16 C) { return C == u'-' || C == u'0' || C == u'+' || C == u' ' || C == u','; }

}  // namespace

ActionVariableEntry *FindListEntry(UINT32 VariableIndex) {
  const SetupVariable *variable = VariableAt(gForms.Tables, VariableIndex);
  if (variable == nullptr) return nullptr;
  const UINT32 count = ActionVariableCount(gForms.Tables);
  for (UINT32 i = 0; i < count; ++i) {
    ActionVariableEntry *entry = ActionVariableAt(gForms.Tables, i);
    if (entry == nullptr || !(entry->VariableGuid == variable->VariableGuid)) continue;
    // Compares the whole name field, so bytes after the terminator must match too.
    if (std::memcmp(entry->Name, variable->Name, sizeof(entry->Name)) == 0) return entry;
  }
  return nullptr;
}

UINT8 *FindConditionTest(SetupControl *Control, UINT16 *Value) {
  UINT16 question = 0;
  auto *test = const_cast<UINT8 *>(GetConditionRefOpcode(Control, &question));
  if (test == nullptr) return nullptr;
  // EQ_ID_VAL: the value at +4; EQ_ID_VAL_LIST: the count at +4, the first value at +6.
  const UINTN at = IfrOpCode(test) == EFI_IFR_EQ_ID_VAL_OP ? 4 : 6;
  // The two value bytes must lie inside the opcode: offset 4 needs a length of at least 6, offset
  // 6 at least 8. A value list without entries therefore gives null.
  if (at + 2 > IfrOpLength(test)) return nullptr;
  if (Value != nullptr) std::memcpy(Value, test + at, 2);
  return test;
}

BOOLEAN SetControlPrompt(SetupControl *Control, const CHAR16 *Text) {
  if (Control == nullptr || Text == nullptr) return FALSE;
  const EFI_STRING_ID id = NewStringAllLanguages((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, Text);
  if (id == 0 || id == 0xFFFF) return FALSE;
  auto *op = (UINT8 *)(UINTN)Control->QuestionOpcode;
  // The opcode and the control must name the same string, because PromptText reads the opcode
  // first and uses PromptStringId only when that gives 0.
  if (op != nullptr && IfrOpLength(op) >= kPromptFieldOffset + 2) std::memcpy(op + kPromptFieldOffset, &id, 2);
  Control->PromptStringId = id;
  return TRUE;
}

VOID FormatPromptNumber(const CHAR16 *Prompt, UINT64 Number, CHAR16 *Out, UINTN OutChars) {
  if (Out == nullptr || OutChars == 0) return;
  UINTN at = 0;
  bool numbered = false;
  auto put = [&](CHAR16 c) {
    // Keeps the last slot for the terminator, so a long result is cut.
    if (at + 1 < OutChars) Out[at++] = c;
  };
  for (const CHAR16 *p = Prompt != nullptr ? Prompt : u""; *p != 0; ++p) {
    if (*p != u'%') {
      put(*p);
      continue;
    }
    if (p[1] == u'%') {
      put(u'%');
      ++p;
      continue;
    }
    // One directive: flags, width, an optional size letter and its conversion.
    const CHAR16 *start = p++;
    while (IsDirectiveFlag(*p)) ++p;
    while (*p >= u'0' && *p <= u'9') ++p;
    if (*p == u'l' || *p == u'L') ++p;
    // The text ended inside a directive, as in "50%"; going on would step past the terminator.
    if (*p == 0) break;
    if (IsNumericDirective(*p) && !numbered) {
      CHAR16 directive[16];
      const UINTN length = (UINTN)(p - start) + 1;
      if (length < std::size(directive)) {
        std::memcpy(directive, start, length * sizeof(CHAR16));
        directive[length] = 0;
        CHAR16 digits[48];
        if (FormatWideTextN(digits, std::size(digits), directive, Number) != kFormatError) {
          for (const CHAR16 *d = digits; *d != 0; ++d) put(*d);
        }
      }
      // Set even if formatting failed, so a later directive never takes the number instead.
      numbered = true;
    }
  }
  Out[at] = 0;
}

}  // namespace vexo::toolkit
