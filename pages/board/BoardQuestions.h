// The live readouts beside the board's own setup questions: DRAM timings of both channels
// (DCT registers on variant 1, UMC registers through the SMN on variants 2 and 3) and rail
// voltages.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::pages {

inline constexpr UINT8 kReadoutTiming = 1;     // two columns, channel A and B
inline constexpr UINT8 kReadoutVoltage = 0xFF;  // one live voltage
inline constexpr UINT64 kExtraReadyWaitMicros = 1000;

// The DCT timing field of the question on Channel (0 or 1); Found tells whether a row matched.
UINT32 ReadDctTimingField(UINT16 QuestionId, UINT8 Channel, BOOLEAN *Found);
// The coded text of the question's DCT extra register (empty when it has no row).
VOID FormatDctExtraField(UINT16 QuestionId, UINT8 Channel, CHAR16 *Text);

}  // namespace vexo::pages
