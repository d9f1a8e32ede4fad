/*
 * Gives a mounted disk the USB identity that boot code looks for. AttachUsbIdentity builds the
 * device descriptor, installs USB I/O on the disk handle, records the partition as a controller of
 * the disk's Disk I/O, and finally stores the identity with the platform. The callbacks then
 * answer from that stored object, which they reach through the owner pointer behind the protocol.
 * The descriptor and the string callback have to agree on the serial number's index.
 */
#include "platform/host/loader/HostUsbDevice.h"

#include <uefi/DiskIo.h>

#include <cstring>

#include "Platform.h"

namespace vexo::host {
namespace {

constexpr UINT16 kEnglishLangId = 0x0409;
constexpr UINT8 kSerialStringIndex = 3;

// The agent that records the partition as a controller of the disk's Disk I/O.
constexpr EFI_GUID kUsbAgentGuid = {0x7a3e51c2, 0x4b1d, 0x4c8e, {0x9a, 0x61, 0x2f, 0x0d, 0x53, 0x8e, 0x41, 0x77}};

struct UsbIdentity;
// The protocol must remain the first member, because Of casts the protocol pointer straight to
// this type.
struct UsbIoBox {
  EFI_USB_IO_PROTOCOL protocol;
  UsbIdentity *owner;
};

// The installed interface points into this object, and the languages table is handed out by
// address, so it must keep its place for as long as the protocol is installed.
struct UsbIdentity {
  UsbIoBox box{};
  EFI_USB_DEVICE_DESCRIPTOR descriptor{};
  std::u16string serial;
  UINT16 languages[1] = {kEnglishLangId};
  EFI_HANDLE disk = nullptr;
  EFI_HANDLE agent = nullptr;
};

UsbIdentity *Of(EFI_USB_IO_PROTOCOL *This) { return reinterpret_cast<UsbIoBox *>(This)->owner; }

EFI_STATUS EFIAPI GetDeviceDescriptor(EFI_USB_IO_PROTOCOL *This, EFI_USB_DEVICE_DESCRIPTOR *Descriptor) {
  if (This == nullptr || Descriptor == nullptr) return EFI_INVALID_PARAMETER;
  *Descriptor = Of(This)->descriptor;
  return EFI_SUCCESS;
}

// Serves one string only: the serial number, in US English. Any other language or index, or an
// empty serial, is EFI_NOT_FOUND.
EFI_STATUS EFIAPI GetStringDescriptor(EFI_USB_IO_PROTOCOL *This, UINT16 LangID, UINT8 StringID, CHAR16 **String) {
  if (This == nullptr || String == nullptr) return EFI_INVALID_PARAMETER;
  UsbIdentity *usb = Of(This);
  if (LangID != kEnglishLangId || StringID != kSerialStringIndex || usb->serial.empty()) return EFI_NOT_FOUND;
  // The size includes the terminator: a serial of 4 characters needs (4 + 1) * 2 = 10 bytes. The
  // copy comes from pool memory, as the protocol leaves it to the caller to free the string.
  const UINTN bytes = (usb->serial.size() + 1) * sizeof(CHAR16);
  EFI_BOOT_SERVICES *bs = Platform::Current()->BootServices();
  EFI_STATUS status = bs->AllocatePool(EfiBootServicesData, bytes, (VOID **)String);
  if (EFI_ERROR(status)) return status;
  std::memcpy(*String, usb->serial.c_str(), bytes);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI GetSupportedLanguages(EFI_USB_IO_PROTOCOL *This, UINT16 **Table, UINT16 *TableSize) {
  if (This == nullptr || Table == nullptr || TableSize == nullptr) return EFI_INVALID_PARAMETER;
  *Table = Of(This)->languages;
  *TableSize = sizeof(Of(This)->languages);
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI Unsupported(EFI_USB_IO_PROTOCOL *) { return EFI_UNSUPPORTED; }

// Every identity of one platform.
struct UsbIdentities {
  std::vector<std::unique_ptr<UsbIdentity>> devices;
};

}  // namespace

EFI_STATUS AttachUsbIdentity(Platform &platform, const MountedVolume &volume, const UsbIdentityOptions &options) {
  // USB I/O needs the disk handle and the Disk I/O record needs the partition, so both must be
  // there before anything is installed.
  if (volume.disk == nullptr || volume.partition == nullptr) return EFI_INVALID_PARAMETER;
  EFI_BOOT_SERVICES *bs = platform.BootServices();
  auto usb = std::make_unique<UsbIdentity>();
  usb->box.owner = usb.get();
  // Members of the protocol not assigned here stay null from the value-initialised box.
  usb->box.protocol.UsbGetDeviceDescriptor = GetDeviceDescriptor;
  usb->box.protocol.UsbGetStringDescriptor = GetStringDescriptor;
  usb->box.protocol.UsbGetSupportedLanguages = GetSupportedLanguages;
  usb->box.protocol.UsbPortReset = Unsupported;
  EFI_USB_DEVICE_DESCRIPTOR &d = usb->descriptor;
  d.Length = sizeof(d);
  d.DescriptorType = 1;
  // Binary-coded decimal for USB 2.0.
  d.BcdUSB = 0x0200;
  d.DeviceClass = options.deviceClass;
  d.DeviceSubClass = options.deviceSubClass;
  d.DeviceProtocol = options.deviceProtocol;
  d.MaxPacketSize0 = 64;
  d.IdVendor = options.vendorId;
  d.IdProduct = options.productId;
  // Index 0 means that the device has no such string, which matches GetStringDescriptor refusing
  // an empty serial.
  d.StrSerialNumber = options.serialNumber.empty() ? 0 : kSerialStringIndex;
  d.NumConfigurations = 1;
  usb->serial = options.serialNumber;
  usb->disk = volume.disk;

  EFI_GUID usbGuid = EFI_USB_IO_PROTOCOL_GUID;
  // InstallProtocolInterface takes the handle by address; since it is not null, the protocol lands
  // on the existing disk handle and no new one is made.
  EFI_HANDLE disk = volume.disk;
  EFI_STATUS status = bs->InstallProtocolInterface(&disk, &usbGuid, EFI_NATIVE_INTERFACE, &usb->box.protocol);
  if (EFI_ERROR(status)) return status;
  // The partition driver's child: recorded on the disk's Disk I/O, without blocking anything.
  EFI_GUID agentGuid = kUsbAgentGuid;
  // A null handle creates a new one, and the null interface is enough because the handle only has
  // to identify the opener in the next call.
  status = bs->InstallProtocolInterface(&usb->agent, &agentGuid, EFI_NATIVE_INTERFACE, nullptr);
  if (EFI_ERROR(status)) return status;
  EFI_GUID diskIoGuid = EFI_DISK_IO_PROTOCOL_GUID;
  VOID *diskIo = nullptr;
  status = bs->OpenProtocol(volume.disk, &diskIoGuid, &diskIo, usb->agent, volume.partition,
                            EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  if (EFI_ERROR(status)) return status;

  UsbIdentities *all = platform.Find<UsbIdentities>();
  if (all == nullptr) all = &platform.Attach(std::make_unique<UsbIdentities>());
  // Moving the unique_ptr leaves the identity at the address already installed as the interface.
  all->devices.push_back(std::move(usb));
  return EFI_SUCCESS;
}

}  // namespace vexo::host
