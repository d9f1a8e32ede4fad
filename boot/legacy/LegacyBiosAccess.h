// The Legacy BIOS protocol as the legacy routines use it: located once, its BBS table and HDD
// information, and what a BBS entry says about its device.
#pragma once

#include <uefi/LegacyBios.h>

#include <string>

namespace vexo {

struct BbsInfo {
  UINT16 HddCount = 0;
  HDD_INFO *Hdd = nullptr;
  UINT16 BbsCount = 0;
  BBS_TABLE *Bbs = nullptr;
};

// Locates the Legacy BIOS protocol; after success it stays at hand for every later call.
EFI_STATUS LocateLegacyBios();
// LocateLegacyBios and GetBbsInfo.
EFI_STATUS GetBbsInfo(BbsInfo *Out);

// The device's handle kept in the entry's last two 32-bit fields.
EFI_HANDLE BbsEntryHandle(const BBS_TABLE &Entry);
// The device path on a handle, or nullptr.
const EFI_DEVICE_PATH_PROTOCOL *HandleDevicePath(EFI_HANDLE Handle);
// The ASCII description (at most MaxChars), read at segment x 16 + offset; empty when none.
std::u16string BbsDescription(const BBS_TABLE &Entry, UINTN MaxChars);
// IDENTIFY data of BBS index Index (from 1: HDD entry (Index - 1) / 2, master when odd).
const UINT8 *BbsIdentifyData(const BbsInfo &Info, UINT16 Index);

// Sets every priority but 0xFFFC, 0xFFFD and 0xFFFF to 0xFFFE.
VOID ResetBbsPriorities(const BbsInfo &Info);

}  // namespace vexo
