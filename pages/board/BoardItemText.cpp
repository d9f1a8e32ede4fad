// GetBoardItemText: the texts of the information panels, items 0-22, with their warning
// limits, the ratio text, the CPU-name wrap and the fan texts.
#include <uefi/CpuName.h>

#include <array>

#include "engine/core/Memory.h"
#include "engine/forms/MainFormSet.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/BoardInfoTable.h"
#include "pages/board/BoardText.h"

namespace vexo::pages {
namespace {

enum class Format : UINT8 { Identity, CpuName, Mhz, TenthMhz, Ratio, Volts, Celsius, Memory, MegaBytes, Fan, None };

struct Item {
  Format format;
  UINT8 readout;    // of ReadBoardSensor
  UINT64 low;       // warn below (unsigned) or, for temperatures, never
  UINT64 high;      // warn at or above (temperatures signed)
  UINT8 limitByte;  // fans: the "TavoFan" byte of the low limit, 0xFF none
};

constexpr UINT64 kNever = ~0ull;
constexpr UINT8 kNoLimit = 0xFF;

constexpr std::array<Item, 23> kItems = {{
    {Format::Identity, 0, 0, kNever, kNoLimit},    // 0 board model and firmware version
    {Format::CpuName, 0, 0, kNever, kNoLimit},     // 1
    {Format::Mhz, 0, 0, kNever, kNoLimit},         // 2 CPU clock
    {Format::TenthMhz, 1, 0, kNever, kNoLimit},    // 3 reference clock
    {Format::Ratio, 2, 0, kNever, kNoLimit},       // 4
    {Format::Volts, 3, 0, 1631, kNoLimit},         // 5 core voltage
    {Format::Celsius, 4, 0, 85, kNoLimit},         // 6 CPU temperature
    {Format::Celsius, 5, 0, 60, kNoLimit},         // 7 board temperature
    {Format::Memory, 10, 0, kNever, kNoLimit},     // 8 memory size and clock
    {Format::Mhz, 7, 0, kNever, kNoLimit},         // 9 memory clock
    {Format::Volts, 8, 0, 2001, kNoLimit},         // 10 DRAM voltage
    {Format::Volts, 6, 0, kNever, kNoLimit},       // 11 always 0.000 V
    {Format::MegaBytes, 10, 0, kNever, kNoLimit},  // 12 memory size
    {Format::Volts, 13, 2970, 3631, kNoLimit},     // 13 3.3 V
    {Format::Volts, 12, 4500, 5501, kNoLimit},     // 14 5 V
    {Format::Volts, 11, 10800, 13201, kNoLimit},   // 15 12 V
    {Format::Fan, 14, 0, kNever, 4},               // 16 CPU fan
    {Format::Fan, 15, 0, kNever, 22},              // 17 chassis fan 1
    {Format::Fan, 16, 0, kNever, 40},              // 18 chassis fan 2
    {Format::Fan, 17, 0, kNever, 58},              // 19 chassis fan 3
    {Format::None, 0, 0, kNever, kNoLimit},        // 20 no item
    {Format::Fan, 19, 0, kNever, 4},               // 21
    {Format::Fan, 20, 0, kNever, kNoLimit},        // 22 pump: never warns
}};

constexpr UINTN kCpuNameWrapLength = 38;

UINT64 Reading(UINT8 readout) {
  UINT64 value = 0;
  ReadBoardSensor(readout, &value);
  return value;
}

VOID AppendCpuName(CHAR16 *text) {
  auto *cpu = static_cast<CPU_NAME_PROTOCOL *>(LocateBoardProtocol(CPU_NAME_PROTOCOL_GUID));
  CPU_NAME_RECORD *record = nullptr;
  if (cpu == nullptr || cpu->GetRecord == nullptr || EFI_ERROR(cpu->GetRecord(cpu, 0, &record)) ||
      record == nullptr || record->Name == nullptr) {
    AppendBoardText(text, u" ");
    return;
  }
  AppendBoardText(text, u"%a", record->Name);
  // A long name breaks once, at the last blank that keeps the first line within 38 characters.
  if (StrnLen16(text, kBoardTextChars) < kCpuNameWrapLength) return;
  for (UINTN i = kCpuNameWrapLength; i-- > 0;) {
    if (text[i] == u' ') {
      text[i] = u'\n';
      return;
    }
  }
}

// "%d.%d", ".5", ".25", ".05", ".125": the fraction without its trailing zeros.
VOID AppendRatio(CHAR16 *text, UINT64 value) {
  const UINT64 whole = value / 1000, fraction = value % 1000;
  if (fraction == 0) {
    AppendBoardText(text, u"%dx", whole);
  } else if (fraction % 100 == 0) {
    AppendBoardText(text, u"%d.%dx", whole, fraction / 100);
  } else if (fraction % 10 == 0) {
    AppendBoardText(text, u"%d.%02dx", whole, fraction / 10);
  } else {
    AppendBoardText(text, u"%d.%03dx", whole, fraction);
  }
}

// The fan's low limit is (byte + 1) * 100 RPM; a byte of 0 (or one the variable is too short
// to hold) gives 100, which never warns.
VOID AppendFan(CHAR16 *text, UINT64 rpm, UINT8 limitByte, const UINT8 *fans, UINT64 fansSize) {
  if (rpm == 0) {
    AppendBoardText(text, u"%sN/A", kLabelColor);
    return;
  }
  const UINT8 byte = limitByte != kNoLimit && limitByte < fansSize ? fans[limitByte] : 0;
  const UINT64 limit = ((UINT64)byte + 1) * 100;
  if (limit != 100 && rpm <= limit) AppendBoardText(text, kWarnColor);
  AppendBoardText(text, u"%d RPM", rpm);
}

VOID FormatItem(const Item &item, CHAR16 *text, UINT64 *raw, const UINT8 *fans, UINT64 fansSize) {
  const UINT64 value = item.format == Format::Identity || item.format == Format::CpuName ? 0 : Reading(item.readout);
  switch (item.format) {
    case Format::Identity:
      AppendBoardText(text, u"%a    BIOS Ver. %a%a", "KYX Q770-NOVA MARINE", "04", "09");
      return;
    case Format::CpuName: AppendCpuName(text); return;
    case Format::Mhz: AppendBoardText(text, u"%d MHz", value); return;
    case Format::TenthMhz: AppendBoardText(text, u"%d.%d MHz", value / 10, value % 10); return;
    case Format::Ratio: AppendRatio(text, value); return;
    case Format::Volts:
      if (value < item.low || value >= item.high) AppendBoardText(text, kWarnColor);
      AppendBoardText(text, u"%ld.%03ld V", value / 1000, value % 1000);
      return;
    case Format::Celsius: {
      const INT64 degrees = (INT64)value;
      if (degrees >= (INT64)item.high) AppendBoardText(text, kWarnColor);
      AppendBoardText(text, u"%d\u00B0C", degrees);
      return;
    }
    case Format::Memory: AppendBoardText(text, u"%d MB (DDR4 %dMHz)", value, Reading(7)); return;
    case Format::MegaBytes: AppendBoardText(text, u"%d MB", value); return;
    case Format::Fan:
      if (raw != nullptr) *raw = value;
      AppendFan(text, value, item.limitByte, fans, fansSize);
      return;
    case Format::None: return;
  }
}

}  // namespace

EFI_STATUS EFIAPI GetBoardItemText(UINTN Item, CHAR16 **Text, UINT64 *Raw) {
  if (Text == nullptr) return EFI_INVALID_PARAMETER;
  UINT64 fansSize = 0;
  const UINT8 *setup = FindSetupCopy(1);
  const UINT8 *fans = FindBoardVariable(u"TavoFan", SETUP_VARIABLE_GUID, &fansSize);
  if (setup == nullptr || fans == nullptr) return EFI_SUCCESS;
  if (Item >= kItems.size() || kItems[Item].format == Format::None) {
    if (*Text != nullptr) FreeAndClear(Text);
    *Text = nullptr;
    return EFI_SUCCESS;
  }
  EFI_STATUS status = RenewBoardText(Text);
  if (EFI_ERROR(status)) return status;
  FormatItem(kItems[Item], *Text, Raw, fans, fansSize);
  return EFI_SUCCESS;
}

}  // namespace vexo::pages
