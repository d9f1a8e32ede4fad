// Opening, reading and writing whole files by volume path on the volumes of a UsbVolumeList.
#pragma once

#include <uefi/SimpleFileSystem.h>

#include "update/files/UsbVolumeList.h"

namespace vexo {

inline constexpr UINT64 kFileModeRead = EFI_FILE_MODE_READ;
inline constexpr UINT64 kFileModeCreateReadWrite = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
inline constexpr UINTN kDefaultFileInfoSize = 288;

// The file or directory named by a volume path, opened with Mode, or nullptr. Read mode
// rewinds the file. The caller closes the handle.
EFI_FILE_PROTOCOL *OpenFileByPath(const UsbVolumeList *List, const CHAR16 *Path, UINT64 Mode);
// The file of the path opened for writing after any file of that name was deleted, so nothing
// of an older file survives; nullptr when the drive takes no new file. The caller closes it.
EFI_FILE_PROTOCOL *CreateFileAfresh(const UsbVolumeList *List, const CHAR16 *Path);
// Reads a whole open file into a new pool block (*Buffer, freed by the caller) and returns
// the byte count (also in *Size); 0 on any failure and for an empty file. InfoHint is the
// first EFI_FILE_INFO block size (288 when 0); the block is grown once when it is too small.
UINTN ReadWholeFile(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Size, UINTN InfoHint);
// Writes Count bytes of *Buffer at position 0 and cuts the file to exactly Count bytes, so no
// older tail survives. Returns the count written (also in *Written); 0 for null arguments, a
// failed or short write or a failed cut.
UINTN WriteWholeFile(EFI_FILE_PROTOCOL *File, VOID **Buffer, UINTN *Written, UINTN Count);

}  // namespace vexo
