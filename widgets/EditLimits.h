// The lengths an entry field allows for a bound value, read from its value record: the digit
// counts of the range's minimum and maximum in the range's display base for numbers, the
// record's minimum and maximum length for strings and passwords. The edit box and the text
// area read them alike.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::widgets {

struct EditLimits {
  UINT8 Base;  // the range's display base; kept as given for other kinds
  UINT16 MinimumLength;
  UINT16 MaximumLength;
};

// Both lengths become 0, then what the record of the kind gives; a record that does not fit
// the kind leaves them 0.
VOID ReadEditLimits(const VOID *Record, UINT32 Kind, EditLimits *Limits);

}  // namespace vexo::widgets
