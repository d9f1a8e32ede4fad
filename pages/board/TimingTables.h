// The tables of the readouts beside the board's memory-timing and voltage questions. The
// question ids are the prompt string ids of the board's questions.
#pragma once

#include <uefi/Uefi.h>

#include <array>

namespace vexo::pages {

inline constexpr UINT32 kChannelShift = 0xFFFFFFFF;  // the shift follows the channel

// A field of a DCT register: configuration offset from the window's base (bus 0 device 0x18
// function 2), mask after the shift.
struct DctTimingField {
  UINT16 QuestionId;
  UINT16 Reserved;
  UINT32 Offset;
  UINT32 Mask;
  UINT32 Shift;
};
static_assert(sizeof(DctTimingField) == 16);

// A field of a DCT extra register, read through the D18F2x98/x9C index and data pair.
struct DctExtraField {
  UINT16 QuestionId;
  UINT16 Reserved;
  UINT32 RegisterIndex;
  UINT32 Mask;
  UINT32 Shift;
};
static_assert(sizeof(DctExtraField) == 16);

// A field of a UMC register through the SMN: offset inside the channel.
struct UmcTimingField {
  UINT16 QuestionId;
  UINT16 Reserved;
  UINT32 SmnOffset;
  UINT32 Mask;
  UINT32 Shift;
};
static_assert(sizeof(UmcTimingField) == 16);

// A voltage readout: the question and the regulator protocol that reads its rail.
struct BoardVoltageReadout {
  UINT32 Kind;
  UINT8 Reserved[12];
  UINT16 SecondId;
  UINT16 QuestionId;
  EFI_GUID Protocol;
  UINT32 End;
};
static_assert(sizeof(BoardVoltageReadout) == 40);

extern const std::array<DctTimingField, 38> kDctTimingFieldTable;
extern const std::array<DctExtraField, 7> kDctExtraFieldTable;
extern const std::array<UmcTimingField, 31> kUmcTimingFieldTable;
// Ten records and the all-zero one that ends the table.
extern const std::array<BoardVoltageReadout, 11> kBoardVoltageReadoutTable;

}  // namespace vexo::pages
