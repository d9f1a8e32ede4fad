// The value records the node widgets edit: option lists with their texts, numeric limits, text
// limits, and the parts of the date and time dialogs and of the address fields.
#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/EngineRows.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/PageListBinding.h"
#include "toolkit/nodes/PageNeeds.h"
#include "toolkit/nodes/StaticItemData.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/nodes/ValueRecord.h"

namespace vexo::toolkit {
namespace {

struct PartRange {
  UINT32 Role;
  UINT16 Minimum;
  UINT16 Maximum;
};
// The edit ranges of the static date, time and address parts. The date and time fields admit
// what their page's clamping needs (a year of 1900 or 2100, an hour of 24, a day of 0); the
// page stores a real date.
constexpr PartRange kPartRanges[] = {
    {65568, 0, 9999},  // year
    {65569, 0, 99},    // month
    {65570, 0, 99},    // day
    {65571, 0, 99},    // hour
    {65572, 0, 99},    // minute
    {65573, 0, 99},    // second
    {65595, 0, 223},   // the first octet of an address
    {65603, 0, 223},
    {65607, 0, 223},
};
constexpr UINT32 kFirstOctetRole = 65595;
constexpr UINT32 kLastOctetRole = 65610;

VOID *PartRecord(UINT32 Role) {
  for (const PartRange &part : kPartRanges) {
    if (part.Role == Role) return MakeNumericRecord(DisplayFormat::Signed16, part.Minimum, part.Maximum, 1, 0);
  }
  if (Role >= kFirstOctetRole && Role <= kLastOctetRole) return MakeNumericRecord(DisplayFormat::Signed16, 0, 255, 1, 0);
  return nullptr;
}

struct TextLimit {
  UINT32 Role;
  UINT16 Maximum;
};
constexpr TextLimit kStaticTextLimits[] = {{65567, 64}, {65593, 256}, {65594, 256}, {65611, 32}};

// A 202 record of the option texts of an engine one-of (its option list rebuilt first).
VOID *OneOfRecord(NodeDescriptor *Descriptor) {
  if (EFI_ERROR(BuildOptionList(Descriptor))) return nullptr;
  const auto *options = (const EngineOptionList *)Descriptor->OptionList;
  OptionListRecord *record = MakeOptionListRecord(options->Count);
  if (record == nullptr) return nullptr;
  for (UINTN i = 0; i < record->Count; ++i) {
    record->Entries[i].Value =
        GetHiiString((EFI_HII_HANDLE)(UINTN)options->HiiHandle, options->Entries[i].StringId, nullptr);
  }
  return record;
}

// The list's data routine fills its block; the option list takes a copy of each text. The list
// box counts its options in 8 bits, so it shows the first 255.
VOID *SelfFillingListRecord(NodeDescriptor *Descriptor, StaticListData *List) {
  constexpr UINT16 kMaxShownRows = 255;
  INT32 fill = -1;
  RunStaticRoutine(Descriptor, StaticRoutine::Change, &fill);
  const auto *items = (CHAR16 *const *)(UINTN)List->Items;
  const UINT16 count = items == nullptr ? 0 : (List->Count < kMaxShownRows ? List->Count : kMaxShownRows);
  OptionListRecord *record = MakeOptionListRecord(count);
  if (record == nullptr) return nullptr;
  for (UINT16 i = 0; i < count; ++i) {
    record->Entries[i].Value = items[i] != nullptr ? DuplicateWideString(items[i]) : nullptr;
  }
  return record;
}

VOID *LengthRecord(const SetupControl *Control) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  return MakeTextLimitsRecord((UINT16)GetQuestionMinimum(op), (UINT16)GetQuestionMaximum(op));
}

}  // namespace

VOID *PageListEntries(NodeDescriptor *Descriptor) {
  PageListItems items = {nullptr, 0};
  RunStaticRoutine(Descriptor, StaticRoutine::Notify, &items);
  if (items.Texts == nullptr || items.Count == 0) return nullptr;
  OptionListRecord *record = MakeOptionListRecord(items.Count < 0xFFFF ? (UINTN)items.Count : 0xFFFF);
  if (record == nullptr) return nullptr;
  for (UINTN i = 0; i < record->Count; ++i) {
    const CHAR16 *text = items.Texts[i] != nullptr ? items.Texts[i] : u"";
    const UINTN size = StrSize16(text);
    VOID *copy = AllocateZeroPool(size);
    if (copy != nullptr) std::memcpy(copy, text, size);
    record->Entries[i].Value = copy;
  }
  return record;
}

VOID *BuildNodeValueData(LayoutNode *Node) {
  if (Node == nullptr || !HasDescriptor(Node->Descriptor)) return nullptr;
  NodeDescriptor *d = Node->Descriptor;
  if (d->Kind == kDescriptorStaticItem) {
    if (d->SubKind == kSubKindPopupList || d->SubKind == kSubKindDropList) {
      StaticListData *list = StaticListOf(d);
      return list != nullptr ? SelfFillingListRecord(d, list) : PopupListEntries();
    }
    if (d->SubKind == kSubKindPageList) return PageListEntries(d);
    for (const TextLimit &limit : kStaticTextLimits) {
      if (limit.Role == d->SubKind) return MakeTextLimitsRecord(0, limit.Maximum);
    }
    return PartRecord(d->SubKind);
  }
  if (d->Kind != kDescriptorEngineControl || d->Data == nullptr) return nullptr;
  auto *control = (SetupControl *)d->Data;
  const auto type = (ControlType)control->ControlType;
  if (d->SubKind == kSubKindPrompt) return type == ControlType::Password ? LengthRecord(control) : nullptr;
  if (d->SubKind != kSubKindValue) return nullptr;
  switch (type) {
    case ControlType::OneOf: return OneOfRecord(d);
    case ControlType::Numeric: return MakeControlNumericRecord(control, Node->DisplayFormat);
    case ControlType::Password:
    case ControlType::String: return LengthRecord(control);
    default: return nullptr;
  }
}

}  // namespace vexo::toolkit
