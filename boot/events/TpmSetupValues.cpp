// The TPM values shown in setup: the board's TPM readout record and the PCR bank bitmap,
// written into the cached "Setup" variable.
#include <cstring>

#include "boot/events/BootEventProtocols.h"
#include "boot/events/BootEventState.h"
#include "boot/events/SetupVariableAccess.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "engine/forms/FormsState.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr UINT32 kSetupVariableIndex = 0;
constexpr UINTN kTpmSupport = 40;
constexpr UINT32 kTpmAbsent = 18;
constexpr UINT64 kTpmRegisterBase = 0xFED40000;
constexpr EFI_GUID kPcrBitmapGuid = {0x70fff0ff, 0xa543, 0x45b9, {0x8b, 0xe3, 0x1b, 0xdb, 0x90, 0x41, 0x20, 0x80}};
constexpr UINTN kPcrBitmapReadSize = 20;

// "Setup" offset := byte of the TPM readout record.
struct TpmByteCopy {
  UINT32 SetupOffset;
  UINT32 RecordOffset;
};
constexpr TpmByteCopy kTpmByteCopies[] = {
    {20, 19}, {17, 3}, {9, 4}, {16, 8}, {10, 9}, {11, 10}, {12, 11}, {14, 12}, {15, 13}, {19, 14},
};
constexpr UINT32 kPcrBitsFirst = 28;   // 28-32: bits 0-4 of the PCR bitmap
constexpr UINT32 kTpmDataByte23 = 25;  // "Setup" byte 25 := record byte 23
constexpr UINT32 kFlagBitsFirst = 33;  // 33-37: bits 0-4 of the record's flag word
constexpr UINT32 kFlagBitCount = 5;

// Every byte read lies inside the readout record, every byte written inside the part of
// "Setup" that FindWorkingCopy checked.
constexpr bool CopiesInside() {
  for (const TpmByteCopy &copy : kTpmByteCopies) {
    if (copy.RecordOffset >= kTpmDataRecordSize || copy.SetupOffset > kTpmSupport) return false;
  }
  return true;
}
static_assert(CopiesInside());
static_assert(kTpmFlagWordOffset + sizeof(UINT32) <= kTpmDataRecordSize && 23 < kTpmDataRecordSize);
static_assert(kFlagBitsFirst + kFlagBitCount <= kTpmSupport && kPcrBitsFirst + kFlagBitCount <= kTpmSupport);

VOID WriteSetupByte(UINT32 Offset, UINT8 Value) {
  if (gForms.Services != nullptr) gForms.Services->WriteCachedValue(kSetupVariableIndex, Offset, 1, &Value);
}

}  // namespace

VOID LoadTpmSetupValues() {
  UINT8 *setup = nullptr;
  if (!FindWorkingCopy(u"Setup", SETUP_VARIABLE_GUID, kTpmSupport + 1, &setup)) return;
  const UINT8 absent = setup[kTpmSupport] != 0 && (MmioRead32(kTpmRegisterBase) & 0xFF) == 0xFF ? 1 : 0;
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&TPM_DATA_PROTOCOL_GUID), nullptr, &interface)) ||
      interface == nullptr) {
    return;
  }
  const auto *record = static_cast<const UINT8 *>(interface);
  UINT8 bitmap[kPcrBitmapReadSize] = {};
  UINTN size = sizeof(bitmap);
  // Only a read that gave at least the first byte counts; a larger variable is not read at all.
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"PCRBitmap"), const_cast<EFI_GUID *>(&kPcrBitmapGuid), nullptr,
                                 &size, bitmap)) ||
      size == 0 || size > sizeof(bitmap)) {
    bitmap[0] = 0;
  }
  UINT32 flags = 0;
  std::memcpy(&flags, record + kTpmFlagWordOffset, sizeof(flags));

  for (const TpmByteCopy &copy : kTpmByteCopies) WriteSetupByte(copy.SetupOffset, record[copy.RecordOffset]);
  WriteSetupByte(kTpmAbsent, absent);
  // The setup questions read each bit as a 0/1 flag.
  for (UINT32 bit = 0; bit < kFlagBitCount; ++bit) WriteSetupByte(kPcrBitsFirst + bit, (bitmap[0] >> bit) & 1);
  WriteSetupByte(kTpmDataByte23, record[23]);
  for (UINT32 bit = 0; bit < kFlagBitCount; ++bit) WriteSetupByte(kFlagBitsFirst + bit, (flags >> bit) & 1);
}

}  // namespace vexo
