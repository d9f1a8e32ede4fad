// The version line of setup, patched with the board's version record before setup opens.
#include "boot/screen/PlatformStrings.h"

#include "boot/screen/PlatformVersionRecord.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"

namespace vexo {
namespace {

constexpr EFI_STRING_ID kVersionLineId = 4;
// A line must reach the last patched character (36); a shorter one is left as it is.
constexpr UINTN kVersionLineMinChars = 37;

const UINT8 *ReadVersionRecord() {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&PLATFORM_RECORD_PROTOCOL_GUID), nullptr, &interface)) ||
      interface == nullptr) {
    return nullptr;
  }
  auto *platform = static_cast<PlatformRecordProtocol *>(interface);
  VOID *record = nullptr;
  UINT8 length = 0;
  if (platform->GetRecord == nullptr || EFI_ERROR(platform->GetRecord(kVersionRecordId, &record, &length)) ||
      record == nullptr || length < kVersionRecordSize) {
    return nullptr;
  }
  return static_cast<const UINT8 *>(record);
}

}  // namespace

VOID ApplyPlatformStrings() {
  const UINT8 *record = ReadVersionRecord();
  if (record == nullptr) return;
  const auto own = (EFI_HII_HANDLE)gStartup.OwnHiiHandle;
  for (const PlatformLanguage &language : gHiiStrings.Languages) {
    CHAR16 *line = GetHiiString(own, kVersionLineId, language.WideCode.c_str());
    if (line != nullptr && StrnLen16(line, kVersionLineMinChars) == kVersionLineMinChars) {
      for (const VersionPatch &patch : kVersionPatches) line[patch.Character] = record[patch.RecordByte];
      SetHiiStringForLanguage(own, kVersionLineId, language.WideCode.c_str(), line);
    }
    FreeAndClear(&line);
  }
}

}  // namespace vexo
