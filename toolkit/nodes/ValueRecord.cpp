/*
 * Allocates, fills and frees the records that describe how a node's value is limited or chosen.
 * The Make functions return null on a failed allocation and otherwise a pool block with its format
 * code in the first field. FreeOwnedValue later gets that code from its caller and uses it to
 * decide whether nested blocks must go before the record itself.
 */
#include "toolkit/nodes/ValueRecord.h"

#include "engine/core/Memory.h"

namespace vexo::toolkit {
namespace {

// One body fills all eight numeric layouts, with decltype cutting each 64-bit argument to the
// field's own type. A negative limit comes in as 64-bit two's complement: -5 for an INT8 field
// arrives as 0xFFFFFFFFFFFFFFFB and is kept as 0xFB, again -5.
template <class Record>
VOID *MakeNumeric(DisplayFormat Format, UINT64 Minimum, UINT64 Maximum, UINT64 Step, UINT8 Radix) {
  auto *record = (Record *)AllocateZeroPool(sizeof(Record));
  if (record == nullptr) return nullptr;
  record->Format = Code(Format);
  record->Minimum = (decltype(record->Minimum))Minimum;
  record->Maximum = (decltype(record->Maximum))Maximum;
  // A step wider than the field shown is cut to it.
  record->StepValue = (decltype(record->StepValue))Step;
  record->Radix = Radix;
  return record;
}

}  // namespace

TextLimitsRecord *MakeTextLimitsRecord(UINT16 MinimumLength, UINT16 MaximumLength) {
  auto *record = (TextLimitsRecord *)AllocateZeroPool(sizeof(TextLimitsRecord));
  if (record == nullptr) return nullptr;
  record->Format = Code(DisplayFormat::TextLimits);
  record->MinimumLength = MinimumLength;
  record->MaximumLength = MaximumLength;
  return record;
}

VOID *MakeNumericRecord(DisplayFormat Format, UINT64 Minimum, UINT64 Maximum, UINT64 Step, UINT8 Radix) {
  switch (Format) {
    case DisplayFormat::Signed8: return MakeNumeric<Signed8Record>(Format, Minimum, Maximum, Step, Radix);
    case DisplayFormat::Signed16: return MakeNumeric<Signed16Record>(Format, Minimum, Maximum, Step, Radix);
    case DisplayFormat::Signed32: return MakeNumeric<Signed32Record>(Format, Minimum, Maximum, Step, Radix);
    case DisplayFormat::Signed64: return MakeNumeric<Signed64Record>(Format, Minimum, Maximum, Step, Radix);
    case DisplayFormat::Unsigned8: return MakeNumeric<Unsigned8Record>(Format, Minimum, Maximum, Step, Radix);
    case DisplayFormat::Unsigned16: return MakeNumeric<Unsigned16Record>(Format, Minimum, Maximum, Step, Radix);
    case DisplayFormat::Unsigned32: return MakeNumeric<Unsigned32Record>(Format, Minimum, Maximum, Step, Radix);
    case DisplayFormat::Unsigned64: return MakeNumeric<Unsigned64Record>(Format, Minimum, Maximum, Step, Radix);
    default: return nullptr;
  }
}

OptionListRecord *MakeOptionListRecord(UINTN Count) {
  // The record's Count has 16 bits, so 65536 would be stored as 0; the cap keeps the array size
  // and the stored count equal.
  if (Count > 0xFFFF) Count = 0xFFFF;
  auto *record = (OptionListRecord *)AllocateZeroPool(sizeof(OptionListRecord));
  if (record == nullptr) return nullptr;
  record->Format = Code(DisplayFormat::OptionList);
  if (Count == 0) return record;
  record->Entries = (OptionEntryRecord *)AllocateZeroPool(Count * sizeof(OptionEntryRecord));
  if (record->Entries == nullptr) {
    FreeAndClear(&record);
    return nullptr;
  }
  // Set only once Entries exists, so a nonzero Count has an array behind it.
  record->Count = (UINT16)Count;
  for (UINTN i = 0; i < Count; ++i) {
    record->Entries[i].Format = Code(DisplayFormat::OptionEntry);
    record->Entries[i].ValueKind = Code(ValueKind::Text);
  }
  return record;
}

VOID FreeOwnedValue(UINT32 Format, VOID *Record) {
  if (Record == nullptr) return;
  // Format must match the record, since it is not read back from it. The other records made here
  // hold no pointers, so their single block is simply freed.
  if (Format == Code(DisplayFormat::OptionList)) {
    // The list owns its entries, their values and its display value.
    auto *list = (OptionListRecord *)Record;
    for (UINTN i = 0; list->Entries != nullptr && i < list->Count; ++i) FreeAndClear(&list->Entries[i].Value);
    FreeAndClear(&list->Entries);
    FreeAndClear(&list->DisplayValue);
  }
  FreePoolBlock(Record);
}

}  // namespace vexo::toolkit
