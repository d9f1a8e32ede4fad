/*
 * Finds the setup-data blob in the driver's own file, turns its header offsets into bounded spans
 * and runs the engine's start steps. The spans point into the loaded section without copying it,
 * so that buffer has to outlive the tables. The start sequence reads the engine's variable record
 * through them.
 */
#include "engine/forms/SetupDataLoader.h"

#include <uefi/FirmwareVolume2.h>
#include <uefi/LoadedImage.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/OwnFileSections.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// Limit is an end offset, not a length: Offset 68 and Limit 90 in a 100-byte blob give 22 bytes.
// Bounds that do not fit give an empty span.
ByteSpan SpanFrom(UINT8 *Blob, UINTN Size, UINT32 Offset, UINTN Limit) {
  if (Offset >= Size || Limit > Size || Offset >= Limit) return {};
  return {Blob + Offset, Limit - Offset};
}

}  // namespace

EFI_STATUS LoadSetupDataFrom(EFI_BOOT_SERVICES *BootServices, EFI_HANDLE ImageHandle) {
  if (BootServices == nullptr) return EFI_NOT_READY;
  for (UINTN instance = 0; instance < kMaxSectionInstances; ++instance) {
    VOID *section = nullptr;
    UINTN size = 0;
    const EFI_STATUS status =
        ReadOwnFileSection(BootServices, ImageHandle, EFI_SECTION_FREEFORM_SUBTYPE_GUID, instance, &section, &size);
    if (EFI_ERROR(status)) return status;
    if (section != nullptr && size >= sizeof(EFI_GUID) && std::memcmp(section, &kSetupDataSectionGuid, 16) == 0) {
      // SetupData points 16 bytes into the allocation, so Section is kept as the pointer that
      // FreePool would accept.
      gForms.Section = section;
      gForms.SetupData = (UINT8 *)section + sizeof(EFI_GUID);
      gForms.SetupDataSize = size - sizeof(EFI_GUID);
      return EFI_SUCCESS;
    }
    if (section != nullptr) BootServices->FreePool(section);
  }
  return EFI_NOT_FOUND;
}

bool ParseSetupDataBlob(UINT8 *Blob, UINTN Size) {
  // Cleared first, so a rejected blob leaves empty tables instead of spans into an earlier one.
  gForms.StaticTables = {};
  gForms.Tables = {};
  if (Blob == nullptr || Size < sizeof(SetupDataHeader)) return false;
  SetupDataHeader header;
  std::memcpy(&header, Blob, sizeof(header));
  EngineTables &t = gForms.StaticTables;
  t.PageList = SpanFrom(Blob, Size, header.PageListOffset, Size);
  t.PageBase = {Blob, Size};
  t.ControlData = SpanFrom(Blob, Size, header.ControlDataOffset, Size);
  // The records end at the nearest list behind them, else at the blob's end. With control data at
  // 1000 in 8000 bytes and lists at 400, 5000 and 3000, the end moves to 5000, then 3000.
  UINTN recordsEnd = Size;
  for (UINT32 offset : {header.TitleRecordOffset, header.PageListOffset, header.VariableListOffset,
                        header.FormPackageSizeTableOffset, header.ActionVariableListOffset, header.FormSetListOffset}) {
    if (offset > header.ControlDataOffset && offset < recordsEnd) recordsEnd = offset;
  }
  t.ControlRecords = SpanFrom(Blob, Size, header.ControlDataOffset, recordsEnd);
  t.VariableList = SpanFrom(Blob, Size, header.VariableListOffset, Size);
  t.FormPackageSizes = SpanFrom(Blob, Size, header.FormPackageSizeTableOffset, header.ActionVariableListOffset);
  t.ActionVariableList = SpanFrom(Blob, Size, header.ActionVariableListOffset, Size);
  t.FormSetList = SpanFrom(Blob, Size, header.FormSetListOffset, Size);
  gForms.Tables = t;
  return true;
}

TitleRecord *SetupDataTitleRecord() {
  if (gForms.SetupData == nullptr || gForms.SetupDataSize < sizeof(SetupDataHeader)) return nullptr;
  SetupDataHeader header;
  std::memcpy(&header, gForms.SetupData, sizeof(header));
  // Testing the offset first keeps the unsigned subtraction from wrapping.
  if (header.TitleRecordOffset > gForms.SetupDataSize ||
      gForms.SetupDataSize - header.TitleRecordOffset < sizeof(TitleRecord)) {
    return nullptr;
  }
  return (TitleRecord *)(gForms.SetupData + header.TitleRecordOffset);
}

// Retrieve callbacks run only once the variable cache is loaded; a failing merge, defaults or
// cache step ends the start with its own status.
EFI_STATUS StartSetupEngineWith(const SetupEngineRoutines &Routines) {
  EFI_STATUS status = Routines.MergeHiiDatabase();
  if (EFI_ERROR(status)) return status;
  Routines.CallFormCallbacks(kBrowserActionFormOpen);
  status = Routines.LoadDefaults();
  if (EFI_ERROR(status)) return status;
  status = Routines.LoadVariableCache(Routines.StandardCopy());
  if (EFI_ERROR(status)) return status;
  Routines.CallFormCallbacks(kBrowserActionRetrieve);

  // The engine's own variable is written out at its full size when the store holds less.
  const SetupVariable *record = VariableAt(gForms.Tables, kEngineVariableIndex);
  if (record == nullptr || gRT == nullptr) return EFI_SUCCESS;
  CHAR16 name[kSetupVariableNameChars];
  std::memcpy(name, record->Name, sizeof(name));
  // A stored name may fill all 40 characters, so the copy is terminated by force.
  name[kSetupVariableNameChars - 1] = 0;
  EFI_GUID guid = record->VariableGuid;
  UINT32 attributes = 0;
  UINTN size = 0;
  VOID *snapshot = ReadVariableAlloc(name, &guid, &attributes, &size);
  if (snapshot == nullptr || size < kEngineVariableMinSize) {
    // Cached bytes come first and zeros fill the rest: a 60-byte cache entry leaves 21 zero bytes,
    // and a longer one is cut at 81.
    std::vector<UINT8> full(kEngineVariableMinSize, 0);
    const VariableCacheEntry *working = gVariableCache.Working ? &gVariableCache.Working[kEngineVariableIndex] : nullptr;
    if (working && working->Bytes) std::memcpy(full.data(), working->Bytes, std::min(working->Size, full.size()));
    const UINT32 attrs = record->Attributes ? record->Attributes : 7;
    status = gRT->SetVariable(name, &guid, attrs, full.size(), full.data());
    if (!EFI_ERROR(status)) status = Routines.RereadDefaultCopies(kEngineVariableIndex);
  }
  FreeAndClear(&snapshot);
  return EFI_ERROR(status) ? status : EFI_SUCCESS;
}

}  // namespace vexo
