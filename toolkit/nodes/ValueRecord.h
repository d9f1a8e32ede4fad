// The value records that go with a node's display format: text limits, an option list (which
// owns its entries and their texts) and the numeric limits of each width. Each is one
// zero-filled pool block; FreeOwnedValue releases one by its display format.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/nodes/NodeCodes.h"
#include "toolkit/nodes/OwnedValue.h"

#include <cstddef>

namespace vexo::toolkit {

// 201.
struct TextLimitsRecord {
  UINT32 Format;
  UINT16 MinimumLength;
  UINT16 MaximumLength;
};
static_assert(sizeof(TextLimitsRecord) == 8);
static_assert(offsetof(TextLimitsRecord, MaximumLength) == 6);

// 203: one entry of a 202 list.
struct OptionEntryRecord {
  UINT32 Format;     // 203
  UINT8 Flag;        // 0
  UINT32 ValueKind;  // 105 for option texts
  VOID *Value;       // owned by the list; for option texts a UTF-16 string, null without text
};
static_assert(sizeof(OptionEntryRecord) == 24);
static_assert(offsetof(OptionEntryRecord, Flag) == 4);
static_assert(offsetof(OptionEntryRecord, ValueKind) == 8);
static_assert(offsetof(OptionEntryRecord, Value) == 16);

// 202. The drop-down shows DisplayValue, when set, in place of the chosen entry's value; the
// node code builds lists without one.
struct OptionListRecord {
  UINT32 Format;
  UINT16 Count;
  OptionEntryRecord *Entries;  // Count entries, owned
  VOID *DisplayValue;          // owned
};
static_assert(sizeof(OptionListRecord) == 24);
static_assert(offsetof(OptionListRecord, Count) == 4);
static_assert(offsetof(OptionListRecord, Entries) == 8);
static_assert(offsetof(OptionListRecord, DisplayValue) == 16);

// 204-211: the limits and step in the width shown, and the radix flag.
template <class Limit, class Step>
struct NumericRecord {
  UINT32 Format;
  Limit Minimum;
  Limit Maximum;
  Step StepValue;
  UINT8 Radix;
};
using Signed8Record = NumericRecord<INT8, UINT8>;
using Signed16Record = NumericRecord<INT16, UINT8>;
using Signed32Record = NumericRecord<INT32, UINT16>;
using Signed64Record = NumericRecord<INT64, UINT32>;
using Unsigned8Record = NumericRecord<UINT8, UINT8>;
using Unsigned16Record = NumericRecord<UINT16, UINT8>;
using Unsigned32Record = NumericRecord<UINT32, UINT16>;
using Unsigned64Record = NumericRecord<UINT64, UINT32>;
static_assert(sizeof(Signed8Record) == 8 && offsetof(Signed8Record, Radix) == 7);
static_assert(sizeof(Signed16Record) == 12 && offsetof(Signed16Record, StepValue) == 8);
static_assert(sizeof(Signed32Record) == 16 && offsetof(Signed32Record, StepValue) == 12);
static_assert(sizeof(Signed64Record) == 32 && offsetof(Signed64Record, StepValue) == 24);
static_assert(sizeof(Unsigned64Record) == 32 && offsetof(Unsigned64Record, Radix) == 28);

// A 201 record; null when it cannot be allocated.
TextLimitsRecord *MakeTextLimitsRecord(UINT16 MinimumLength, UINT16 MaximumLength);
// A numeric record of the format (204-211): limits and step cut to its width; null for another
// format or when it cannot be allocated.
VOID *MakeNumericRecord(DisplayFormat Format, UINT64 Minimum, UINT64 Maximum, UINT64 Step, UINT8 Radix);
// An empty 202 record with room for Count entries (at most 65535); null when it cannot be
// allocated. Each entry gets format 203 and value kind 105; the caller sets the texts.
OptionListRecord *MakeOptionListRecord(UINTN Count);

}  // namespace vexo::toolkit
