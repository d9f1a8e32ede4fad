#include "platform/host/fv/DeviceImageReader.h"

#include "lib/DevicePathLib.h"

#include <uefi/FileInfo.h>
#include <uefi/LoadFile.h>
#include <uefi/SimpleFileSystem.h>

#include <string>

namespace vexo::host {
namespace {

using Bytes = std::vector<UINT8>;

bool IsEndNode(const EFI_DEVICE_PATH_PROTOCOL *node) {
  return node->Type == END_DEVICE_PATH_TYPE && node->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE;
}

// Closes a file handle when it goes out of scope.
struct FileCloser {
  EFI_FILE_PROTOCOL *file = nullptr;
  ~FileCloser() {
    if (file != nullptr) file->Close(file);
  }
};

// The names of the file-path nodes of Path joined with single '\' separators; empty when a
// node is not a file-path node or no name results.
std::u16string JoinFilePathNodes(const EFI_DEVICE_PATH_PROTOCOL *path) {
  std::u16string name;
  DevicePathCursor cursor(path, DevicePathSize(path));
  while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
    if (node->Type != MEDIA_DEVICE_PATH || node->SubType != MEDIA_FILEPATH_DP) return {};
    std::u16string part = FilePathNodeText(node);
    if (part.empty()) continue;
    bool joined = !name.empty() && name.back() == u'\\';
    if (!name.empty() && !joined && part.front() != u'\\') name += u'\\';
    if (joined && part.front() == u'\\') part.erase(0, 1);
    name += part;
  }
  if (cursor.Failed()) return {};
  return name;
}

EFI_STATUS FileSize(EFI_FILE_PROTOCOL *file, UINT64 *size) {
  EFI_GUID infoGuid = EFI_FILE_INFO_ID;
  UINTN infoSize = 0;
  EFI_STATUS status = file->GetInfo(file, &infoGuid, &infoSize, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL) return EFI_ERROR(status) ? status : EFI_DEVICE_ERROR;
  if (infoSize < SIZE_OF_EFI_FILE_INFO) return EFI_DEVICE_ERROR;
  std::vector<UINT64> buffer((infoSize + sizeof(UINT64) - 1) / sizeof(UINT64));
  status = file->GetInfo(file, &infoGuid, &infoSize, buffer.data());
  if (EFI_ERROR(status)) return status;
  const auto *info = reinterpret_cast<const EFI_FILE_INFO *>(buffer.data());
  if (info->Attribute & EFI_FILE_DIRECTORY) return EFI_NOT_FOUND;  // a folder is no image file
  *size = info->FileSize;
  return EFI_SUCCESS;
}

// Reads the whole file named by the file-path nodes of Rest from the volume.
EFI_STATUS ReadFromVolume(EFI_BOOT_SERVICES *bs, EFI_HANDLE volume, const EFI_DEVICE_PATH_PROTOCOL *rest,
                          Bytes *bytes) {
  // A device alone is a removable-media boot: the boot manager picks the default file itself.
  if (IsEndNode(rest)) return EFI_NOT_FOUND;
  std::u16string name = JoinFilePathNodes(rest);
  if (name.empty()) return EFI_NOT_FOUND;

  EFI_GUID sfsGuid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *sfs = nullptr;
  EFI_STATUS status = bs->HandleProtocol(volume, &sfsGuid, (VOID **)&sfs);
  if (EFI_ERROR(status)) return status;
  FileCloser root;
  status = sfs->OpenVolume(sfs, &root.file);
  if (EFI_ERROR(status)) return status;
  FileCloser file;
  status = root.file->Open(root.file, &file.file, name.data(), EFI_FILE_MODE_READ, 0);
  if (EFI_ERROR(status)) return status;

  UINT64 size = 0;
  status = FileSize(file.file, &size);
  if (EFI_ERROR(status)) return status;
  if (size > kMaxDeviceImageBytes) return EFI_OUT_OF_RESOURCES;
  bytes->assign(size, 0);
  UINT64 done = 0;
  while (done < size) {
    UINTN chunk = size - done;
    status = file.file->Read(file.file, &chunk, bytes->data() + done);
    if (EFI_ERROR(status)) return status;
    if (chunk == 0 || chunk > size - done) return EFI_LOAD_ERROR;  // the file ended early
    done += chunk;
  }
  return EFI_SUCCESS;
}

// Asks the Load File (or Load File 2) instance for the file named by Rest: size first, then data.
EFI_STATUS ReadFromLoadFile(EFI_LOAD_FILE_PROTOCOL *loadFile, EFI_DEVICE_PATH_PROTOCOL *rest, BOOLEAN bootPolicy,
                            Bytes *bytes) {
  UINTN size = 0;
  EFI_STATUS status = loadFile->LoadFile(loadFile, rest, bootPolicy, &size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL) return EFI_ERROR(status) ? status : EFI_LOAD_ERROR;
  if (size == 0) return EFI_LOAD_ERROR;
  if (size > kMaxDeviceImageBytes) return EFI_OUT_OF_RESOURCES;
  bytes->assign(size, 0);
  UINTN filled = size;
  status = loadFile->LoadFile(loadFile, rest, bootPolicy, &filled, bytes->data());
  if (EFI_ERROR(status)) return status;
  if (filled == 0 || filled > size) return EFI_LOAD_ERROR;
  bytes->resize(filled);
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS ReadImageFromDevice(EFI_BOOT_SERVICES *bs, BOOLEAN bootPolicy, const EFI_DEVICE_PATH_PROTOCOL *path,
                               DeviceImage *out) {
  if (out == nullptr) return EFI_INVALID_PARAMETER;
  Bytes copy = DuplicateDevicePath(path);
  if (copy.empty()) return EFI_INVALID_PARAMETER;
  *out = {};

  EFI_GUID sfsGuid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
  auto *rest = (EFI_DEVICE_PATH_PROTOCOL *)copy.data();
  EFI_HANDLE device = nullptr;
  if (!EFI_ERROR(bs->LocateDevicePath(&sfsGuid, &rest, &device))) {
    EFI_STATUS status = ReadFromVolume(bs, device, rest, &out->bytes);
    if (EFI_ERROR(status)) return status;
  } else {
    // Load File 2 serves only loads that are not boot selections; Load File serves both.
    EFI_GUID lf2Guid = EFI_LOAD_FILE2_PROTOCOL_GUID;
    EFI_GUID lfGuid = EFI_LOAD_FILE_PROTOCOL_GUID;
    EFI_GUID *protocol = nullptr;
    rest = (EFI_DEVICE_PATH_PROTOCOL *)copy.data();
    if (!bootPolicy && !EFI_ERROR(bs->LocateDevicePath(&lf2Guid, &rest, &device))) {
      protocol = &lf2Guid;
    } else {
      rest = (EFI_DEVICE_PATH_PROTOCOL *)copy.data();
      if (EFI_ERROR(bs->LocateDevicePath(&lfGuid, &rest, &device))) return EFI_NOT_FOUND;
      protocol = &lfGuid;
    }
    EFI_LOAD_FILE_PROTOCOL *loadFile = nullptr;
    EFI_STATUS status = bs->HandleProtocol(device, protocol, (VOID **)&loadFile);
    if (EFI_ERROR(status)) return status;
    status = ReadFromLoadFile(loadFile, rest, bootPolicy, &out->bytes);
    if (EFI_ERROR(status)) return status;
  }
  out->device = device;
  out->filePath = DuplicateDevicePath(rest);
  return EFI_SUCCESS;
}

}  // namespace vexo::host
