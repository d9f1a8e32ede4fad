// Expansion of a dynamic list template: one copy of the control per list entry (boot, driver
// and legacy orders, languages, hard disks, form sets, driver health), each with its compared
// value, prompt, storage offset and options, built into a row or re-attached to an old one.
#include <uefi/Ifr.h>
#include <uefi/LoadOption.h>

#include "boot/options/BootOptionLists.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/hii/HiiStrings.h"
#include "engine/merge/OptionLists.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ListTemplates.h"

#include <cstring>
#include <iterator>

namespace vexo::toolkit {
namespace {

constexpr UINTN kStorageOffsetField = 10;
constexpr UINTN kPromptChars = 128;

// The control's head, values and opcodes (the question with its scope) in new blocks; null
// when either cannot be allocated. The head is freed by the row that owns it, the opcodes with
// the engine's opcode copies.
SetupControl *CopyTemplate(SetupControl *Control) {
  const UINTN size = ControlRecordSize(Control->ValueWidth, Control->DefaultStoreCount);
  auto *copy = (SetupControl *)AllocateZeroPool(size);
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, Control, size);
  if (CopyControlOpcodes(0, copy, TRUE) == nullptr) {
    FreeAndClear(&copy);
    return nullptr;
  }
  return copy;
}

BOOLEAN IsOneOf(const SetupControl *Control) { return Control->ControlType == (UINT16)ControlType::OneOf; }

// The entry's boot option (driver option for the driver list) is hidden.
BOOLEAN IsHiddenEntry(UINT32 ListVariable, UINTN Entry) {
  const std::vector<BootOptionRecord> &list =
      ListVariable == kDriverOptionCountIndex ? gBootOptions.Driver : gBootOptions.Boot;
  return Entry < list.size() && list[Entry].IsHidden();
}

BOOLEAN SkipsEntry(const SetupControl *Control, UINT32 ListVariable, UINTN Entry) {
  const bool bootLists = ListVariable == kBootOptionCountIndex || ListVariable == kBootMenuCountIndex;
  if (bootLists && !IsOneOf(Control) && IsBootMenuEntryDisabled((UINT16)Entry, 0, FALSE, FALSE)) return TRUE;
  if (!bootLists && ListVariable != kDriverOptionCountIndex) return FALSE;
  const UINT32 own = Control->VariableIndex;
  if (own == 9 || own == 10 || own == 24 || own == 25) return FALSE;
  return IsHiddenEntry(ListVariable, Entry);
}

UINTN EntryCount(UINT32 ListVariable) {
  const SetupVariable *variable = VariableAt(gForms.Tables, ListVariable);
  if (variable != nullptr && std::memcmp(variable->Name, u"PlatformLangCodes", sizeof(u"PlatformLangCodes")) == 0)
    return 1;  // the language one-of is one row
  UINT16 count = 0;
  if (EFI_ERROR(ReadCachedValue(ListVariable, 0, sizeof(count), &count, FALSE))) return 0;
  return count;
}

// A one-of copy's prompt "as a format with one number", its storage offset and its options.
VOID PrepareOneOfCopy(SetupControl *Copy, UINT32 ListCode, UINT16 Value, UINTN Number, bool First) {
  auto *question = (UINT8 *)(UINTN)Copy->QuestionOpcode;
  CHAR16 *prompt = GetHiiString((EFI_HII_HANDLE)(UINTN)Copy->HiiHandle, GetQuestionPromptId(question), nullptr);
  CHAR16 text[kPromptChars];
  FormatPromptNumber(prompt != nullptr && prompt[0] != 0 ? prompt : u" ", Number, text, std::size(text));
  FreeAndClear(&prompt);
  SetControlPrompt(Copy, text);

  const UINT16 offset = (UINT16)(2 * Value);
  if (IfrOpLength(question) >= kStorageOffsetField + 2) std::memcpy(question + kStorageOffsetField, &offset, 2);

  bool listed = false;
  if (ListCode == kListBootMenu && Copy->VariableIndex == kBootOrderVariableIndex) {
    listed = !EFI_ERROR(BuildBootOptionOptions(Copy, Value));
  } else if (ListCode == kListLanguages) {
    if (!gHiiStrings.Languages.empty()) BuildLanguageOptions(Copy);
  } else if (ListCode == kListLegacyGroups) {
    listed = !EFI_ERROR(BuildLegacyDeviceOptions(Copy, Value));
  } else if (ListCode == kListDriverOptions && Copy->VariableIndex == kDriverOrderVariableIndex) {
    listed = !EFI_ERROR(BuildDriverOptionOptions(Copy, Value));
  }
  if (listed && !First) EvaluateControlState(Copy);
}

// Points a row and its first three children at the copy; the row takes it over.
VOID AttachCopy(LayoutNode *Row, SetupControl *Copy) {
  NodeDescriptor *d = Row->Descriptor;
  if (d->OwnsControl) FreeAndClear(&d->Data);
  d->Data = Copy;
  d->OwnsControl = 1;
  UINTN n = 0;
  for (LayoutNode *child = Row->FirstChild; child != nullptr && n < 3; child = child->NextSibling, ++n) {
    if (HasDescriptor(child->Descriptor)) child->Descriptor->Data = Copy;
  }
}

}  // namespace

BOOLEAN IsDynamicTemplate(const SetupControl *Control) {
  return Control != nullptr && GetConditionQuestionId(Control, nullptr) == kTemplateValue;
}

LayoutNode *BuildControlNodes(LayoutNode *Container, SetupControl *Control, UINT32 ListVariable, UINT8 Mode) {
  if (Container == nullptr || !IsDynamicTemplate(Control)) return nullptr;
  const ActionVariableEntry *list = FindListEntry(ListVariable);
  const UINT32 listCode = list != nullptr ? list->ActionCode : 0;
  if (list != nullptr && (list->Flags & kListFlagNotifyDriver) != 0)
    NotifyQuestionChanged((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, kNoConditionValue, 0);
  if (ListVariable == kDynamicPageEntriesIndex) RefreshCacheEntry(ListVariable);

  const UINTN count = EntryCount(ListVariable);
  const bool renumbers = IsOneOf(Control) && (ListVariable == kBootOptionCountIndex || ListVariable ==
                                                                                            kDriverOptionCountIndex);
  LayoutNode *reattach = Mode == kReattachRows ? Container : nullptr;
  UINTN skipped = 0;
  bool first = true;
  for (UINTN i = 0; i < count && i <= 0xFFFF; ++i) {
    if (Mode == kReattachRows && reattach == nullptr) break;
    if (SkipsEntry(Control, ListVariable, i)) {
      ++skipped;
      continue;
    }
    SetupControl *copy = CopyTemplate(Control);
    if (copy == nullptr) continue;
    const UINT16 value = (UINT16)(renumbers ? i - skipped : i);
    UINT8 *test = FindConditionTest(copy, nullptr);
    if (test != nullptr) std::memcpy(test + (IfrOpCode(test) == EFI_IFR_EQ_ID_VAL_OP ? 4 : 6), &value, 2);

    if (IsOneOf(copy)) PrepareOneOfCopy(copy, listCode, value, i - skipped + 1, first);
    first = false;

    if (Mode == kBuildRows) {
      BuildDynamicItemLabel(nullptr, copy, FALSE);
      LayoutNode *last = Container->FirstChild;
      while (last != nullptr && last->NextSibling != nullptr) last = last->NextSibling;
      BuildControlRow(Container, copy);
      LayoutNode *row = last != nullptr ? last->NextSibling : Container->FirstChild;
      if (row == nullptr || row->Descriptor->Data != copy) {
        FreeAndClear(&copy);
        continue;
      }
      row->Descriptor->OwnsControl = 1;
    } else {
      BuildDynamicItemLabel(reattach, copy, TRUE);
      if (HasDescriptor(reattach->Descriptor)) AttachCopy(reattach, copy);
      else FreeAndClear(&copy);
      reattach = reattach->NextSibling;
    }
  }
  // Building the rows wrote values that are not the user's changes.
  gSettingsChanged = 0;
  return reattach;
}

}  // namespace vexo::toolkit
