#include "toolkit/files/FileStream.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/files/BuiltInFileTable.h"
#include "toolkit/files/DeviceTables.h"

#include <uefi/LoadedImage.h>

#include <cstring>

namespace vexo::toolkit {
namespace {

// Only single-digit volume numbers can be written over the buffer's "fs0".
constexpr UINTN kMaxSearchedVolumes = 10;
constexpr UINTN kFileSchemeLength = 7;  // "file://"
constexpr UINT32 kDefaultSectionType = 3;

CHAR8 Lower(CHAR8 c) { return (c >= 'A' && c <= 'Z') ? (CHAR8)(c - 'A' + 'a') : c; }

bool HasFileScheme(const CHAR8 *Path) {
  static constexpr CHAR8 kScheme[] = "file";
  for (UINTN i = 0; i < 4; ++i) {
    // A shorter text fails on its terminator here, so the bytes after it are not read.
    if (Lower(Path[i]) != kScheme[i]) return false;
  }
  return Path[4] == ':' && Path[5] == '/' && Path[6] == '/';
}

// Length of an "fsN:\" prefix when the text names a volume with at least one character of
// name after the backslash, else 0.
UINTN VolumePrefixLength(const CHAR8 *Text) {
  if (Lower(Text[0]) != 'f' || Lower(Text[1]) != 's') return 0;
  UINTN i = 2;
  while (Text[i] >= '0' && Text[i] <= '9') ++i;
  // The tests run left to right and stop at the terminator. "fs12:\a" leaves i at 4 and gives 6;
  // "fs1:\" gives 0 because no name follows.
  if (i == 2 || Text[i] != ':' || Text[i + 1] != '\\' || Text[i + 2] == 0) return 0;
  return i + 2;
}

// Writes "fs<Volume>:\" and Name into the buffer; false when it does not fit.
bool BuildVolumePath(CHAR8 (&Buffer)[kFileStreamPathBytes], UINTN Volume, const CHAR8 *Name) {
  const UINTN length = std::strlen(Name);
  // The 6 is five prefix characters and the terminator, so the longest name that fits is 506
  // characters.
  if (Volume >= kMaxSearchedVolumes || length + 6 > kFileStreamPathBytes) return false;
  std::memcpy(Buffer, "fs0:\\", 5);
  // Overwrites the single digit of "fs0", which is why Volume must stay below 10.
  Buffer[2] = (CHAR8)('0' + Volume);
  std::memcpy(Buffer + 5, Name, length + 1);
  return true;
}

// The volume the driver was loaded from in the current device tables, or -1.
INTN DriverVolume() {
  if (gImageHandle == nullptr) return -1;
  auto *image = ProtocolOf<EFI_LOADED_IMAGE_PROTOCOL>(gImageHandle, EFI_LOADED_IMAGE_PROTOCOL_GUID);
  return image == nullptr ? -1 : FileSystemIndexOf(image->DeviceHandle);
}

// Searches the volumes for the path after "file://": the driver's volume, a volume the path
// names itself, then every other volume in order.
DeviceFile *OpenOnVolumes(const CHAR8 *Rest, UINT64 OpenMode) {
  // The path is later copied whole into the buffer, so it has to fit with its terminator.
  if (std::strlen(Rest) + 1 > kFileStreamPathBytes) return nullptr;
  CHAR8 buffer[kFileStreamPathBytes];
  const UINTN named = VolumePrefixLength(Rest);
  const CHAR8 *name = named != 0 ? Rest + named : Rest;

  // Must come before DriverVolume and the loop below, since both use the volume numbers of the
  // current tables.
  RefreshDeviceTables();
  const INTN own = DriverVolume();
  if (own >= 0 && BuildVolumePath(buffer, (UINTN)own, Rest)) {
    if (DeviceFile *file = OpenFileHandle(buffer, OpenMode, kDefaultSectionType)) return file;
  }
  if (named != 0) {
    // The path already carries its volume prefix, so it is used as written, with a volume number
    // of any length.
    std::memcpy(buffer, Rest, std::strlen(Rest) + 1);
    if (DeviceFile *file = OpenFileHandle(buffer, OpenMode, kDefaultSectionType)) return file;
  }
  // The volume the path named (one digit) was just tried.
  const INTN direct = named == 5 ? (INTN)(Rest[2] - '0') : -1;
  // For "fs2:\a.png", named is 5, name is "a.png" and direct is 2, so the loop tries "fs0:\a.png",
  // "fs1:\a.png", "fs3:\a.png" and so on, leaving out the driver's own volume. A prefix such as
  // "fs12:\" has length 6, which leaves direct at -1.
  for (UINTN i = 0; i < kMaxSearchedVolumes && i < gToolkit.Devices.FileSystemCount; ++i) {
    if ((INTN)i == own || (INTN)i == direct) continue;
    // A name too long for one volume is too long for the rest, as the prefix length is the same
    // for each digit.
    if (!BuildVolumePath(buffer, i, named != 0 ? name : Rest)) return nullptr;
    if (DeviceFile *file = OpenFileHandle(buffer, OpenMode, kDefaultSectionType)) return file;
  }
  return nullptr;
}

}  // namespace

FileStream *OpenFileStream(const CHAR8 *Path, UINT16 Mode) {
  if (Path == nullptr) return nullptr;
  UINT64 openMode = 0;
  if (Mode & kStreamRead) openMode |= EFI_FILE_MODE_READ;
  if (Mode & kStreamWrite) openMode |= EFI_FILE_MODE_WRITE;

  // Filled on the stack first, so a failed open has no pool block to release.
  FileStream stream{};
  stream.Mode = Mode;
  if (HasFileScheme(Path)) {
    DeviceFile *file = OpenOnVolumes(Path + kFileSchemeLength, openMode);
    if (file == nullptr) return nullptr;
    const UINT64 size = GetFileHandleSize(file);
    if (size > 0xFFFFFFFFull) {  // the stream's size field is 32-bit
      CloseFileHandle(file);
      return nullptr;
    }
    stream.Kind = FileStreamKind::Device;
    stream.File = file;
    stream.Size = (UINT32)size;
  } else {
    // Built-in names are looked up with the whole text; the stream points at the table's data and
    // does not own it.
    const BuiltInFile *row = FindBuiltInFile(Path);
    if (row == nullptr) return nullptr;
    stream.Kind = FileStreamKind::BuiltIn;
    stream.Data = row->Data;
    stream.Size = row->Size;
  }
  auto *out = static_cast<FileStream *>(AllocateZeroPool(sizeof(FileStream)));
  if (out == nullptr) {
    // The open file has no other owner at this point; a built-in stream has File NULL and nothing
    // to close.
    if (stream.File != nullptr) CloseFileHandle(stream.File);
    return nullptr;
  }
  *out = stream;
  return out;
}

FileStream *OpenFileForRead(const CHAR8 *Path) { return OpenFileStream(Path, kStreamRead); }

UINT32 ReadFileStream(FileStream *Stream, VOID *Buffer, UINT32 Count) {
  if (Stream == nullptr || Buffer == nullptr) return 0;
  if (Stream->Kind == FileStreamKind::BuiltIn) {
    // Count is compared with Size first so that the subtraction cannot wrap. With Size 100 and
    // Position 90, a Count of 10 passes (90 is not above 90) and 20 is refused (90 is above 80).
    if (Count > Stream->Size || Stream->Position > Stream->Size - Count) return 0;
    std::memcpy(Buffer, Stream->Data + Stream->Position, Count);
    Stream->Position += Count;
    return Count;
  }
  if (Stream->File == nullptr) return 0;
  UINTN n = Count;
  if (EFI_ERROR(ReadFileHandle(Stream->File, Buffer, &n))) return 0;
  // The handle's position is the real one; the stream's field is a 32-bit copy, refreshed after
  // reads and seeks.
  Stream->Position = (UINT32)Stream->File->Position;
  return n == Count ? Count : 0;
}

EFI_STATUS SeekFileStream(FileStream *Stream, INT64 Offset, UINT32 Origin) {
  if (Stream == nullptr || Origin > 2) return EFI_INVALID_PARAMETER;
  if (Stream->Kind == FileStreamKind::Device) {
    if (Stream->File == nullptr) return EFI_NOT_READY;
    const EFI_STATUS status = SeekFileHandle(Stream->File, (UINT64)Offset, Origin);
    if (!EFI_ERROR(status)) Stream->Position = (UINT32)Stream->File->Position;
    return status;
  }
  const INT64 base = Origin == 0 ? 0 : Origin == 1 ? (INT64)Stream->Position : (INT64)Stream->Size;
  const INT64 target = base + Offset;
  // Position may equal Size, the end of the data. With Size 100 and Position 40, Offset -50 from
  // the current position gives -10 and is refused; Offset -20 from the end gives 80.
  if (Offset > (INT64)Stream->Size || Offset < -(INT64)Stream->Size || target < 0 || target > (INT64)Stream->Size) {
    return EFI_INVALID_PARAMETER;
  }
  Stream->Position = (UINT32)target;
  return EFI_SUCCESS;
}

BOOLEAN RewindFileStream(FileStream *Stream) {
  if (Stream == nullptr) return FALSE;
  if (Stream->Kind == FileStreamKind::BuiltIn) {
    Stream->Position = 0;
    return TRUE;
  }
  if (Stream->File == nullptr) return FALSE;
  if (EFI_ERROR(SeekFileHandle(Stream->File, 0, 0))) {
    CloseFileHandle(Stream->File);
    // Cleared so that later reads return 0, later seeks return EFI_NOT_READY and the close does
    // not close the file twice.
    Stream->File = nullptr;
    return FALSE;
  }
  Stream->Position = 0;
  return TRUE;
}

VOID CloseFileStream(FileStream *Stream) {
  if (Stream == nullptr) return;
  if (Stream->Kind == FileStreamKind::Device && Stream->File != nullptr) CloseFileHandle(Stream->File);
  // Clears just this function's copy of the pointer; the caller's own pointer is dead after the
  // call.
  FreeAndClear(&Stream);
}

}  // namespace vexo::toolkit
