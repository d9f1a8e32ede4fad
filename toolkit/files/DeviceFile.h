// Files on Simple File System volumes, opened by device path text: "fsN:\name" or a volume
// label prefix ("MY_DISK:\name", '_' standing for a blank). A handle points into a block
// guarded by a head and a tail signature that every operation checks.
#pragma once

#include <uefi/SimpleFileSystem.h>
#include <uefi/Uefi.h>

namespace vexo::toolkit {

inline constexpr UINT32 kDeviceFileHeadSignature = 0x4B4D4641;
inline constexpr UINT32 kDeviceFileTailSignature = 0x444D5A56;
// The only device kind this build creates.
inline constexpr UINT32 kDeviceKindFileSystem = 0;
// Longest path name handed to the volume, terminator included.
inline constexpr UINTN kMaxDeviceFileNameChars = 512;

struct DeviceFile {
  UINT32 DeviceKind;
  EFI_HANDLE Volume;
  CHAR8 *Path;        // owned copy of the whole device path text
  const CHAR8 *Name;  // into Path: the text after the first colon, or "\"
  UINT64 Position;
  UINT64 ReadableSize;
  UINT64 ReportedSize;
  EFI_FILE_PROTOCOL *File;
  EFI_FILE_INFO *Info;  // owned copy
};

// The block a handle lives in: the handle points at Record.
struct DeviceFileBlock {
  UINT32 HeadSignature;
  DeviceFile Record;
  UINT32 TailSignature;
};
static_assert(offsetof(DeviceFileBlock, Record) == 8);
static_assert(sizeof(DeviceFileBlock) == 88);

// DefaultSectionType is accepted for the callers' sake; file-system volumes have no sections.
DeviceFile *OpenFileHandle(const CHAR8 *DevicePath, UINT64 OpenMode, UINT32 DefaultSectionType);
// Opens the name part of a path on one volume (the record's kind and volume are set).
EFI_STATUS OpenOnFileSystem(DeviceFile *Record, UINT64 OpenMode);
// EFI_END_OF_FILE (nothing read) when the count passes the readable size.
EFI_STATUS ReadFileHandle(DeviceFile *Handle, VOID *Buffer, UINTN *Count);
// Origins: 0 start, 1 current position, 2 end (offset 0 only).
EFI_STATUS SeekFileHandle(DeviceFile *Handle, UINT64 Offset, UINT32 Origin);
// 0 for a damaged handle.
UINT64 GetFileHandleSize(DeviceFile *Handle);
EFI_STATUS CloseFileHandle(DeviceFile *Handle);

}  // namespace vexo::toolkit
