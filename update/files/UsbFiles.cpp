/*
 * Opens files by volume path and moves whole files between a drive and memory. OpenFileByPath
 * picks the volume from the list and opens the rest of the path from its root; the read and write
 * functions then work on the open handle. Both start at position 0 and use EFI_FILE_INFO, one to
 * learn the size and the other to set it. Handles belong to the caller, and none of these
 * functions closes the File it is given.
 */
#include "update/files/UsbFiles.h"

#include <uefi/FileInfo.h>

#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "lib/Utf16.h"
#include "update/files/VolumePath.h"

namespace vexo {
namespace {

EFI_FILE_PROTOCOL *OpenRoot(EFI_HANDLE Volume) {
  auto *fs = ProtocolOf<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Volume, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID);
  EFI_FILE_PROTOCOL *root = nullptr;
  if (fs == nullptr || EFI_ERROR(fs->OpenVolume(fs, &root))) return nullptr;
  return root;
}

// The file's EFI_FILE_INFO in a new block (InfoHint bytes first, grown once to the size the
// file system asks for); nullptr when it cannot be read.
EFI_FILE_INFO *ReadFileInfo(EFI_FILE_PROTOCOL *File, UINTN InfoHint, UINTN *InfoSize) {
  // GetInfo overwrites size with the bytes used or needed, which is why the second allocation can
  // use it directly.
  UINTN size = InfoHint != 0 ? InfoHint : kDefaultFileInfoSize;
  VOID *info = AllocateZeroPool(size);
  if (info == nullptr) return nullptr;
  EFI_STATUS status = File->GetInfo(File, const_cast<EFI_GUID *>(&EFI_FILE_INFO_ID), &size, info);
  if (status == EFI_BUFFER_TOO_SMALL) {
    FreeAndClear(&info);
    info = AllocateZeroPool(size);
    if (info == nullptr) return nullptr;
    status = File->GetInfo(File, const_cast<EFI_GUID *>(&EFI_FILE_INFO_ID), &size, info);
  }
  // A shorter record would not hold all the fixed fields that the callers read.
  if (EFI_ERROR(status) || size < SIZE_OF_EFI_FILE_INFO) {
    FreeAndClear(&info);
    return nullptr;
  }
  *InfoSize = size;
  return static_cast<EFI_FILE_INFO *>(info);
}

// Cuts an open file to Size bytes through its EFI_FILE_INFO.
EFI_STATUS SetFileSize(EFI_FILE_PROTOCOL *File, UINT64 Size) {
  UINTN infoSize = 0;
  EFI_FILE_INFO *info = ReadFileInfo(File, 0, &infoSize);
  if (info == nullptr) return EFI_DEVICE_ERROR;
  EFI_STATUS status = EFI_SUCCESS;
  // SetInfo is skipped when the size is already right. Otherwise the record goes back whole, with
  // only FileSize changed, because its length includes the file name.
  if (info->FileSize != Size) {
    info->FileSize = Size;
    status = File->SetInfo(File, const_cast<EFI_GUID *>(&EFI_FILE_INFO_ID), infoSize, info);
  }
  FreeAndClear(&info);
  return status;
}

}  // namespace

EFI_FILE_PROTOCOL *OpenFileByPath(const UsbVolumeList *List, const CHAR16 *Path, UINT64 Mode) {
  if (List == nullptr || List->VolumeCount == 0 || List->VolumeHandles == nullptr || Path == nullptr) return nullptr;
  const UINT64 volume = ParseVolumeNumber(Path);
  // The number in the path is an index into VolumeHandles, so the path is valid only for the list
  // it was made from.
  if (volume >= List->VolumeCount) return nullptr;
  const CHAR16 *name = Path;
  while (*name != 0 && *name != u'\\') ++name;
  // A path without a backslash names no file. From "fs1:\efi\a.bin" the part passed to Open is
  // "\efi\a.bin", backslash included.
  if (*name != u'\\') return nullptr;

  EFI_FILE_PROTOCOL *root = OpenRoot(List->VolumeHandles[volume]);
  if (root == nullptr) return nullptr;
  // Open takes a non-const name, so it gets a copy.
  CHAR16 *copy = static_cast<CHAR16 *>(AllocateZeroPool(StrSize16(name)));
  EFI_FILE_PROTOCOL *file = nullptr;
  if (copy != nullptr) {
    std::memcpy(copy, name, StrSize16(name));
    if (EFI_ERROR(root->Open(root, &file, copy, Mode, 0))) file = nullptr;
    FreeAndClear(&copy);
  }
  // On a directory, position 0 restarts the enumeration at the first entry.
  if (file != nullptr && Mode == kFileModeRead) file->SetPosition(file, 0);
  // The opened file has its own handle and stays usable after the root is closed.
  root->Close(root);
  return file;
}

EFI_FILE_PROTOCOL *CreateFileAfresh(const UsbVolumeList *List, const CHAR16 *Path) {
  // Create mode opens an existing file or makes an empty one, and either is deleted. Delete also
  // closes the handle, so no Close follows.
  if (EFI_FILE_PROTOCOL *old = OpenFileByPath(List, Path, kFileModeCreateReadWrite)) old->Delete(old);
  return OpenFileByPath(List, Path, kFileModeCreateReadWrite);
}

UINTN ReadWholeFile(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Size, UINTN InfoHint) {
  if (File == nullptr || Buffer == nullptr || Size == nullptr) return 0;
  *Buffer = nullptr;
  *Size = 0;
  if (EFI_ERROR(File->SetPosition(File, 0))) return 0;
  UINTN infoSize = 0;
  EFI_FILE_INFO *info = ReadFileInfo(File, InfoHint, &infoSize);
  if (info == nullptr) return 0;
  const UINT64 fileSize = info->FileSize;
  FreeAndClear(&info);
  // The second test matters where UINTN is 32 bits: a file of 4 GiB or more could not be addressed
  // there.
  if (fileSize == 0 || fileSize > (UINT64)(~(UINTN)0)) return 0;

  VOID *data = AllocateZeroPool((UINTN)fileSize);
  if (data == nullptr) return 0;
  // Read may deliver less than the file size; the caller gets the delivered count, not the size
  // from the file information.
  UINTN count = (UINTN)fileSize;
  if (EFI_ERROR(File->Read(File, &count, data)) || count == 0) {
    FreeAndClear(&data);
    return 0;
  }
  *Buffer = data;
  *Size = count;
  return count;
}

UINTN WriteWholeFile(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Written, UINTN Count) {
  if (File == nullptr || Buffer == nullptr || *Buffer == nullptr || Written == nullptr) return 0;
  *Written = 0;
  if (EFI_ERROR(File->SetPosition(File, 0))) return 0;
  UINTN count = Count;
  // A short write counts as a failure even when the status is success.
  if (EFI_ERROR(File->Write(File, &count, *Buffer)) || count != Count) return 0;
  // Writing 5000 bytes over a file of 8000 leaves 3000 old bytes behind, and this removes them.
  // *Written is still 0 if the cut fails.
  if (EFI_ERROR(SetFileSize(File, Count))) return 0;
  *Written = count;
  return count;
}

}  // namespace vexo
