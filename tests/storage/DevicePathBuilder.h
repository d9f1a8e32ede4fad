// Builds device paths node by node for tests.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <uefi/MessagingDevicePath.h>

#include "lib/DevicePathLib.h"

namespace vexo::test {

// Collects the bytes of a device path; adders append nodes and return the builder so that calls
// chain. Nothing is checked here, and the path has no terminator until End() is called.
class PathBuilder {
 public:
  template <class T>
  PathBuilder &Node(UINT8 type, UINT8 subType, T body) {
    // The body arrives by value, so type, subtype and length are written into the copy. T must
    // therefore begin with the four header bytes, which callers may leave zero.
    auto *h = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(&body);
    h->Type = type;
    h->SubType = subType;
    SetDevicePathNodeLength(h, sizeof(T));
    Raw(&body, sizeof(T));
    return *this;
  }
  PathBuilder &Raw(const void *p, size_t n) {
    bytes_.insert(bytes_.end(), (const UINT8 *)p, (const UINT8 *)p + n);
    return *this;
  }
  PathBuilder &PciRoot(UINT32 uid = 0) {
    return Node(ACPI_DEVICE_PATH, ACPI_DP, ACPI_HID_DEVICE_PATH{{}, EISA_PNP_ID(0x0A03), uid});
  }
  // The structure holds the function before the device, hence the swapped order: Pci(0x11, 0)
  // stores 0, then 0x11.
  PathBuilder &Pci(UINT8 dev, UINT8 fn) { return Node(HARDWARE_DEVICE_PATH, HW_PCI_DP, PCI_DEVICE_PATH{{}, fn, dev}); }
  PathBuilder &Sata(UINT16 port) {
    return Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, SATA_DEVICE_PATH{{}, port, 0, 0});
  }
  PathBuilder &Usb(UINT8 port) { return Node(MESSAGING_DEVICE_PATH, MSG_USB_DP, USB_DEVICE_PATH{{}, port, 0}); }
  PathBuilder &Hd(UINT32 number, const EFI_GUID &sig, UINT64 start, UINT64 size) {
    HARDDRIVE_DEVICE_PATH h{};
    h.PartitionNumber = number;
    h.PartitionStart = start;
    h.PartitionSize = size;
    std::memcpy(h.Signature, &sig, 16);
    h.MBRType = MBR_TYPE_EFI_PARTITION_TABLE_HEADER;
    h.SignatureType = SIGNATURE_TYPE_GUID;
    return Node(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, h);
  }
  PathBuilder &File(const std::u16string &name) {
    std::vector<UINT8> f = FileDevicePath(name.c_str());
    // FileDevicePath returns a terminated path; its end node is dropped so that further nodes can
    // follow.
    return Raw(f.data(), f.size() - kEndDevicePathSize);
  }
  PathBuilder &EndInstance() {
    const UINT8 e[] = {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, 4, 0};
    return Raw(e, 4);
  }
  // Terminates a copy, leaving bytes_ open, so the same builder can be extended and ended again.
  std::vector<UINT8> End() const {
    std::vector<UINT8> out = bytes_;
    const UINT8 e[] = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0};
    out.insert(out.end(), e, e + 4);
    return out;
  }

 private:
  std::vector<UINT8> bytes_;
};

inline const EFI_DEVICE_PATH_PROTOCOL *Dp(const std::vector<UINT8> &v) { return AsDevicePath(v); }

inline constexpr EFI_GUID kPartGuid = {0x11223344, 0x5566, 0x7788, {0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x00}};

}  // namespace vexo::test
