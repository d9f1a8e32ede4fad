// The Simple File System volumes as the file layer last saw them: their handles in handle
// order (volume fsN is entry N) and each volume's File System Info record.
#pragma once

#include <uefi/SimpleFileSystem.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

struct DeviceTables {
  EFI_HANDLE *FileSystemHandles = nullptr;     // pool block from LocateHandleBuffer
  UINTN FileSystemCount = 0;
  EFI_FILE_SYSTEM_INFO **VolumeInfos = nullptr;  // parallel array; NULL where the volume failed
};

// Frees the previous tables and locates the volumes again; the tables stay until the next call.
VOID RefreshDeviceTables();

// The volume number of a handle in the current tables, or -1.
INTN FileSystemIndexOf(EFI_HANDLE Handle);

}  // namespace vexo::toolkit
