// The copy of a download to the USB drives that hang off a PCI USB controller (a device path
// that starts ACPI, PCI, USB), written whole under the download's safe file name.
#include <uefi/DevicePath.h>
#include <uefi/SimpleFileSystem.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SystemServices.h"
#include "lib/DevicePathLib.h"
#include "update/files/UsbFiles.h"
#include "update/net/HttpSession.h"

namespace vexo {
namespace {

// Whether the path begins with ACPI (2/1), PCI (1/1) and USB (3/5) nodes.
bool OnPciUsbController(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  if (DevicePathSize(Path) == 0) return false;
  static constexpr UINT8 kNodes[3][2] = {{2, 1}, {1, 1}, {3, 5}};
  const EFI_DEVICE_PATH_PROTOCOL *node = Path;
  for (const auto &expected : kNodes) {
    if (node->Type != expected[0] || node->SubType != expected[1]) return false;
    const UINTN length = node->Length[0] | ((UINTN)node->Length[1] << 8);
    node = (const EFI_DEVICE_PATH_PROTOCOL *)((const UINT8 *)node + length);
  }
  return true;
}

EFI_STATUS WriteToVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *Volume, VOID *Bytes, UINTN Size) {
  EFI_FILE_PROTOCOL *root = nullptr;
  EFI_STATUS status = Volume->OpenVolume(Volume, &root);
  if (EFI_ERROR(status)) return status;
  // An older file of that name goes first, so nothing of it survives the copy.
  EFI_FILE_PROTOCOL *file = nullptr;
  if (!EFI_ERROR(root->Open(root, &file, gStg2BackupFileNames1.FileName, kFileModeCreateReadWrite, 0))) {
    file->Delete(file);
  }
  status = root->Open(root, &file, gStg2BackupFileNames1.FileName, kFileModeCreateReadWrite, 0);
  if (!EFI_ERROR(status)) {
    UINTN written = 0;
    if (WriteWholeFile(file, &Bytes, &written, Size) != Size) status = EFI_DEVICE_ERROR;
    file->Close(file);
  }
  root->Close(root);
  return status;
}

}  // namespace

EFI_STATUS CopyFileToUSB(HttpSession *Session, BOOLEAN Unzipped) {
  DebugPrint(kDebugInfo, u"CopyFileToUSB\n");
  if (Session == nullptr) return EFI_INVALID_PARAMETER;
  VOID *bytes = Unzipped ? (VOID *)Session->Rom : (VOID *)Session->Archive;
  const UINTN size = Unzipped ? (UINTN)Session->RomSize : (UINTN)Session->zipRomSize;
  if (bytes == nullptr || size == 0) return EFI_NOT_READY;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  EFI_STATUS status = gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID),
                                              nullptr, &count, &handles);
  if (EFI_ERROR(status)) return status;
  for (UINTN i = 0; i < count; ++i) {
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *volume = nullptr;
    EFI_DEVICE_PATH_PROTOCOL *path = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], const_cast<EFI_GUID *>(&EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID),
                                      (VOID **)&volume)) ||
        EFI_ERROR(gBS->HandleProtocol(handles[i], const_cast<EFI_GUID *>(&EFI_DEVICE_PATH_PROTOCOL_GUID),
                                      (VOID **)&path))) {
      continue;
    }
    if (!OnPciUsbController(path)) continue;
    status = WriteToVolume(volume, bytes, size);
  }
  gBS->FreePool(handles);
  return status;
}

}  // namespace vexo
