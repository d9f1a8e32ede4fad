/*
 * Builds a binary UEFI device path by appending nodes to one byte buffer, in call order. The typed
 * methods fill in a node's fields and hand only the part after the common header to Node, which
 * writes the header itself and so sets type, subtype and length in one place. Build adds the
 * closing node to a copy.
 */
#include "fwbuild/image/DevicePathBuilder.h"

namespace vexo::fwbuild {
namespace {

// Gives the bytes of a node struct after its common header, which must be its first member. The
// span points into node, so it must be used while node still exists.
template <class T>
ByteSpan BodyOf(const T &node) {
  return ByteSpan(reinterpret_cast<const UINT8 *>(&node) + sizeof(EFI_DEVICE_PATH_PROTOCOL),
                  sizeof(T) - sizeof(EFI_DEVICE_PATH_PROTOCOL));
}

}  // namespace

DevicePathBuilder &DevicePathBuilder::Node(UINT8 type, UINT8 subType, ByteSpan body) {
  EFI_DEVICE_PATH_PROTOCOL header{type, subType, {}};
  // The length counts the 4-byte header as well, so a body of 8 bytes gives a node of 12.
  SetDevicePathNodeLength(&header, sizeof(header) + body.size());
  AppendValue(nodes_, header);
  Append(nodes_, body);
  return *this;
}

DevicePathBuilder &DevicePathBuilder::Acpi(UINT32 hid, UINT32 uid) {
  ACPI_HID_DEVICE_PATH node{};
  node.HID = hid;
  node.UID = uid;
  return Node(ACPI_DEVICE_PATH, ACPI_DP, BodyOf(node));
}

DevicePathBuilder &DevicePathBuilder::Pci(UINT8 device, UINT8 function) {
  PCI_DEVICE_PATH node{};
  // The struct holds the function before the device, the reverse of the parameter order.
  node.Function = function;
  node.Device = device;
  return Node(HARDWARE_DEVICE_PATH, HW_PCI_DP, BodyOf(node));
}

DevicePathBuilder &DevicePathBuilder::Sata(UINT16 hbaPort, UINT16 portMultiplierPort, UINT16 lun) {
  SATA_DEVICE_PATH node{};
  node.HBAPortNumber = hbaPort;
  node.PortMultiplierPortNumber = portMultiplierPort;
  node.Lun = lun;
  return Node(MESSAGING_DEVICE_PATH, MSG_SATA_DP, BodyOf(node));
}

DevicePathBuilder &DevicePathBuilder::Usb(UINT8 parentPort, UINT8 interfaceNumber) {
  USB_DEVICE_PATH node{};
  node.ParentPortNumber = parentPort;
  node.InterfaceNumber = interfaceNumber;
  return Node(MESSAGING_DEVICE_PATH, MSG_USB_DP, BodyOf(node));
}

DevicePathBuilder &DevicePathBuilder::Nvme(UINT32 namespaceId, UINT64 eui64) {
  NVME_NAMESPACE_DEVICE_PATH node{};
  node.NamespaceId = namespaceId;
  node.NamespaceUuid = eui64;
  return Node(MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, BodyOf(node));
}

DevicePathBuilder &DevicePathBuilder::HardDriveGpt(UINT32 partitionNumber, UINT64 start, UINT64 size,
                                                   const EFI_GUID &partitionGuid) {
  HARDDRIVE_DEVICE_PATH node{};
  node.PartitionNumber = partitionNumber;
  node.PartitionStart = start;
  node.PartitionSize = size;
  // The signature field is a plain 16-byte array, so the GUID goes in as its raw bytes.
  // SignatureType below tells a reader to take it as a GUID.
  std::memcpy(node.Signature, &partitionGuid, sizeof(node.Signature));
  node.MBRType = MBR_TYPE_EFI_PARTITION_TABLE_HEADER;
  node.SignatureType = SIGNATURE_TYPE_GUID;
  return Node(MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, BodyOf(node));
}

DevicePathBuilder &DevicePathBuilder::FilePath(std::u16string_view path) {
  Bytes body;
  for (char16_t c : path) AppendValue(body, c);
  // The NUL belongs to the node: a path of 2 characters gives a 6-byte body and a node of 10.
  AppendValue(body, (char16_t)0);
  return Node(MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, body);
}

DevicePathBuilder &DevicePathBuilder::FvVolume(const EFI_GUID &fvName) {
  // The body is nothing but the GUID, so the node is 20 bytes long.
  return Node(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_VOL_DP, ByteSpan(reinterpret_cast<const UINT8 *>(&fvName), sizeof(fvName)));
}

DevicePathBuilder &DevicePathBuilder::FvFile(const EFI_GUID &fileName) {
  return Node(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP,
              ByteSpan(reinterpret_cast<const UINT8 *>(&fileName), sizeof(fileName)));
}

DevicePathBuilder &DevicePathBuilder::Vendor(UINT8 type, const EFI_GUID &guid, ByteSpan data) {
  // The vendor subtype is defined separately for each node type. A type other than hardware or
  // messaging gets the media one, while the node keeps the type passed in.
  UINT8 subType = type == HARDWARE_DEVICE_PATH ? HW_VENDOR_DP : type == MESSAGING_DEVICE_PATH ? MSG_VENDOR_DP : MEDIA_VENDOR_DP;
  Bytes body;
  AppendValue(body, guid);
  Append(body, data);
  return Node(type, subType, body);
}

DevicePathBuilder &DevicePathBuilder::Bbs(UINT16 deviceType, UINT16 statusFlag, std::string_view description) {
  Bytes body;
  AppendValue(body, deviceType);
  AppendValue(body, statusFlag);
  body.insert(body.end(), description.begin(), description.end());
  // The description is stored in single bytes with a closing NUL, so "HD" gives a body of 2 + 2 +
  // 3 = 7 bytes.
  body.push_back(0);
  return Node(BBS_DEVICE_PATH, BBS_BBS_DP, body);
}

// This node is a bare header. It separates two instances and does not replace the end node from
// Build.
DevicePathBuilder &DevicePathBuilder::EndInstance() { return Node(END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, {}); }

Bytes DevicePathBuilder::Build() const {
  // Working on a copy leaves the builder open, so more nodes can follow and Build can be called
  // again.
  Bytes out = nodes_;
  // The length is written here as its two bytes, low one first: 4, the header alone.
  EFI_DEVICE_PATH_PROTOCOL end{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, {4, 0}};
  AppendValue(out, end);
  return out;
}

}  // namespace vexo::fwbuild
