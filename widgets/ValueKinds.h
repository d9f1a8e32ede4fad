// The setup value kinds the widgets turn into text and back, as one table: what the value
// bytes hold and how many of them a reader needs.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::widgets {

enum class ValueClass : UINT8 { Unsigned, Signed, Text, Boolean, Date, Time, ShortTime };

struct ValueKindRow {
  UINT32 Kind;
  ValueClass Class;
  UINT8 Bytes;  // numbers: their width; dates and times: up to the last field read; texts: 0
};

// Number bases of the numeric routines (the IFR numeric display flags).
inline constexpr UINT8 kBaseSignedDecimal = 0;
inline constexpr UINT8 kBaseUnsignedDecimal = 16;
inline constexpr UINT8 kBaseHex = 32;

// The row of a kind, or null for a kind without a text form.
const ValueKindRow *FindValueKind(UINT32 Kind);
inline BOOLEAN IsNumericKind(UINT32 Kind) {
  const ValueKindRow *row = FindValueKind(Kind);
  return row != nullptr && (row->Class == ValueClass::Unsigned || row->Class == ValueClass::Signed);
}

}  // namespace vexo::widgets
