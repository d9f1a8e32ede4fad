/*
 * Finds the Legacy BIOS protocol, fetches its BBS table and HDD information, and reads details of
 * single entries from them. The protocol pointer is shared through gLegacy; GetBbsInfo locates it
 * by itself, so callers need no earlier call. BbsInfo only points at the tables, so priorities
 * written through it change the firmware's own copy. The entry helpers take data that GetBbsInfo
 * delivered.
 */
#include "boot/legacy/LegacyBiosAccess.h"

#include "boot/legacy/LegacyState.h"
#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"

namespace vexo {

EFI_STATUS LocateLegacyBios() {
  if (gLegacy.LegacyBios != nullptr) return EFI_SUCCESS;
  if (gBS == nullptr) return EFI_NOT_READY;
  VOID *interface = nullptr;
  EFI_STATUS status =
      gBS->LocateProtocol(const_cast<EFI_GUID *>(&EFI_LEGACY_BIOS_PROTOCOL_GUID), nullptr, &interface);
  if (EFI_ERROR(status)) return status;
  if (interface == nullptr) return EFI_NOT_FOUND;
  // Stored only on success, so a failed search is repeated at the next call.
  gLegacy.LegacyBios = static_cast<EFI_LEGACY_BIOS_PROTOCOL *>(interface);
  return EFI_SUCCESS;
}

EFI_STATUS GetBbsInfo(BbsInfo *Out) {
  *Out = {};
  EFI_STATUS status = LocateLegacyBios();
  if (EFI_ERROR(status)) return status;
  EFI_LEGACY_BIOS_PROTOCOL *bios = gLegacy.LegacyBios;
  if (bios->GetBbsInfo == nullptr) return EFI_UNSUPPORTED;
  status = bios->GetBbsInfo(bios, &Out->HddCount, &Out->Hdd, &Out->BbsCount, &Out->Bbs);
  if (EFI_ERROR(status)) return status;
  // With a zero count for a null table, callers need only check their index against the count.
  if (Out->Bbs == nullptr) Out->BbsCount = 0;
  if (Out->Hdd == nullptr) Out->HddCount = 0;
  return EFI_SUCCESS;
}

EFI_HANDLE BbsEntryHandle(const BBS_TABLE &Entry) {
  // IBV2 is the high half: IBV2 1 and IBV1 0x2000 give 0x100002000.
  return (EFI_HANDLE)(UINTN)(((UINT64)Entry.IBV2 << 32) | Entry.IBV1);
}

const EFI_DEVICE_PATH_PROTOCOL *HandleDevicePath(EFI_HANDLE Handle) {
  if (Handle == nullptr) return nullptr;
  VOID *path = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID), &path))) {
    return nullptr;
  }
  return static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path);
}

std::u16string BbsDescription(const BBS_TABLE &Entry, UINTN MaxChars) {
  // Segment 0xF000 with offset 0x1234 gives 0xF1234; a sum of 0 means no description.
  const UINT64 address = (UINT64)Entry.DescStringSegment * 16 + Entry.DescStringOffset;
  std::u16string text;
  if (address == 0) return text;
  // Legacy memory is read through the board bus in aligned dwords.
  for (UINTN i = 0; i < MaxChars; ++i) {
    const UINT64 at = address + i;
    const UINT8 c = (UINT8)(MmioRead32(at & ~3ull) >> (8 * (at & 3)));
    if (c == 0) break;
    text.push_back((char16_t)c);
  }
  return text;
}

const UINT8 *BbsIdentifyData(const BbsInfo &Info, UINT16 Index) {
  // Index 0 must be turned away first, since Index - 1u would wrap. Indexes 3 and 4 both use HDD
  // entry 1, as its master and slave.
  if (Index == 0 || Info.Hdd == nullptr) return nullptr;
  const UINTN entry = (Index - 1u) / 2;
  if (entry >= Info.HddCount) return nullptr;
  return Info.Hdd[entry].IdentifyDrive[(Index & 1) ? 0 : 1];
}

VOID ResetBbsPriorities(const BbsInfo &Info) {
  for (UINT16 i = 0; i < Info.BbsCount; ++i) {
    const UINT16 priority = Info.Bbs[i].BootPriority;
    if (priority != BBS_DO_NOT_BOOT_FROM && priority != BBS_LOWEST_PRIORITY && priority != BBS_IGNORE_ENTRY) {
      Info.Bbs[i].BootPriority = BBS_UNPRIORITIZED_ENTRY;
    }
  }
}

}  // namespace vexo
