/*
 * Finds the volumes that carry a file system, decides which are on USB, and builds the names shown
 * for them. BuildUsbVolumeList empties gUsbVolumeList and has EnumerateFileSystems fill it:
 * handles first, then the USB flags, then the names, as each step reads the one before. One set of
 * arrays is indexed by volume, a second by a running USB counter, and UsbVolumeIndex leads from
 * the second to the first. Rebuilding frees the old strings and may renumber volumes, so neither
 * name pointers nor paths should be kept across it.
 */
#include "update/files/UsbVolumeList.h"

#include <uefi/FileInfo.h>
#include <uefi/SimpleFileSystem.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "engine/format/WideFormat.h"
#include "lib/DevicePathLib.h"

namespace vexo {

UsbVolumeList gUsbVolumeList = {};

namespace {

constexpr UINTN kNameChars = 100;  // the 200-byte text buffer of a name
constexpr UINTN kFileSystemInfoSize = 66;

// Slots that were never filled are null, so Count may be the allocated length instead of the
// number of names.
VOID FreeStringArray(CHAR16 ***Array, UINT64 Count) {
  if (*Array == nullptr) return;
  for (UINT64 i = 0; i < Count; ++i) FreeAndClear(&(*Array)[i]);
  FreeAndClear(Array);
}

// The zero fill matters for the string arrays: FreeStringArray relies on unused slots being null.
template <class T>
T *AllocateArray(UINT64 Count) {
  return static_cast<T *>(AllocateZeroPool((UINTN)Count * sizeof(T)));
}

// The volume size in MiB from the root's File System Info; FALSE when it cannot be read.
BOOLEAN ReadVolumeMegabytes(EFI_FILE_PROTOCOL *Root, UINT64 *Megabytes) {
  VOID *info = AllocateZeroPool(kFileSystemInfoSize);
  if (info == nullptr) return FALSE;
  UINTN size = kFileSystemInfoSize;
  // An error here, a block too small for the record included, makes NameVolume fall back to the
  // plain name.
  EFI_STATUS status = Root->GetInfo(Root, const_cast<EFI_GUID *>(&EFI_FILE_SYSTEM_INFO_ID), &size, info);
  if (!EFI_ERROR(status)) {
    UINT64 volumeSize = 0;
    // The shift by 20 below turns bytes into MiB, rounding down: 8589934592 bytes give 8192.
    std::memcpy(&volumeSize, (const UINT8 *)info + offsetof(EFI_FILE_SYSTEM_INFO, VolumeSize), sizeof(volumeSize));
    *Megabytes = volumeSize >> 20;
  }
  FreeAndClear(&info);
  return EFI_ERROR(status) ? FALSE : TRUE;
}

// Names of volume J (USB counter I when it is a USB volume); a volume whose root or
// information cannot be read keeps its plain name in every sized slot.
VOID NameVolume(UsbVolumeList *List, UINT64 J, UINT64 *I) {
  CHAR16 text[kNameChars];
  FormatWideText(text, u"fs%d:\\", J);
  List->VolumeNames[J] = DuplicateWideString(text);
  const BOOLEAN usb = List->IsUsbVolume[J] != 0;
  if (usb) {
    List->UsbVolumeNames[*I] = DuplicateWideString(text);
    List->UsbVolumeIndex[*I] = J;
  }

  CHAR16 usbText[kNameChars];
  // Both texts start as the plain name, which is what the sized slots get if a step below fails.
  std::memcpy(usbText, text, sizeof(text));
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *fs = nullptr;
  EFI_STATUS status = gBS->OpenProtocol(List->VolumeHandles[J], const_cast<EFI_GUID *>(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID),
                                        (VOID **)&fs, gImageHandle, nullptr, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL);
  EFI_FILE_PROTOCOL *root = nullptr;
  if (!EFI_ERROR(status) && fs != nullptr && !EFI_ERROR(fs->OpenVolume(fs, &root)) && root != nullptr) {
    UINT64 megabytes = 0;
    if (ReadVolumeMegabytes(root, &megabytes)) {
      FormatWideText(text, u"fs%d:\\ [%d MB]", J, megabytes);
      FormatWideText(usbText, u"fs%d:\\ [%s %d MB]", *I, u"USB", megabytes);
    }
    root->Close(root);
  }
  if (!EFI_ERROR(status)) {
    gBS->CloseProtocol(List->VolumeHandles[J], const_cast<EFI_GUID *>(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID),
                       gImageHandle, nullptr);
  }
  List->VolumeSizedNames[J] = DuplicateWideString(text);
  if (usb) {
    List->UsbVolumeSizedNames[*I] = DuplicateWideString(usbText);
    // The counter moves only after all three USB slots at this position have been written.
    ++*I;
  }
}

}  // namespace

static VOID FreeList(UsbVolumeList &list);

// Walks the path from the controller towards the media. Several USB nodes in a row, as behind a
// hub, still give TRUE; a messaging node of another kind ends the walk with the answer so far. A
// CD-ROM node reached before that gives FALSE even on USB.
BOOLEAN IsUsbDevicePath(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  if (Path == nullptr) return FALSE;
  BOOLEAN usb = FALSE;
  // The size limit bounds the walk for a path that has no end node.
  DevicePathCursor cursor(Path, kDevicePathSizeLimit);
  while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
    if (node->Type == END_DEVICE_PATH_TYPE) break;
    if (node->Type == MESSAGING_DEVICE_PATH) {
      if (node->SubType != MSG_USB_DP) break;
      usb = TRUE;
    } else if (node->Type == MEDIA_DEVICE_PATH && node->SubType == MEDIA_CDROM_DP) {
      return FALSE;
    }
  }
  return usb;
}

// Expects an empty list, since the array pointers are overwritten without being freed.
BOOLEAN EnumerateFileSystems(UsbVolumeList *List) {
  if (List == nullptr || gBS == nullptr) return FALSE;
  UINTN count = 0;
  EFI_HANDLE *located = nullptr;
  EFI_STATUS status = gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID),
                                              nullptr, &count, &located);
  if (EFI_ERROR(status) || located == nullptr) count = 0;
  List->VolumeCount = count;
  if (count != 0) {
    // The handles are copied into a block of the list's own, and the firmware's buffer is returned
    // right after.
    List->VolumeHandles = AllocateArray<EFI_HANDLE>(count);
    if (List->VolumeHandles != nullptr) std::memcpy(List->VolumeHandles, located, count * sizeof(EFI_HANDLE));
  }
  if (located != nullptr) gBS->FreePool(located);
  // No volumes and no memory for the handles both end here, with a count of 0 that matches the
  // missing array.
  if (count == 0 || List->VolumeHandles == nullptr) {
    List->VolumeCount = 0;
    return FALSE;
  }

  List->IsUsbVolume = AllocateArray<UINT8>(count);
  List->VolumeNames = AllocateArray<CHAR16 *>(count);
  List->VolumeSizedNames = AllocateArray<CHAR16 *>(count);
  if (List->IsUsbVolume == nullptr || List->VolumeNames == nullptr || List->VolumeSizedNames == nullptr) {
    FreeList(*List);
    return FALSE;
  }
  List->UsbVolumeCount = 0;
  for (UINTN j = 0; j < count; ++j) {
    EFI_DEVICE_PATH_PROTOCOL *path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(List->VolumeHandles[j], EFI_DEVICE_PATH_PROTOCOL_GUID);
    // A handle without a device path counts as not USB, because IsUsbDevicePath answers FALSE for
    // null.
    List->IsUsbVolume[j] = IsUsbDevicePath(path) ? 1 : 0;
    List->UsbVolumeCount += List->IsUsbVolume[j];
  }
  if (List->UsbVolumeCount != 0) {
    // These arrays have room for all volumes, not just the USB ones, because FreeList walks
    // VolumeCount slots in each string array.
    List->UsbVolumeIndex = AllocateArray<UINT64>(count);
    List->UsbVolumeNames = AllocateArray<CHAR16 *>(count);
    List->UsbVolumeSizedNames = AllocateArray<CHAR16 *>(count);
    if (List->UsbVolumeIndex == nullptr || List->UsbVolumeNames == nullptr || List->UsbVolumeSizedNames == nullptr) {
      FreeUsbVolumeList();
      return FALSE;
    }
  }
  UINT64 usbCounter = 0;
  // Naming needs its own pass: the USB arrays are allocated only after all flags have been
  // counted.
  for (UINT64 j = 0; j < count; ++j) NameVolume(List, j, &usbCounter);
  return TRUE;
}

// EFI_UNSUPPORTED covers both a system without file-system volumes and a failed allocation.
EFI_STATUS BuildUsbVolumeList() {
  FreeUsbVolumeList();
  return EnumerateFileSystems(&gUsbVolumeList) ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

// The counts are cleared last because VolumeCount sets how many strings are freed. Every pointer
// ends up null, so freeing an empty list again does nothing.
static VOID FreeList(UsbVolumeList &list) {
  FreeStringArray(&list.VolumeNames, list.VolumeCount);
  FreeStringArray(&list.VolumeSizedNames, list.VolumeCount);
  FreeStringArray(&list.UsbVolumeNames, list.VolumeCount);
  FreeStringArray(&list.UsbVolumeSizedNames, list.VolumeCount);
  FreeAndClear(&list.UsbVolumeIndex);
  FreeAndClear(&list.IsUsbVolume);
  FreeAndClear(&list.VolumeHandles);
  list.VolumeCount = 0;
  list.UsbVolumeCount = 0;
}

EFI_STATUS FreeUsbVolumeList() {
  FreeList(gUsbVolumeList);
  return EFI_SUCCESS;
}

}  // namespace vexo
