/*
 * Keeps a snapshot in gToolkit.Devices of the Simple File System volumes that the firmware lists.
 * A refresh drops the old snapshot first, then locates the handles and reads one info record per
 * handle, so index N means the same volume in both arrays. FileSystemIndexOf searches that
 * snapshot alone, so a refresh has to come before it.
 */
#include "toolkit/files/DeviceTables.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "toolkit/ToolkitState.h"

namespace vexo::toolkit {
namespace {

VOID FreeDeviceTables(DeviceTables &tables) {
  // VolumeInfos is tested because an early failure leaves it NULL; the records go before the array
  // that points at them.
  for (UINTN i = 0; tables.VolumeInfos != nullptr && i < tables.FileSystemCount; ++i) {
    FreeAndClear(&tables.VolumeInfos[i]);
  }
  FreeAndClear(&tables.VolumeInfos);
  FreeAndClear(&tables.FileSystemHandles);
  tables.FileSystemCount = 0;
}

// The volume's File System Info record in a new block, or NULL.
EFI_FILE_SYSTEM_INFO *ReadVolumeInfo(EFI_HANDLE Handle) {
  auto *fs = ProtocolOf<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(Handle, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID);
  EFI_FILE_PROTOCOL *root = nullptr;
  if (fs == nullptr || EFI_ERROR(fs->OpenVolume(fs, &root)) || root == nullptr) return nullptr;
  EFI_GUID infoId = EFI_FILE_SYSTEM_INFO_ID;
  UINTN size = 0;
  EFI_FILE_SYSTEM_INFO *info = nullptr;
  // The first call, with no buffer, just asks for the size; anything but EFI_BUFFER_TOO_SMALL
  // counts as a failed volume.
  if (root->GetInfo(root, &infoId, &size, nullptr) == EFI_BUFFER_TOO_SMALL && size >= SIZE_OF_EFI_FILE_SYSTEM_INFO) {
    // The record ends in the volume label. The extra zeroed CHAR16 is not included in the size
    // passed on, so the label stays terminated.
    info = static_cast<EFI_FILE_SYSTEM_INFO *>(AllocateZeroPool(size + sizeof(CHAR16)));
    if (info != nullptr && EFI_ERROR(root->GetInfo(root, &infoId, &size, info))) FreeAndClear(&info);
  }
  root->Close(root);
  return info;
}

}  // namespace

VOID RefreshDeviceTables() {
  DeviceTables &tables = gToolkit.Devices;
  FreeDeviceTables(tables);
  if (gBS == nullptr) return;
  EFI_HANDLE *handles = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID),
                                        nullptr, &count, &handles))) {
    return;
  }
  auto **infos = static_cast<EFI_FILE_SYSTEM_INFO **>(AllocateZeroPool(count * sizeof(EFI_FILE_SYSTEM_INFO *)));
  if (infos == nullptr) {
    // The handle buffer belongs to the caller of LocateHandleBuffer, and no table has taken it
    // over yet.
    FreeAndClear(&handles);
    return;
  }
  for (UINTN i = 0; i < count; ++i) infos[i] = ReadVolumeInfo(handles[i]);
  tables.FileSystemHandles = handles;
  tables.FileSystemCount = count;
  tables.VolumeInfos = infos;
}

INTN FileSystemIndexOf(EFI_HANDLE Handle) {
  const DeviceTables &tables = gToolkit.Devices;
  for (UINTN i = 0; Handle != nullptr && i < tables.FileSystemCount; ++i) {
    if (tables.FileSystemHandles[i] == Handle) return (INTN)i;
  }
  return -1;
}

}  // namespace vexo::toolkit
