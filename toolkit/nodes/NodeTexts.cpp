// The value bytes a node's widget shows: the engine prompt, help and value of a control by its
// type (a one-of's option index, writing a matching option quietly when none matches), the
// texts of the static items, and the path of page titles.
#include "boot/options/BootOptionLists.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/ColorSequences.h"
#include "engine/core/Memory.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/hii/HiiStrings.h"
#include "engine/merge/OptionLists.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "widgets/IdList.h"

#include <cstring>

namespace vexo::toolkit {
namespace {

constexpr UINTN kTextTwoField = 6;
constexpr UINTN kMaxValueWidth = 8;
constexpr UINTN kMaxPathDepth = 16;
constexpr UINTN kMaxPathChars = 256;
constexpr const CHAR16 *kPathSeparator = u" > ";

struct FixedText {
  UINT32 Role;
  const CHAR16 *Text;
};
constexpr FixedText kFixedTexts[] = {
    {65664, u"Setup"}, {65665, u"Boot "}, {65666, u"Boot Order"}, {65667, u"B"},
};
// Roles whose text is the driver's string named by the data's first word.
constexpr UINT32 kDataStringRoles[] = {65555, 65557, 65575, 65576, 65584, 65651};
constexpr UINT32 kFormTitleRole = 65540;       // the title of a form of a form set
constexpr UINT32 kBootOptionNameRole = 65620;  // the display name of a boot option
constexpr UINT32 kBootOrderStackRole = 65619;  // a reorderable boot order
// The start page's button stack: the order its block points at (TargetSize bytes).
constexpr UINT32 kStartOrderRole = 65585;
// A progress bar's value: the 32-bit percentage its page keeps (the length 0: of 100).
constexpr UINT32 kProgressBarRole = 65825;
// The edit-box dialog's field: the caller's text it edits (its target).
constexpr UINT32 kEditFieldRole = 65567;
// The search page's query box: the query buffer it edits (its target).
constexpr UINT32 kSearchQueryRole = 65611;
// A drop-down popup's list: the row its block selects.
constexpr UINT32 kDropListRole = 65578;
// The network page's fields: the account text its target holds, the password (shown empty,
// its text never handed back to a widget) and the sixteen 16-bit address octets.
constexpr UINT32 kAccountFieldRole = 65593, kPasswordFieldRole = 65594;
constexpr UINT32 kFirstOctetFieldRole = 65595, kLastOctetFieldRole = 65610;
// Roles that show nothing.
// 0x10029: a page list, whose rows are its value and whose selection stays the widget's.
constexpr UINT32 kEmptyRoles[] = {65559, 65668, 0x10029};

EFI_STATUS Give(VOID *Block, UINT32 Length, VOID **Data, UINT32 *Length_) {
  if (Block == nullptr) return EFI_OUT_OF_RESOURCES;
  *Data = Block;
  *Length_ = Length;
  return EFI_SUCCESS;
}

// A copy of the text as a pool block with its terminator.
EFI_STATUS GiveText(const CHAR16 *Text, VOID **Data, UINT32 *Length) {
  if (Text == nullptr) return EFI_NOT_FOUND;
  const UINTN size = StrSize16(Text);
  VOID *block = AllocateZeroPool(size);
  if (block != nullptr) std::memcpy(block, Text, size);
  return Give(block, (UINT32)size, Data, Length);
}

// A string of a package list (the text is the pool block the lookup made).
EFI_STATUS GiveString(EFI_HII_HANDLE List, EFI_STRING_ID Id, VOID **Data, UINT32 *Length) {
  CHAR16 *text = GetHiiString(List, Id, nullptr);
  if (text == nullptr) return EFI_NOT_FOUND;
  return Give(text, (UINT32)StrSize16(text), Data, Length);
}

EFI_STATUS GiveBytes(const VOID *Bytes, UINTN Size, UINTN Room, VOID **Data, UINT32 *Length) {
  VOID *block = AllocateZeroPool(Size + Room);
  if (block != nullptr && Bytes != nullptr) std::memcpy(block, Bytes, Size);
  return Give(block, (UINT32)Size, Data, Length);
}

EFI_HII_HANDLE ListOf(const SetupControl *Control) { return (EFI_HII_HANDLE)(UINTN)Control->HiiHandle; }

EFI_STATUS PromptText(const SetupControl *Control, VOID **Data, UINT32 *Length) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  EFI_STRING_ID id = GetQuestionPromptId(op);
  // Statements (subtitle, text) carry their prompt in the same field as questions.
  if (id == 0 && op != nullptr && (IfrOpCode(op) == EFI_IFR_SUBTITLE_OP || IfrOpCode(op) == EFI_IFR_TEXT_OP))
    id = QuestionFieldOr<UINT16>(op, 2, 0);
  if (id == 0) id = Control->PromptStringId;
  return GiveString(ListOf(Control), id, Data, Length);
}

// The option index of a one-of's current value; with no matching option the standard default
// (when an option carries it) or else the smallest option is written, quietly: this is not a
// user's change.
EFI_STATUS OneOfIndex(NodeDescriptor *Descriptor, SetupControl *Control, VOID **Data, UINT32 *Length) {
  const ControlState state = EvaluateControlState(Control);
  if (state != ControlState::Normal && state != ControlState::GrayedOut) return EFI_NOT_FOUND;
  const UINT8 *op = QuestionOpcodeOf(Control);
  const UINT32 offset = GetQuestionOffset(op, Control->HiiHandle);
  UINTN width = GetQuestionStorageWidth(Control);
  if (width > kMaxValueWidth) width = kMaxValueWidth;
  UINT64 value = 0;
  if (EFI_ERROR(ReadCachedValue(Control->VariableIndex, offset, width, &value, FALSE))) value = 0;
  if (EFI_ERROR(BuildOptionList(Descriptor))) return EFI_NOT_FOUND;
  const auto *options = (const EngineOptionList *)Descriptor->OptionList;
  UINT64 index = 0;
  const UINT32 variable = Control->VariableIndex;
  const bool fixedFirst = variable == 25 || variable == 9;
  bool found = false;
  for (UINT16 i = 0; i < options->Count && !fixedFirst; ++i) {
    if (options->Entries[i].Value == value) {
      index = i;
      found = true;
      break;
    }
  }
  const bool orders = variable == kBootOrderVariableIndex || variable == kDriverOrderVariableIndex;
  if (!found && !fixedFirst && !orders && options->Count > 0) {
    bool defaulted = false;
    if (Control->ValueWidth != 0) {
      UINT64 standard = 0;
      std::memcpy(&standard, ControlStandardDefault(Control), Control->ValueWidth < 8 ? Control->ValueWidth : 8);
      for (UINT16 i = 0; i < options->Count; ++i) {
        if (options->Entries[i].Value != standard) continue;
        WriteCachedValueQuiet(variable, offset, width < 2 ? width : 2, &standard);
        index = i;
        defaulted = true;
        break;
      }
    }
    if (!defaulted) {
      UINT16 smallest = 0;
      for (UINT16 i = 1; i < options->Count; ++i) {
        if (options->Entries[i].Value < options->Entries[smallest].Value) smallest = i;
      }
      const UINT64 written = options->Entries[smallest].Value;
      WriteCachedValueQuiet(variable, offset, width, &written);
      index = smallest;
    }
  }
  return GiveBytes(&index, sizeof(index), 0, Data, Length);
}

EFI_STATUS EngineValueText(NodeDescriptor *Descriptor, SetupControl *Control, VOID **Data, UINT32 *Length) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  switch ((ControlType)Control->ControlType) {
    case ControlType::Text:
      return GiveString(ListOf(Control), QuestionFieldOr<UINT16>(op, kTextTwoField, 0), Data, Length);
    case ControlType::Date:
    case ControlType::Time: {
      EFI_TIME time{};
      if (EFI_ERROR(ReadDateTimeValue(Control, &time))) return EFI_NOT_FOUND;
      return GiveBytes(&time, sizeof(time), 0, Data, Length);
    }
    case ControlType::OneOf:
      return OneOfIndex(Descriptor, Control, Data, Length);
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::String: {
      const UINTN width = GetQuestionStorageWidth(Control);
      VOID *bytes = AllocateZeroPool(width + sizeof(CHAR16));  // a string keeps a terminator
      if (bytes == nullptr) return EFI_OUT_OF_RESOURCES;
      if (width > 0) ReadCachedValue(Control->VariableIndex, GetQuestionOffset(op, Control->HiiHandle), width, bytes, FALSE);
      return Give(bytes, (UINT32)width, Data, Length);
    }
    case ControlType::Password:
      return GiveBytes(nullptr, GetQuestionStorageWidth(Control), 0, Data, Length);
    default:
      return EFI_NOT_FOUND;
  }
}

EFI_STATUS StaticText(const NodeDescriptor *Descriptor, VOID **Data, UINT32 *Length) {
  const UINT32 role = Descriptor->SubKind;
  for (UINT32 empty : kEmptyRoles) {
    if (empty == role) return EFI_NOT_FOUND;
  }
  for (const FixedText &fixed : kFixedTexts) {
    if (fixed.Role == role) return GiveText(fixed.Text, Data, Length);
  }
  if (role == kDropListRole) {
    // The 8-byte option index of the row its block selects.
    const StaticListData *list = StaticListOf(const_cast<NodeDescriptor *>(Descriptor));
    if (list == nullptr) return EFI_NOT_FOUND;
    const UINT64 index = list->Selected;
    return GiveBytes(&index, sizeof(index), 0, Data, Length);
  }
  if (role == kEditFieldRole || role == kSearchQueryRole) {
    const StaticItemRoutines *field = StaticRoutinesOf(const_cast<NodeDescriptor *>(Descriptor));
    if (field == nullptr || field->Target == 0) return EFI_NOT_FOUND;
    return GiveText((const CHAR16 *)(UINTN)field->Target, Data, Length);
  }
  if (role == kAccountFieldRole || role == kPasswordFieldRole ||
      (role >= kFirstOctetFieldRole && role <= kLastOctetFieldRole)) {
    const StaticItemRoutines *field = StaticRoutinesOf(const_cast<NodeDescriptor *>(Descriptor));
    if (field == nullptr || field->Target == 0) return EFI_NOT_FOUND;
    if (role == kAccountFieldRole) return GiveText((const CHAR16 *)(UINTN)field->Target, Data, Length);
    if (role == kPasswordFieldRole) return GiveText(u"", Data, Length);
    return GiveBytes((const VOID *)(UINTN)field->Target, sizeof(UINT16), 0, Data, Length);
  }
  if (role == kProgressBarRole) {
    const StaticItemRoutines *bar = StaticRoutinesOf(const_cast<NodeDescriptor *>(Descriptor));
    if (bar == nullptr || bar->Target == 0 || bar->TargetSize < sizeof(UINT32)) return EFI_NOT_FOUND;
    VOID *block = AllocateZeroPool(sizeof(UINT32));
    if (block != nullptr) std::memcpy(block, (const VOID *)(UINTN)bar->Target, sizeof(UINT32));
    return Give(block, 0, Data, Length);
  }
  for (UINT32 dataRole : kDataStringRoles) {
    if (dataRole != role) continue;
    if (Descriptor->Data == nullptr) return EFI_NOT_FOUND;
    UINT16 id;
    std::memcpy(&id, Descriptor->Data, sizeof(id));
    return GiveString(kOwnPackageList, id, Data, Length);
  }
  if (role == kSubKindQuestionItem) {
    // The question's prompt from the question's own package, without colour sequences.
    const QuestionItemData *item = QuestionItemOf(const_cast<NodeDescriptor *>(Descriptor));
    if (item == nullptr || item->Control == 0) return EFI_NOT_FOUND;
    const auto *control = (const SetupControl *)(UINTN)item->Control;
    CHAR16 *text = GetHiiString(ListOf(control), item->Routines.Header.StringId, nullptr);
    if (text == nullptr) return EFI_NOT_FOUND;
    CHAR16 *plain = StripColorSequences(text);
    FreeAndClear(&text);
    if (plain == nullptr) return EFI_OUT_OF_RESOURCES;
    return Give(plain, (UINT32)StrSize16(plain), Data, Length);
  }
  if (role == kFormTitleRole && Descriptor->Data != nullptr) {
    const auto *tab = static_cast<const FormTabData *>(Descriptor->Data);
    if (tab->Routines.Header.BlockSize < sizeof(FormTabData)) return EFI_NOT_FOUND;
    const FormReference form{tab->FormId, tab->FormSetGuid};
    const SetupPage *page = FindPageByFormAndGuid(form);
    if (page == nullptr) return EFI_NOT_FOUND;
    return GiveString((EFI_HII_HANDLE)(UINTN)page->HiiHandle, page->TitleStringId, Data, Length);
  }
  if (role == kBootOrderStackRole) {
    // The stack's ids: the option numbers of its rows, in their shown order.
    const BootOrderStackData *stack = BootOrderStackOf(const_cast<NodeDescriptor *>(Descriptor));
    if (stack == nullptr || stack->ShownOrder == 0) return EFI_NOT_FOUND;
    UINT32 length = 0;
    VOID *list = widgets::MakeIdList((const UINT16 *)(UINTN)stack->ShownOrder, stack->ShownCount, &length);
    return Give(list, length, Data, Length);
  }
  if (role == kStartOrderRole) {
    const StaticItemRoutines *stack = StaticRoutinesOf(const_cast<NodeDescriptor *>(Descriptor));
    if (stack == nullptr || stack->Target == 0) return EFI_NOT_FOUND;
    const UINT16 *order = *(const UINT16 *const *)(UINTN)stack->Target;
    if (order == nullptr) return EFI_NOT_FOUND;
    UINT32 length = 0;
    VOID *list = widgets::MakeIdList(order, (UINT16)(stack->TargetSize / sizeof(UINT16)), &length);
    return Give(list, length, Data, Length);
  }
  if (role == kBootOptionNameRole && Descriptor->Data != nullptr) {
    UINT16 number;
    std::memcpy(&number, Descriptor->Data, sizeof(number));
    const BootOptionRecord *option = FindBootOption(number);
    return option != nullptr ? GiveText(GetBootOptionName(option), Data, Length) : EFI_NOT_FOUND;
  }
  if (role == kSubKindPageTitle) {
    CHAR16 *path = BuildPagePathText(gToolkit.Pages.EnginePageIndex);
    if (path == nullptr) return EFI_NOT_FOUND;
    return Give(path, (UINT32)StrSize16(path), Data, Length);
  }
  const EFI_TIME &t = gToolkit.Pages.EditedTime;
  const UINT16 parts[] = {t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second};
  if (role >= 65568 && role <= 65573) return GiveBytes(&parts[role - 65568], 2, 0, Data, Length);
  return GiveString(kOwnPackageList, (EFI_STRING_ID)(role & 0xFFFF), Data, Length);
}

}  // namespace

EFI_STATUS BuildNodeDisplayText(const NodeDescriptor *Descriptor, VOID **Data, UINT32 *Length) {
  if (Data == nullptr || Length == nullptr) return EFI_INVALID_PARAMETER;
  *Data = nullptr;
  *Length = 0;
  if (!HasDescriptor(Descriptor)) return EFI_NOT_FOUND;
  if (Descriptor->Kind == kDescriptorStaticItem) return StaticText(Descriptor, Data, Length);
  if (Descriptor->Kind != kDescriptorEngineControl || Descriptor->Data == nullptr) return EFI_NOT_FOUND;
  auto *control = (SetupControl *)Descriptor->Data;
  switch (Descriptor->SubKind) {
    case kSubKindPrompt:
      return PromptText(control, Data, Length);
    case kSubKindHelp:
      return GiveString(ListOf(control), control->HelpStringId, Data, Length);
    case kSubKindValue:
      return EngineValueText(const_cast<NodeDescriptor *>(Descriptor), control, Data, Length);
    default:
      return EFI_NOT_FOUND;  // readouts are filled by the page's readout routine
  }
}

CHAR16 *BuildPagePathText(UINT16 PageIndex) {
  // The chain from the page up to its first parent, then its titles from the top down.
  const SetupPage *chain[kMaxPathDepth];
  UINTN depth = 0;
  for (const SetupPage *page = PageAt(gForms.Tables, PageIndex); page != nullptr && depth < kMaxPathDepth;) {
    chain[depth++] = page;
    // A parent id of 0 or 1 ends the path.
    if (page->ParentPageId <= 1) break;
    const SetupPage *parent = nullptr;
    for (UINT32 i = 0; i < PageCount(gForms.Tables) && parent == nullptr; ++i) {
      const SetupPage *p = PageAt(gForms.Tables, i);
      if (p != nullptr && p->PageId == page->ParentPageId && p != page) parent = p;
    }
    page = parent;
  }
  if (depth == 0) return nullptr;
  CHAR16 path[kMaxPathChars] = {};
  UINTN at = 0;
  auto append = [&](const CHAR16 *text) {
    for (; text != nullptr && *text != 0 && at + 1 < kMaxPathChars; ++text) path[at++] = *text;
  };
  while (depth > 0) {
    const SetupPage *page = chain[--depth];
    CHAR16 *title = GetHiiString((EFI_HII_HANDLE)(UINTN)page->HiiHandle, page->TitleStringId, nullptr);
    append(title);
    FreeAndClear(&title);
    if (depth > 0) append(kPathSeparator);
  }
  VOID *copy = nullptr;
  UINT32 length = 0;
  GiveText(path, &copy, &length);
  return (CHAR16 *)copy;
}

}  // namespace vexo::toolkit
