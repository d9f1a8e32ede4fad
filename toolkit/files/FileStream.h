// Byte streams over the file layer, opened by name: "file://" paths are searched on the
// Simple File System volumes (the driver's own volume first), bare names in the built-in
// file table. Reads are all or nothing.
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/files/DeviceFile.h"

namespace vexo::toolkit {

enum class FileStreamKind : UINT32 { BuiltIn = 0, Device = 1 };

// Open-mode bits of OpenFileStream.
inline constexpr UINT16 kStreamRead = 0x01;
inline constexpr UINT16 kStreamWrite = 0x02;
// Bytes of the local path buffer ("fsN:\" and the path after "file://", terminator included).
inline constexpr UINTN kFileStreamPathBytes = 512;

struct FileStream {
  const UINT8 *Data;  // built-in kind only
  UINT32 Position;
  UINT16 Mode;        // as the caller gave it
  UINT32 Size;
  FileStreamKind Kind;
  DeviceFile *File;   // device kind only; NULL after a failed rewind
};

// NULL when nothing opens; files are never created.
FileStream *OpenFileStream(const CHAR8 *Path, UINT16 Mode);
FileStream *OpenFileForRead(const CHAR8 *Path);
// Count when all bytes were read, else 0 (and the position stays).
UINT32 ReadFileStream(FileStream *Stream, VOID *Buffer, UINT32 Count);
// Origins: 0 start, 1 current position, 2 end.
EFI_STATUS SeekFileStream(FileStream *Stream, INT64 Offset, UINT32 Origin);
// Back to position 0; a device stream whose seek fails closes its file and reads nothing more.
BOOLEAN RewindFileStream(FileStream *Stream);
VOID CloseFileStream(FileStream *Stream);

}  // namespace vexo::toolkit
