// Finding what a boot option's path names: short-form hard-drive expansion and USB class /
// USB WWID resolution.
#include <uefi/BlockIo.h>
#include <uefi/DiskIo.h>
#include <uefi/SimpleFileSystem.h>
#include <uefi/UsbIo.h>

#include "boot/options/LaunchLoadOption.h"
#include "engine/core/EngineGlobals.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// Owns the handle array from LocateHandleBuffer and frees it on every way out of the caller's
// scope. It is handed on by pointer, since a copy would free the same array a second time.
struct HandleBuffer {
  EFI_HANDLE *Handles = nullptr;
  UINTN Count = 0;
  ~HandleBuffer() {
    if (Handles != nullptr) gBS->FreePool(Handles);
  }
};

// Guid is taken by value because the boot service wants a non-const pointer.
EFI_STATUS LocateHandles(EFI_GUID Guid, HandleBuffer *Out) {
  return gBS->LocateHandleBuffer(ByProtocol, &Guid, nullptr, &Out->Count, &Out->Handles);
}

// What a USB device says about itself: its device descriptor and serial-number string.
BOOLEAN ReadUsbIdentity(EFI_USB_IO_PROTOCOL *UsbIo, UsbDeviceIdentity *Out) {
  EFI_USB_DEVICE_DESCRIPTOR descriptor{};
  if (EFI_ERROR(UsbIo->UsbGetDeviceDescriptor(UsbIo, &descriptor))) return FALSE;
  Out->vendorId = descriptor.IdVendor;
  Out->productId = descriptor.IdProduct;
  Out->deviceClass = descriptor.DeviceClass;
  Out->deviceSubClass = descriptor.DeviceSubClass;
  Out->deviceProtocol = descriptor.DeviceProtocol;
  Out->serialNumber.clear();
  // String index 0 is how a USB device says that it has no serial number.
  if (descriptor.StrSerialNumber == 0) return TRUE;
  UINT16 *languages = nullptr;
  UINT16 tableSize = 0;
  // The table size is in bytes, so at least two are needed before languages[0] may be read.
  if (EFI_ERROR(UsbIo->UsbGetSupportedLanguages(UsbIo, &languages, &tableSize)) || languages == nullptr ||
      tableSize < sizeof(UINT16)) {
    return TRUE;
  }
  CHAR16 *serial = nullptr;
  if (!EFI_ERROR(UsbIo->UsbGetStringDescriptor(UsbIo, languages[0], descriptor.StrSerialNumber, &serial)) &&
      serial != nullptr) {
    // The string is copied first, because the buffer is the caller's to free.
    Out->serialNumber = serial;
    gBS->FreePool(serial);
  }
  return TRUE;
}

// True when the removable-media loader loads from the file system on Handle.
BOOLEAN LoaderLoadsFrom(EFI_HANDLE Handle) {
  const auto *path = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(Handle, EFI_DEVICE_PATH_PROTOCOL_GUID);
  std::vector<UINT8> file = MakeFileDevicePath(path, kRemovableMediaLoader);
  if (file.empty()) return FALSE;
  EFI_HANDLE image = nullptr;
  if (EFI_ERROR(gBS->LoadImage(TRUE, gImageHandle, (EFI_DEVICE_PATH_PROTOCOL *)file.data(), nullptr, 0, &image))) {
    return FALSE;
  }
  gBS->UnloadImage(image);  // only a probe: the launch loads the file again
  return TRUE;
}

// The file-system handles below a USB device: the controllers that opened its Disk I/O.
EFI_HANDLE FileSystemBelow(EFI_HANDLE Device) {
  EFI_GUID diskIo = EFI_DISK_IO_PROTOCOL_GUID;
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *entries = nullptr;
  UINTN count = 0;
  // Fails when the device handle carries no Disk I/O, as for a keyboard or a hub, and the device
  // is then passed over.
  if (EFI_ERROR(gBS->OpenProtocolInformation(Device, &diskIo, &entries, &count))) return nullptr;
  EFI_HANDLE found = nullptr;
  for (UINTN i = 0; i < count && found == nullptr; ++i) {
    EFI_HANDLE controller = entries[i].ControllerHandle;
    if (controller == nullptr) continue;
    // Used as a presence test only. It comes before the probe because that loads a complete image.
    if (ProtocolOf<VOID>(controller, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID) == nullptr) continue;
    if (LoaderLoadsFrom(controller)) found = controller;
  }
  if (entries != nullptr) gBS->FreePool(entries);
  return found;
}

}  // namespace

// Compares the short path with each logical partition and takes the first that matches. For a
// short path HD(1)/File and a partition at PciRoot/Sata/HD(1), the result is
// PciRoot/Sata/HD(1)/File.
std::vector<UINT8> ExpandHardDriveShortFormPath(const EFI_DEVICE_PATH_PROTOCOL *ShortPath) {
  HandleBuffer handles;
  if (EFI_ERROR(LocateHandles(EFI_BLOCK_IO_PROTOCOL_GUID, &handles))) return {};
  for (UINTN i = 0; i < handles.Count; ++i) {
    auto *blockIo = ProtocolOf<EFI_BLOCK_IO_PROTOCOL>(handles.Handles[i], EFI_BLOCK_IO_PROTOCOL_GUID);
    // Whole disks are skipped, since a hard-drive node describes a partition.
    if (blockIo == nullptr || blockIo->Media == nullptr || !blockIo->Media->LogicalPartition) continue;
    const auto *full = ProtocolOf<EFI_DEVICE_PATH_PROTOCOL>(handles.Handles[i], EFI_DEVICE_PATH_PROTOCOL_GUID);
    if (full == nullptr || !MatchHardDriveShortForm(ShortPath, full)) continue;
    return ExpandHardDriveShortForm(ShortPath, full);
  }
  return {};
}

EFI_HANDLE ResolveUsbShortForm(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  const ShortFormKind kind = ClassifyShortForm(Path);
  // Paths of other kinds leave before any handle is searched, so LaunchLoadOption's fall-back can
  // call this for every path.
  if (kind != ShortFormKind::UsbClass && kind != ShortFormKind::UsbWwid) return nullptr;
  HandleBuffer handles;
  if (EFI_ERROR(LocateHandles(EFI_USB_IO_PROTOCOL_GUID, &handles))) return nullptr;
  for (UINTN i = 0; i < handles.Count; ++i) {
    auto *usbIo = ProtocolOf<EFI_USB_IO_PROTOCOL>(handles.Handles[i], EFI_USB_IO_PROTOCOL_GUID);
    // Declared inside the loop so that nothing read from one device is carried over to the next.
    UsbDeviceIdentity identity;
    if (usbIo == nullptr || !ReadUsbIdentity(usbIo, &identity) || !MatchUsbShortForm(Path, identity)) continue;
    // A matching device without a loadable loader does not end the search: with two sticks of the
    // same class, the second is used if only that one boots.
    if (EFI_HANDLE fileSystem = FileSystemBelow(handles.Handles[i]); fileSystem != nullptr) return fileSystem;
  }
  return nullptr;
}

}  // namespace vexo
