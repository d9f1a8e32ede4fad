/*
 * Opens, reads, seeks and closes files named by a device path such as "fs1:\a.txt". The text
 * before the colon selects a volume from the tables in gToolkit.Devices, first by label and then
 * by number, and the rest is opened through that volume's file system protocol. Callers receive a
 * pointer to the record inside a block marked with two signatures, which the later calls check
 * before using it. The record owns the open file, its info and its copy of the path until the
 * handle is closed.
 */
#include "toolkit/files/DeviceFile.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/files/DeviceTables.h"

namespace vexo::toolkit {
namespace {

// Longest device path text accepted, terminator included (the stream layer's path buffer).
constexpr UINTN kMaxDevicePathBytes = 512;
constexpr CHAR8 kRootName[] = "\\";

CHAR8 Lower(CHAR8 c) { return (c >= 'A' && c <= 'Z') ? (CHAR8)(c - 'A' + 'a') : c; }

// Bytes before the terminator, or kMaxDevicePathBytes when there is none within the bound.
UINTN BoundedLength(const CHAR8 *Text) {
  UINTN n = 0;
  while (n < kMaxDevicePathBytes && Text[n] != 0) ++n;
  return n;
}

// Position by position each prefix byte is the low byte of the label's character, or '_'
// where the label has a blank; the label is at least as long as the prefix.
bool PrefixMatchesLabel(const CHAR8 *Prefix, UINTN PrefixLength, const EFI_FILE_SYSTEM_INFO *Info) {
  if (Info == nullptr || Info->Size < SIZE_OF_EFI_FILE_SYSTEM_INFO) return false;
  // The label's room follows from the record's own size, so the loop below stays inside it even
  // when the label has no terminator.
  const UINTN labelChars = (UINTN)(Info->Size - SIZE_OF_EFI_FILE_SYSTEM_INFO) / sizeof(CHAR16);
  const CHAR16 *label = Info->VolumeLabel;
  for (UINTN i = 0; i < PrefixLength; ++i) {
    if (i >= labelChars || label[i] == 0) return false;
    const bool same = (UINT8)Prefix[i] == (UINT8)(label[i] & 0xFF);
    const bool blank = Prefix[i] == '_' && label[i] == u' ';
    if (!same && !blank) return false;
  }
  return true;
}

// The first match in table order wins, and a label may be longer than the prefix: "My_Disk"
// selects a volume labelled "My Disk 2". Letter case must agree.
INTN MatchVolumeLabel(const CHAR8 *Prefix, UINTN PrefixLength) {
  const DeviceTables &tables = gToolkit.Devices;
  if (PrefixLength == 0 || tables.VolumeInfos == nullptr) return -1;
  for (UINTN i = 0; i < tables.FileSystemCount; ++i) {
    if (PrefixMatchesLabel(Prefix, PrefixLength, tables.VolumeInfos[i])) return (INTN)i;
  }
  return -1;
}

// The volume number of an "fsN" prefix: the decimal digits between "fs" and the colon; -1 when
// there are none or anything else stands there.
INTN ParseVolumeNumber(const CHAR8 *Prefix, UINTN PrefixLength) {
  // Three to six characters leave one to four digits, so the number cannot exceed 9999; "FS12"
  // gives 1, then 1 * 10 + 2 = 12.
  if (PrefixLength < 3 || Lower(Prefix[0]) != 'f' || Lower(Prefix[1]) != 's' || PrefixLength > 6) return -1;
  INTN number = 0;
  for (UINTN i = 2; i < PrefixLength; ++i) {
    if (Prefix[i] < '0' || Prefix[i] > '9') return -1;
    number = number * 10 + (Prefix[i] - '0');
  }
  return number;
}

// Steps back from the record to the block around it and returns null unless both signatures are
// intact.
DeviceFileBlock *BlockOf(DeviceFile *Handle) {
  if (Handle == nullptr) return nullptr;
  auto *block = reinterpret_cast<DeviceFileBlock *>(reinterpret_cast<UINT8 *>(Handle) - offsetof(DeviceFileBlock, Record));
  if (block->HeadSignature != kDeviceFileHeadSignature || block->TailSignature != kDeviceFileTailSignature) return nullptr;
  return block;
}

// Also serves a record whose open failed: File is then still null, hence the test.
VOID ReleaseRecord(DeviceFile &Record) {
  if (Record.File != nullptr) Record.File->Close(Record.File);
  Record.File = nullptr;
  FreeAndClear(&Record.Info);
  FreeAndClear(&Record.Path);
}

}  // namespace

DeviceFile *OpenFileHandle(const CHAR8 *DevicePath, UINT64 OpenMode, UINT32 DefaultSectionType) {
  RefreshDeviceTables();
  if (DevicePath == nullptr || DevicePath[0] == 0) return nullptr;
  const UINTN length = BoundedLength(DevicePath);
  if (length >= kMaxDevicePathBytes) return nullptr;
  UINTN prefixLength = 0;
  while (prefixLength < length && DevicePath[prefixLength] != ':') ++prefixLength;
  const bool hasColon = prefixLength < length;

  INTN volume = MatchVolumeLabel(DevicePath, prefixLength);
  // A label goes before a number, so a volume labelled "fs1" is taken for "fs1:" whatever its
  // index. Without a colon the whole text is the prefix and only a label can match.
  if (volume < 0) {
    if (!hasColon) return nullptr;
    volume = ParseVolumeNumber(DevicePath, prefixLength);
    if (volume < 0) return nullptr;
  }
  const DeviceTables &tables = gToolkit.Devices;
  if ((UINTN)volume >= tables.FileSystemCount) return nullptr;

  DeviceFile record{};
  record.DeviceKind = kDeviceKindFileSystem;
  record.Volume = tables.FileSystemHandles[volume];
  record.Path = DuplicateAsciiString(DevicePath);
  if (record.Path == nullptr) return nullptr;
  // Name points into the Path copy and lives only as long as it does. For "fs1:\a.txt" the prefix
  // length is 3 and the name starts at index 4; a bare label or "fs1:" opens the root. The colon
  // test must come first, since without a colon the index would lie past the terminator.
  record.Name = hasColon && record.Path[prefixLength + 1] != 0 ? record.Path + prefixLength + 1 : kRootName;
  if (EFI_ERROR(OpenOnFileSystem(&record, OpenMode))) {
    ReleaseRecord(record);
    return nullptr;
  }
  auto *block = static_cast<DeviceFileBlock *>(AllocateZeroPool(sizeof(DeviceFileBlock)));
  if (block == nullptr) {
    ReleaseRecord(record);
    return nullptr;
  }
  block->HeadSignature = kDeviceFileHeadSignature;
  // The block takes over the file, info and path here, so the local record must not be released
  // afterwards. Name stays valid because it points into the path allocation, not into the local.
  block->Record = record;
  block->TailSignature = kDeviceFileTailSignature;
  return &block->Record;
}

// Needs Volume and Name set. The record's other fields are written only after every step has
// succeeded, so a failure leaves it unchanged and closes what was opened here.
EFI_STATUS OpenOnFileSystem(DeviceFile *Record, UINT64 OpenMode) {
  CHAR16 name[kMaxDeviceFileNameChars];
  UINTN n = 0;
  for (const CHAR8 *c = Record->Name; *c != 0; ++c) {
    if (n + 1 >= kMaxDeviceFileNameChars) return EFI_INVALID_PARAMETER;
    // Going through UINT8 prevents sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    name[n++] = (CHAR16)(UINT8)*c;
  }
  name[n] = 0;
  auto *fs = ProtocolOf<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Record->Volume, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID);
  if (fs == nullptr) return EFI_NOT_FOUND;
  EFI_FILE_PROTOCOL *root = nullptr;
  EFI_STATUS status = fs->OpenVolume(fs, &root);
  if (EFI_ERROR(status)) return status;
  EFI_FILE_PROTOCOL *file = nullptr;
  status = root->Open(root, &file, name, OpenMode, 0);
  if (EFI_ERROR(status)) {
    root->Close(root);
    return status;
  }
  EFI_GUID infoId = EFI_FILE_INFO_ID;
  UINTN size = 0;
  EFI_FILE_INFO *info = nullptr;
  // Asking with size 0 should fail with the needed size. A success here would leave info null, so
  // it is turned into an error before info is dereferenced below.
  status = file->GetInfo(file, &infoId, &size, nullptr);
  if (status == EFI_BUFFER_TOO_SMALL && size >= SIZE_OF_EFI_FILE_INFO) {
    info = static_cast<EFI_FILE_INFO *>(AllocateZeroPool(size));
    status = info == nullptr ? EFI_OUT_OF_RESOURCES : file->GetInfo(file, &infoId, &size, info);
  } else if (!EFI_ERROR(status)) {
    status = EFI_DEVICE_ERROR;  // an info record of no size
  }
  root->Close(root);
  if (EFI_ERROR(status)) {
    FreeAndClear(&info);
    file->Close(file);
    return status;
  }
  Record->File = file;
  Record->Info = info;
  Record->Position = 0;
  Record->ReadableSize = info->FileSize;
  Record->ReportedSize = info->FileSize;
  return EFI_SUCCESS;
}

EFI_STATUS ReadFileHandle(DeviceFile *Handle, VOID *Buffer, UINTN *Count) {
  if (BlockOf(Handle) == nullptr || Count == nullptr) return EFI_INVALID_PARAMETER;
  // All or nothing: with 100 readable bytes and position 90, a request for 20 fails because 90 >
  // 80, while 10 is allowed. Testing the count first keeps the subtraction from wrapping.
  if (*Count > Handle->ReadableSize || Handle->Position > Handle->ReadableSize - *Count) {
    *Count = 0;
    return EFI_END_OF_FILE;
  }
  if (Buffer == nullptr) return EFI_INVALID_PARAMETER;
  UINTN n = *Count;
  const EFI_STATUS status = Handle->File->Read(Handle->File, &n, Buffer);
  // Advances by the count Read reported, which may be less than requested.
  Handle->Position += n;
  *Count = n;
  return status;
}

EFI_STATUS SeekFileHandle(DeviceFile *Handle, UINT64 Offset, UINT32 Origin) {
  if (BlockOf(Handle) == nullptr) return EFI_INVALID_PARAMETER;
  UINT64 target = 0;
  switch (Origin) {
    case 0: target = Offset; break;
    // The unsigned sum wraps, so a negative step cast to UINT64 moves back: position 50 with -5
    // gives 45.
    case 1: target = Handle->Position + Offset; break;
    case 2:
      if (Offset != 0) return EFI_UNSUPPORTED;
      target = Handle->ReadableSize;
      break;
    default: return EFI_NOT_FOUND;
  }
  // The end itself is a valid position; anything beyond it is refused and the position stays as it
  // was.
  if (target > Handle->ReadableSize) return EFI_NOT_FOUND;
  const EFI_STATUS status = Handle->File->SetPosition(Handle->File, target);
  if (!EFI_ERROR(status)) Handle->Position = target;
  return status;
}

// Zero stands for an invalid handle as well as an empty file.
UINT64 GetFileHandleSize(DeviceFile *Handle) { return BlockOf(Handle) == nullptr ? 0 : Handle->ReadableSize; }

EFI_STATUS CloseFileHandle(DeviceFile *Handle) {
  DeviceFileBlock *block = BlockOf(Handle);
  if (block == nullptr) return EFI_INVALID_PARAMETER;
  ReleaseRecord(block->Record);
  // Cleared before the block is freed, so that the released memory no longer carries the marks
  // BlockOf looks for.
  block->HeadSignature = 0;
  block->TailSignature = 0;
  return FreeAndClear(&block);
}

}  // namespace vexo::toolkit
