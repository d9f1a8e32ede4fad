// Device paths for the whole driver: bounded walking, validity, size, copy, append, compare,
// prefix tests, node search, file-path nodes, short-form matching and text.
//
// Every walk is bounded: a node shorter than 4 bytes or reaching past the buffer (or past
// kDevicePathSizeLimit when the caller has no size) makes the path invalid, and an invalid
// path yields 0, false, an empty vector or an empty text, never a read outside the buffer.
//
// Allocation: the core routines return std::vector<UINT8> holding a complete path (end node
// included); an empty vector means failure. Driver code that hands paths to firmware services
// or keeps them as pool blocks uses the *Pool variants, which copy the result into a block from
// the given boot services' AllocatePool (EfiBootServicesData); the caller frees it with FreePool.
#pragma once

#include <uefi/Uefi.h>

#include <string>
#include <string_view>
#include <vector>

namespace vexo {

// Bound for paths whose buffer size is not known (paths on handles, in the driver's own data).
inline constexpr UINTN kDevicePathSizeLimit = 0x10000;
inline constexpr UINTN kEndDevicePathSize = sizeof(EFI_DEVICE_PATH_PROTOCOL);

// Walks the nodes of one path, end-of-instance nodes included, stopping before the
// end-of-path node. Next() returns nullptr at the end and at a malformed node; Failed() tells
// the two apart.
class DevicePathCursor {
 public:
  DevicePathCursor(const void *path, UINTN size);
  const EFI_DEVICE_PATH_PROTOCOL *Next();
  bool Failed() const { return failed_; }
  // The end-of-path node once Next() has returned nullptr without failure.
  const EFI_DEVICE_PATH_PROTOCOL *End() const { return end_; }

 private:
  const UINT8 *data_;
  UINTN size_;
  UINTN offset_ = 0;
  bool failed_ = false;
  const EFI_DEVICE_PATH_PROTOCOL *end_ = nullptr;
};

// Size in bytes including the end node; 0 when the path is null or invalid within maxSize.
UINTN DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL *path, UINTN maxSize = kDevicePathSizeLimit);
// True when the buffer starts with a well-formed path that ends inside it.
bool IsDevicePathValid(const void *path, UINTN size);
// Number of instances (1 + end-of-instance nodes); 0 when invalid.
UINTN DevicePathInstanceCount(const EFI_DEVICE_PATH_PROTOCOL *path);

std::vector<UINT8> DuplicateDevicePath(const EFI_DEVICE_PATH_PROTOCOL *path);
// A null first or second path counts as empty; an invalid one makes the result empty.
std::vector<UINT8> AppendDevicePath(const EFI_DEVICE_PATH_PROTOCOL *first,
                                    const EFI_DEVICE_PATH_PROTOCOL *second);
// Appends one node (its length taken from its header, at least 4).
std::vector<UINT8> AppendDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path,
                                        const EFI_DEVICE_PATH_PROTOCOL *node);
// Joins path and instance with an end-of-instance node (a null path gives the instance alone).
std::vector<UINT8> AppendDevicePathInstance(const EFI_DEVICE_PATH_PROTOCOL *path,
                                            const EFI_DEVICE_PATH_PROTOCOL *instance);
// The path without its last node (before the end node); empty for an invalid or empty path.
std::vector<UINT8> RemoveLastDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path);

// Byte-wise equality of two valid paths; false when either is invalid.
bool DevicePathEqual(const EFI_DEVICE_PATH_PROTOCOL *a, const EFI_DEVICE_PATH_PROTOCOL *b);
bool DevicePathNodeEqual(const EFI_DEVICE_PATH_PROTOCOL *a, const EFI_DEVICE_PATH_PROTOCOL *b);
// True when every node of prefix equals the node at the same place in path (an empty prefix
// is a prefix of every valid path).
bool IsDevicePathPrefix(const EFI_DEVICE_PATH_PROTOCOL *prefix, const EFI_DEVICE_PATH_PROTOCOL *path);

// First (or last) node of the type and sub-type; nullptr when absent or the path is invalid.
const EFI_DEVICE_PATH_PROTOCOL *FindDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path, UINT8 type,
                                                   UINT8 subType);
const EFI_DEVICE_PATH_PROTOCOL *FindLastDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path, UINT8 type,
                                                       UINT8 subType);
// First node of the type, any sub-type.
const EFI_DEVICE_PATH_PROTOCOL *FindDevicePathNodeOfType(const EFI_DEVICE_PATH_PROTOCOL *path, UINT8 type);
// The node just before the end node; nullptr for an empty or invalid path.
const EFI_DEVICE_PATH_PROTOCOL *LastDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path);

// A file-path media node holding fileName (terminated), followed by the end node.
std::vector<UINT8> FileDevicePath(const CHAR16 *fileName);
// devicePath with a file-path node for fileName appended (a null devicePath gives the file
// path alone).
std::vector<UINT8> MakeFileDevicePath(const EFI_DEVICE_PATH_PROTOCOL *devicePath, const CHAR16 *fileName);
// The name held by a file-path node, read within the node's length (a missing terminator ends
// the text at the node's end).
std::u16string FilePathNodeText(const EFI_DEVICE_PATH_PROTOCOL *node);

// Short forms: a path that begins with a hard-drive node, a USB class or USB WWID node, or a
// file-path node (UEFI 2.x, section 3.1.2) rather than with the full hardware path.
enum class ShortFormKind { None, HardDrive, UsbClass, UsbWwid, FilePath };
ShortFormKind ClassifyShortForm(const EFI_DEVICE_PATH_PROTOCOL *path);

// A hard-drive short form matches a full path whose last node is a hard-drive node with the
// same partition number, signature type and signature.
bool MatchHardDriveShortForm(const EFI_DEVICE_PATH_PROTOCOL *shortPath,
                             const EFI_DEVICE_PATH_PROTOCOL *fullPath);
// The full path followed by the nodes of the short form after its hard-drive node; empty when
// they do not match.
std::vector<UINT8> ExpandHardDriveShortForm(const EFI_DEVICE_PATH_PROTOCOL *shortPath,
                                            const EFI_DEVICE_PATH_PROTOCOL *fullPath);

// What a USB device says about itself (device descriptor and serial-number string; an empty
// serial means the device has none).
struct UsbDeviceIdentity {
  UINT16 vendorId = 0;
  UINT16 productId = 0;
  UINT8 deviceClass = 0;
  UINT8 deviceSubClass = 0;
  UINT8 deviceProtocol = 0;
  std::u16string serialNumber;
};
// USB class node: each field equals the device's or is the wildcard (0xFFFF ids, 0xFF class
// bytes). USB WWID node: vendor and product equal and the serial equal (an empty node serial
// matches only a device without one). Any other node: false.
bool MatchUsbShortForm(const EFI_DEVICE_PATH_PROTOCOL *node, const UsbDeviceIdentity &device);

// A file-path short form matches a full path that ends in file-path nodes naming the same file,
// compared case-insensitively (FAT names) after joining the nodes' texts.
bool MatchFilePathShortForm(const EFI_DEVICE_PATH_PROTOCOL *shortPath,
                            const EFI_DEVICE_PATH_PROTOCOL *fullPath);

// Text in the UEFI text forms for the nodes the driver prints (PciRoot, Pci, Sata, NVMe, USB,
// UsbClass, UsbWwid, HD, CDROM, file path, Fv, FvFile, VenHw/VenMsg/VenMedia, BBS, MAC, IPv4,
// Uri); any other node is "Path(type,subtype,hexdata)". Nodes are joined by '/', instances by
// ','. An invalid path gives an empty text.
std::u16string FormatDevicePath(const EFI_DEVICE_PATH_PROTOCOL *path);
std::u16string FormatDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *node);

// Pool variants. Each returns EFI_INVALID_PARAMETER for a null output or an invalid input,
// the AllocatePool status when it fails, else EFI_SUCCESS with *out owned by the caller.
EFI_STATUS CopyDevicePathToPool(EFI_BOOT_SERVICES *bs, const std::vector<UINT8> &path,
                                EFI_DEVICE_PATH_PROTOCOL **out);
EFI_STATUS DuplicateDevicePathPool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *path,
                                   EFI_DEVICE_PATH_PROTOCOL **out);
EFI_STATUS AppendDevicePathPool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *first,
                                const EFI_DEVICE_PATH_PROTOCOL *second, EFI_DEVICE_PATH_PROTOCOL **out);
EFI_STATUS AppendDevicePathNodePool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *path,
                                    const EFI_DEVICE_PATH_PROTOCOL *node, EFI_DEVICE_PATH_PROTOCOL **out);
EFI_STATUS MakeFileDevicePathPool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *devicePath,
                                  const CHAR16 *fileName, EFI_DEVICE_PATH_PROTOCOL **out);
// The text of FormatDevicePath as a terminated CHAR16 pool string.
EFI_STATUS FormatDevicePathPool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *path, CHAR16 **out);

// A view of a path held in a vector (nullptr when empty).
inline const EFI_DEVICE_PATH_PROTOCOL *AsDevicePath(const std::vector<UINT8> &bytes) {
  return bytes.empty() ? nullptr : reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(bytes.data());
}

}  // namespace vexo
