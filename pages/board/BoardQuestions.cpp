/*
 * Decides which setup questions have a live readout and formats its text from memory-controller
 * registers or a voltage protocol. The board variant picks the register path, and tables keyed by
 * question id give the field's place. IsBoardQuestionHidden probes the channels and leaves the
 * presence flags in gBoardInfo; FormatBoardQuestionValue reads those flags without renewing them,
 * so the probe has to come first. Both register paths go through a select or index register, which
 * must be written before each read of the data behind it.
 */
#include "pages/board/BoardQuestions.h"

#include <uefi/HardwareMonitor.h>

#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/board/BoardText.h"
#include "pages/board/BoardVariant.h"
#include "pages/board/PciWindow.h"
#include "pages/board/TimingTables.h"

namespace vexo::pages {
namespace {

constexpr UINT64 kDctSelect = PciConfigAddress(0, 0x18, 1, 0x10C);
constexpr UINT64 kDctCsBase0 = PciConfigAddress(0, 0x18, 2, 0x40);
constexpr UINT64 kDctCsBase2 = PciConfigAddress(0, 0x18, 2, 0x48);
constexpr UINT64 kExtraIndex = PciConfigAddress(0, 0x18, 2, 0x98);
constexpr UINT64 kExtraData = PciConfigAddress(0, 0x18, 2, 0x9C);
constexpr UINT32 kExtraReady = 0x80000000u;
constexpr UINT64 kSmnIndex = PciConfigAddress(0, 0, 0, 0xB8);
constexpr UINT64 kSmnData = PciConfigAddress(0, 0, 0, 0xBC);
// Pins the address arithmetic: device 0x18 adds 0xC0000, function 1 adds 0x1000 and register 0x10C
// the rest, giving 0xF80C110C from a window at 0xF8000000.
static_assert(kDctSelect == 0xF80C110C && kExtraData == 0xF80C209C && kSmnData == 0xF80000BC);
constexpr UINT32 kUmcFirst = 0x50200, kUmcSecond = 0x150200;
constexpr UINT32 kUmcFirstBase = 0x50000, kUmcSecondBase = 0x150000;

bool ChannelPresent(UINT8 channel) {
  return (channel == 0 ? gBoardInfo.ChannelAPresent : gBoardInfo.ChannelBPresent) != 0;
}

// Changes only the low three bits, to 0 or 1, and writes the others back as read. The choice stays
// in the hardware until the next call, so each reader selects its channel first.
VOID SelectDct(UINT8 channel) {
  const UINT32 select = MmioRead32(kDctSelect);
  MmioWrite32(kDctSelect, channel == 0 ? (select & ~7u) : ((select & ~6u) | 1u));
}

// Answers for the channel selected last; either base register being nonzero is enough.
bool DctHasMemory() { return MmioRead32(kDctCsBase0) != 0 || MmioRead32(kDctCsBase2) != 0; }

// The index and data registers work as a pair: another index written between the two steps would
// make the read return a different register.
UINT32 ReadSmn(UINT32 address) {
  MmioWrite32(kSmnIndex, address);
  return MmioRead32(kSmnData);
}

template <class Table>
bool InTable(const Table &table, UINT16 id) {
  for (const auto &row : table) {
    if (row.QuestionId == id) return true;
  }
  return false;
}

const BoardVoltageReadout *FindVoltageReadout(UINT16 id) {
  for (const BoardVoltageReadout &row : kBoardVoltageReadoutTable) {
    if (row.Kind == 0) break;  // the all-zero record ends the table
    if (row.QuestionId == id) return &row;
  }
  return nullptr;
}

// The coded texts of the extra registers.
struct Code {
  UINT32 value;
  const CHAR16 *text;
};
constexpr Code kTerminationCodes[] = {{0, u"    0"}, {1, u"  120"}, {3, u"   60"}, {7, u"   40"},
                                      {15, u"   30"}, {31, u"   24"}, {63, u"   20"}};
constexpr Code kDriveCodes[] = {{0, u"    0"},   {1, u"  480"},   {4, u"  240"},   {5, u"  160"},   {12, u"  120"},
                                {13, u"   96"},  {15, u"   80"},  {21, u"   68"},  {48, u"   60"},  {49, u" 53.3"},
                                {52, u"   48"},  {53, u" 43.6"},  {112, u"   40"}, {113, u" 36.9"}, {116, u" 34.3"},
                                {117, u"   32"}, {124, u"   30"}, {125, u" 28.2"}, {127, u" 26.7"}};

// A value without a row gives the same text as code 0, so a reading of 2 in the termination table
// shows as 0.
template <size_t N>
const CHAR16 *CodeText(const Code (&codes)[N], UINT32 value) {
  for (const Code &c : codes) {
    if (c.value == value) return c.text;
  }
  return u"    0";
}

// Waits for the extra register's ready bit within a limit in platform time.
bool WaitExtraReady() {
  // Polls about once per microsecond and gives up after kExtraReadyWaitMicros stalls, so a silent
  // register costs about 1 ms. Without boot services there is no way to stall, so the bit is
  // checked once only.
  for (UINT64 waited = 0;; ++waited) {
    if (MmioRead32(kExtraIndex) & kExtraReady) return true;
    if (waited >= kExtraReadyWaitMicros || gBS == nullptr) return false;
    gBS->Stall(1);
  }
}

// Leaves channel 1 selected at the end, which is why the field readers never rely on the current
// selection.
VOID RefreshDctChannels() {
  gBoardInfo.ChannelAPresent = gBoardInfo.ChannelBPresent = 0;
  SelectDct(0);
  if (DctHasMemory()) gBoardInfo.ChannelAPresent = 1;
  SelectDct(1);
  if (DctHasMemory()) gBoardInfo.ChannelBPresent = 1;
}

VOID RefreshUmcChannels(UINT8 variant) {
  gBoardInfo.ChannelAPresent = gBoardInfo.ChannelBPresent = 0;
  const UINT8 first = (ReadSmn(kUmcFirst) & 0x7F) != 0;
  const UINT8 second = (ReadSmn(kUmcSecond) & 0x7F) != 0;
  // Variant 2 has the controllers the other way round: its channel A is the second one.
  // FormatUmcTiming must use the same swap, or a column would show the other channel's timings.
  gBoardInfo.ChannelAPresent = variant == 2 ? second : first;
  gBoardInfo.ChannelBPresent = variant == 2 ? first : second;
}

VOID FormatUmcTiming(UINT16 id, UINT8 channel, UINT8 variant, CHAR16 *text) {
  if (!ChannelPresent(channel)) return;
  const bool channelA = channel == 0;
  // On variant 2 channel A compares true with true and takes 0x150000; on variant 3 it compares
  // false with true and takes 0x50000. Channel B gets the opposite base each time.
  const UINT32 base = (variant == 2) == channelA ? kUmcSecondBase : kUmcFirstBase;
  UINT32 value = 0;
  for (const UmcTimingField &row : kUmcTimingFieldTable) {
    if (row.QuestionId != id) continue;
    value = (ReadSmn(row.SmnOffset + base) >> row.Shift) & row.Mask;
  }
  AppendBoardText(text, u"%5d", value);
}

// The protocol reports millivolts, so 1350 becomes 1.350V and 12 becomes 0.012V. A missing row, a
// missing protocol, a failed read and a reading of 0 all show as 0.000V.
VOID FormatVoltage(UINT16 id, CHAR16 *text) {
  const BoardVoltageReadout *row = FindVoltageReadout(id);
  auto *rail = row ? static_cast<BOARD_VOLTAGE_PROTOCOL *>(LocateBoardProtocol(row->Protocol)) : nullptr;
  UINT64 mv = 0;
  if (rail == nullptr || rail->GetVoltage == nullptr || EFI_ERROR(rail->GetVoltage(&mv)) || mv == 0) {
    AppendBoardText(text, u"0.000V");
    return;
  }
  AppendBoardText(text, u"%d.%03dV", mv / 1000, mv % 1000);
}

}  // namespace

// Found reports a table match even when the channel is empty, so a caller must check the channel
// flag as well before it trusts the value. The loop runs through the whole table, so a later row
// with the same id would replace the value.
UINT32 ReadDctTimingField(UINT16 QuestionId, UINT8 Channel, BOOLEAN *Found) {
  UINT32 value = 0;
  if (Found != nullptr) *Found = FALSE;
  for (const DctTimingField &row : kDctTimingFieldTable) {
    if (row.QuestionId != QuestionId) continue;
    if (Found != nullptr) *Found = TRUE;
    if (ChannelPresent(Channel)) {
      SelectDct(Channel);
      const UINT32 dword = MmioRead32(kPciConfigWindow + row.Offset);
      UINT32 shift = row.Shift;
      // Both channels of this question share one dword, so the channel and not the row gives the
      // shift: 0x00050003 shifts down to 5 for channel 1.
      if (row.QuestionId == 1993) shift = Channel == 0 ? 0 : 16;
      if (row.QuestionId == 2151) shift = Channel == 0 ? 0 : 8;
      value = (dword >> shift) & row.Mask;
    }
    if (row.QuestionId == 2027) value += 1;  // the register holds the setting minus one
  }
  return value;
}

VOID FormatDctExtraField(UINT16 QuestionId, UINT8 Channel, CHAR16 *Text) {
  if (Text == nullptr) return;
  for (const DctExtraField &row : kDctExtraFieldTable) {
    if (row.QuestionId != QuestionId) continue;
    UINT32 value = 0;
    if (ChannelPresent(Channel)) {
      SelectDct(Channel);
      MmioWrite32(kExtraIndex, row.RegisterIndex);
      // A register that never comes ready reads as 0.
      if (WaitExtraReady()) value = (MmioRead32(kExtraData) >> row.Shift) & row.Mask;
    }
    // Starts the text afresh, so a further matching row replaces the text instead of adding to it.
    Text[0] = 0;
    AppendBoardText(Text, QuestionId <= 2032 ? CodeText(kTerminationCodes, value) : CodeText(kDriveCodes, value));
  }
}

// Answers true when the question shows live readouts (the name is the pages' own).
BOOLEAN EFIAPI IsBoardQuestionHidden(UINT16 QuestionId, UINT8 *Kind) {
  // The variant and channel flags are read again on every call, which touches the hardware even
  // for a question that turns out to have no readout.
  UINT8 variant = 0;
  ReadBoardVariant(&variant, nullptr);
  bool timing = false;
  if (variant == 1) {
    RefreshDctChannels();
    timing = InTable(kDctTimingFieldTable, QuestionId) || InTable(kDctExtraFieldTable, QuestionId);
  } else if (variant == 2 || variant == 3) {
    RefreshUmcChannels(variant);
    timing = InTable(kUmcTimingFieldTable, QuestionId);
  }
  if (timing) {
    if (Kind != nullptr) *Kind = kReadoutTiming;
    return TRUE;
  }
  // Tried after the timing tables, so a question listed in both counts as a timing. This path does
  // not depend on the variant.
  if (FindVoltageReadout(QuestionId) != nullptr) {
    if (Kind != nullptr) *Kind = kReadoutVoltage;
    return TRUE;
  }
  return FALSE;
}

EFI_STATUS EFIAPI FormatBoardQuestionValue(UINT16 QuestionId, UINT8 Type, CHAR16 **Text) {
  if (Text == nullptr) return EFI_INVALID_PARAMETER;
  UINT8 variant = 0;
  ReadBoardVariant(&variant, nullptr);
  EFI_STATUS status = RenewBoardText(Text);
  if (EFI_ERROR(status)) return status;
  CHAR16 *text = *Text;
  switch (Type) {
    case 0:
    case 1: {
      const UINT8 channel = Type;
      if (variant == 1) {
        BOOLEAN found = FALSE;
        const UINT32 value = ReadDctTimingField(QuestionId, channel, &found);
        if (!found) FormatDctExtraField(QuestionId, channel, text);
        // The extra-field routine writes a 0 text even for an empty channel; clearing it here
        // keeps that column blank instead of showing a false reading.
        if (!ChannelPresent(channel)) {
          text[0] = 0;
        } else if (found) {
          AppendBoardText(text, u"%5d", value);
        }
      } else if (variant == 2 || variant == 3) {
        FormatUmcTiming(QuestionId, channel, variant, text);
      }
      break;
    }
    case 4: AppendBoardText(text, u"%3d", 0); break;
    // The same number as kReadoutVoltage, so the kind reported for a voltage question can be
    // passed as Type.
    case 0xFF: FormatVoltage(QuestionId, text); break;
    // An unknown type adds no text and still returns success.
    default: break;
  }
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
