// A new value of a fixed page's static item (event 9): by the item's sub-kind the value goes
// into the page's state (an index, a byte, an address octet, a text field, the start page's
// order, a boot order merged by option number, the edited date and time) or to the item's own
// routines; a boot-menu entry boots.
#include <cstring>
#include <iterator>

#include "boot/options/BootOrderMerge.h"
#include "boot/options/LaunchLoadOption.h"
#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/ItemEventHandlers.h"
#include "toolkit/nodes/LaunchScene.h"
#include "toolkit/nodes/NodeWidgets.h"

namespace vexo::toolkit {
namespace {

enum class StaticEffect : UINT8 {
  Notify,        // the notify routine
  Value,         // the value routine with the detail
  SelectIndex,   // the detail's 16-bit index, refresh, the change routine
  ByteValue,     // the detail's byte, refresh, the change routine
  ByteChoice,    // the same, the change routine with 0
  Text,          // the detail text into the page's text field, the change routine
  Octet223,      // an address octet at most 223
  Octet255,      // an octet at most 255
  EditedTime,    // the date dialog's field, clamped, then the notify routine
  BootOrder,     // a boot-order stack's new order merged into the whole order, the change routine
  StartOrder,    // the start page's order copied, the change routine
  BootEntry,     // the boot-menu entry booted, the change routine
};

struct StaticRow {
  UINT32 First;
  UINT32 Last;
  StaticEffect Effect;
};

// Sub-kinds outside every row run the change routine.
constexpr StaticRow kStaticValueTable[] = {
    {65539, 65540, StaticEffect::Notify},
    {65546, 65549, StaticEffect::Notify},
    {65557, 65557, StaticEffect::Notify},
    {65560, 65560, StaticEffect::Notify},
    {65574, 65576, StaticEffect::Notify},  // 65574, and the notify items 65575 and 65576
    {65620, 65620, StaticEffect::Notify},
    {266241, 266241, StaticEffect::Value},
    {266242, 266242, StaticEffect::SelectIndex},
    {266243, 266243, StaticEffect::ByteValue},
    {266244, 266244, StaticEffect::ByteChoice},
    {65566, 65566, StaticEffect::Value},
    {65577, 65577, StaticEffect::Value},
    {65567, 65567, StaticEffect::Text},
    {65593, 65594, StaticEffect::Text},
    {65611, 65611, StaticEffect::Text},
    {65595, 65595, StaticEffect::Octet223},
    {65603, 65603, StaticEffect::Octet223},
    {65607, 65607, StaticEffect::Octet223},
    {65596, 65602, StaticEffect::Octet255},
    {65604, 65606, StaticEffect::Octet255},
    {65608, 65610, StaticEffect::Octet255},
    {65568, 65573, StaticEffect::EditedTime},
    {65619, 65619, StaticEffect::BootOrder},
    {65585, 65585, StaticEffect::StartOrder},
    {65651, 65651, StaticEffect::BootEntry},
};
static_assert(std::size(kStaticValueTable) == 25);
// 65578, a drop-down popup's list, is not in the table: its chosen row goes to its routine.

const StaticRow *FindStaticRow(UINT32 SubKind) {
  for (const StaticRow &row : kStaticValueTable) {
    if (SubKind >= row.First && SubKind <= row.Last) return &row;
  }
  return nullptr;
}

constexpr UINT32 kYearPart = 65568;  // then month, day, hour, minute, second

constexpr UINT8 kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

BOOLEAN IsLeapYear(UINT16 Year) { return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0; }


VOID RefreshShownPage() { UpdateAndRefresh(gToolkit.Pages.ShownRoot); }

// The detail as an unsigned number (the edit box reports numbers as 64-bit values).
UINT64 NumberOf(const VOID *Detail) {
  UINT64 number = 0;
  if (Detail != nullptr) std::memcpy(&number, Detail, sizeof(number));
  return number;
}

VOID SetOctet(StaticItemRoutines *Data, const VOID *Detail, UINT64 Maximum) {
  if (Data == nullptr || Data->Target == 0 || Detail == nullptr) return;
  const UINT64 number = NumberOf(Detail);
  *reinterpret_cast<UINT8 *>(Data->Target) = (UINT8)(number > Maximum ? Maximum : number);
}

// The detail text, cut to the field and terminated.
VOID CopyText(StaticItemRoutines *Data, const CHAR16 *Detail) {
  if (Data == nullptr || Data->Target == 0 || Detail == nullptr) return;
  const UINTN room = Data->TargetSize / sizeof(CHAR16);
  if (room == 0) return;
  auto *field = reinterpret_cast<CHAR16 *>(Data->Target);
  UINTN i = 0;
  for (; i + 1 < room && Detail[i] != 0; ++i) field[i] = Detail[i];
  field[i] = 0;
}

// The detail's Size bytes into the list the target points at, allocated on first use.
VOID CopyList(StaticItemRoutines *Data, const VOID *Detail, UINTN Size) {
  if (Data == nullptr || Data->Target == 0 || Detail == nullptr || Size == 0) return;
  auto **list = reinterpret_cast<UINT8 **>(Data->Target);
  if (*list == nullptr) *list = static_cast<UINT8 *>(AllocateZeroPool(Size));
  if (*list == nullptr) return;
  std::memcpy(*list, Detail, Size);
}

// The stack reported its rows' option numbers in their new order: they take the slots those
// entries held in the order being edited (the first time, the order the rows were made from);
// an order that does not name the stack's rows changes nothing.
VOID MergeStackOrder(NodeDescriptor *Descriptor, const VOID *Detail) {
  BootOrderStackData *stack = BootOrderStackOf(Descriptor);
  if (stack == nullptr || Detail == nullptr || stack->EditedOrder == 0 || stack->EditedSize == 0) return;
  auto **edited = reinterpret_cast<UINT16 **>(stack->EditedOrder);
  auto *editedSize = reinterpret_cast<UINTN *>(stack->EditedSize);
  const UINTN count = stack->FullCount;
  const UINTN bytes = count * sizeof(UINT16);
  const auto *reported = static_cast<const UINT16 *>(Detail);
  if (count == 0) return;
  if (*edited != nullptr && *editedSize == bytes) {
    if (EFI_ERROR(boot::MergeReorderedBootOrder(*edited, count, reported, stack->ShownCount, *edited))) return;
  } else {
    const auto *full = (const UINT16 *)(UINTN)stack->FullOrder;
    auto *order = static_cast<UINT16 *>(AllocateZeroPool(bytes));
    if (full == nullptr || order == nullptr ||
        EFI_ERROR(boot::MergeReorderedBootOrder(full, count, reported, stack->ShownCount, order))) {
      FreeAndClear(&order);
      return;
    }
    FreeAndClear(edited);
    *edited = order;
    *editedSize = bytes;
  }
  if (stack->ShownOrder != 0) {
    std::memcpy((VOID *)(UINTN)stack->ShownOrder, reported, stack->ShownCount * sizeof(UINT16));
  }
  RunStaticRoutine(Descriptor, StaticRoutine::Change, *edited);
}

VOID BootEntry(StaticItemRoutines *Data) {
  if (Data == nullptr) return;
  const LaunchScene scene = BeforeLaunch();
  LaunchBootMenuEntry((UINT16)Data->EntryId, 0);
  AfterLaunch(scene);
}

}  // namespace

UINT8 MonthLength(UINT16 Year, UINT8 Month) {
  if (Month < 1 || Month > 12) return 31;
  return Month == 2 && IsLeapYear(Year) ? 29 : kMonthDays[Month - 1];
}

VOID SetEditedTimePart(EFI_TIME *Time, UINT32 SubKind, UINT64 Value) {
  if (Time == nullptr) return;
  const UINT64 v = Value;
  switch (SubKind) {
    case kYearPart:
      // The day stays as it is while the year changes; the save lowers it when it must.
      Time->Year = (UINT16)(v < 1998 ? 1998 : v > 2097 ? 2097 : v);
      return;
    case kYearPart + 1: {
      Time->Month = (UINT8)(v < 1 ? 1 : v > 12 ? 12 : v);
      const UINT8 days = MonthLength(Time->Year, Time->Month);
      if (Time->Day > days) Time->Day = days;
      return;
    }
    case kYearPart + 2: {
      const UINT8 days = MonthLength(Time->Year, Time->Month);
      Time->Day = (UINT8)(v < 1 ? 1 : v > days ? days : v);
      return;
    }
    case kYearPart + 3: Time->Hour = (UINT8)(v > 23 ? 0 : v); return;
    case kYearPart + 4: Time->Minute = (UINT8)(v > 59 ? 0 : v); return;
    case kYearPart + 5: Time->Second = (UINT8)(v > 59 ? 0 : v); return;
    default: return;
  }
}

VOID RunStaticRoutine(NodeDescriptor *Descriptor, StaticRoutine Which, VOID *Argument) {
  StaticItemData *data = StaticDataOf(Descriptor);
  if (data == nullptr) return;
  UINT64 routine = data->Callback;
  if (Which != StaticRoutine::Change) {
    StaticItemRoutines *routines = StaticRoutinesOf(Descriptor);
    if (routines == nullptr) return;
    routine = Which == StaticRoutine::Value ? routines->ValueRoutine : routines->NotifyRoutine;
  }
  if (routine != 0) reinterpret_cast<StaticItemRoutine>(routine)(Descriptor, Argument);
}

VOID WriteStaticValue(NodeDescriptor *Descriptor, VOID *Detail) {
  const StaticRow *row = FindStaticRow(Descriptor->SubKind);
  if (row == nullptr) {
    RunStaticRoutine(Descriptor, StaticRoutine::Change, Detail);
    return;
  }
  StaticItemRoutines *data = StaticRoutinesOf(Descriptor);
  switch (row->Effect) {
    case StaticEffect::Notify: RunStaticRoutine(Descriptor, StaticRoutine::Notify, Detail); return;
    case StaticEffect::Value: RunStaticRoutine(Descriptor, StaticRoutine::Value, Detail); return;
    case StaticEffect::SelectIndex:
      if (data != nullptr && Detail != nullptr) std::memcpy(&data->SelectedIndex, Detail, sizeof(data->SelectedIndex));
      RefreshShownPage();
      RunStaticRoutine(Descriptor, StaticRoutine::Change, Detail);
      return;
    case StaticEffect::ByteValue:
    case StaticEffect::ByteChoice:
      if (data != nullptr && Detail != nullptr) data->Value = *static_cast<const UINT8 *>(Detail);
      RefreshShownPage();
      RunStaticRoutine(Descriptor, StaticRoutine::Change, row->Effect == StaticEffect::ByteChoice ? nullptr : Detail);
      return;
    case StaticEffect::Text:
      CopyText(data, static_cast<const CHAR16 *>(Detail));
      RunStaticRoutine(Descriptor, StaticRoutine::Change, Detail);
      return;
    case StaticEffect::Octet223: SetOctet(data, Detail, 223); return;
    case StaticEffect::Octet255: SetOctet(data, Detail, 255); return;
    case StaticEffect::EditedTime:
      // The edit box reports the typed number as a 64-bit value.
      if (Detail != nullptr) SetEditedTimePart(&gToolkit.Pages.EditedTime, Descriptor->SubKind, NumberOf(Detail));
      RunStaticRoutine(Descriptor, StaticRoutine::Notify, nullptr);
      return;
    case StaticEffect::StartOrder:
      // The page gives the list's size in bytes: the page's list size, or count x 2.
      CopyList(data, Detail, data != nullptr ? data->TargetSize : 0);
      RunStaticRoutine(Descriptor, StaticRoutine::Change, Detail);
      return;
    case StaticEffect::BootOrder: MergeStackOrder(Descriptor, Detail); return;
    case StaticEffect::BootEntry:
      BootEntry(data);
      RunStaticRoutine(Descriptor, StaticRoutine::Change, Detail);
      return;
  }
}

}  // namespace vexo::toolkit
