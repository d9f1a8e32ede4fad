/*
 * Walks, compares and builds UEFI device paths, which are runs of variable-length nodes closed by
 * an end node. DevicePathCursor checks the bounds of each step, and a path counts as valid once a
 * walk reaches its end node without failing. The builders take the bytes before that end node, add
 * to them and write a fresh end node; they return vectors, where empty means failure. The Pool
 * functions copy such results into boot-services memory for callers that need a raw pointer. The
 * short-form matchers compare an abbreviated path or node with a full path or a device.
 */
#include "lib/DevicePathLib.h"

#include <cstring>

#include <uefi/MessagingDevicePath.h>

#include "lib/Utf16.h"

namespace vexo {
namespace {

const UINT8 *Bytes(const void *p) { return static_cast<const UINT8 *>(p); }

// The bytes of a valid path before its end node; false when the path is invalid. A null path
// is empty and valid.
bool PathBody(const EFI_DEVICE_PATH_PROTOCOL *path, const UINT8 **begin, UINTN *size) {
  *begin = Bytes(path);
  *size = 0;
  if (path == nullptr) return true;
  // No length comes with the pointer, so the limit is what stops the walk when an end node is
  // missing.
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  while (cursor.Next() != nullptr) {
  }
  if (cursor.Failed()) return false;
  *size = (UINTN)(Bytes(cursor.End()) - Bytes(path));
  return true;
}

void AppendEnd(std::vector<UINT8> &out, UINT8 subType) {
  // The last two bytes are the node length, 4, in little-endian order.
  const UINT8 end[] = {END_DEVICE_PATH_TYPE, subType, 4, 0};
  out.insert(out.end(), end, end + sizeof(end));
}

void AppendBytes(std::vector<UINT8> &out, const UINT8 *p, UINTN n) { out.insert(out.end(), p, p + n); }

// A copy of a node's fixed part; false when the node is shorter than T.
template <class T>
bool ReadNode(const EFI_DEVICE_PATH_PROTOCOL *node, T *out) {
  // A longer node is accepted and only its first sizeof(T) bytes are copied. Copying also avoids
  // unaligned access, as nodes follow each other without padding.
  if (node == nullptr || DevicePathNodeLength(node) < sizeof(T)) return false;
  std::memcpy(out, node, sizeof(T));
  return true;
}

bool IsNode(const EFI_DEVICE_PATH_PROTOCOL *node, UINT8 type, UINT8 subType) {
  return node != nullptr && node->Type == type && node->SubType == subType;
}

CHAR16 FoldAscii(CHAR16 c) { return (c >= u'a' && c <= u'z') ? (CHAR16)(c - u'a' + u'A') : c; }

// Joins the texts of consecutive file-path nodes the way firmware concatenates them.
void JoinFilePath(std::u16string &joined, const std::u16string &part) {
  // A separator is added only when neither side brings one: "\EFI" and "BOOT" give "\EFI\BOOT".
  if (!joined.empty() && joined.back() != u'\\' && !part.empty() && part.front() != u'\\') joined += u'\\';
  joined += part;
}

// Makes names comparable: "\efi\a.efi" and "EFI\A.EFI" both become "EFI\A.EFI". Letters outside a
// to z keep their case.
std::u16string NormalizedFileName(std::u16string text) {
  size_t lead = 0;
  while (lead < text.size() && text[lead] == u'\\') ++lead;
  text.erase(0, lead);
  for (auto &c : text) c = FoldAscii(c);
  return text;
}

}  // namespace

// A null path starts out failed, so Next() gives nothing and Failed() tells it apart from an empty
// path.
DevicePathCursor::DevicePathCursor(const void *path, UINTN size)
    : data_(Bytes(path)), size_(path ? size : 0), failed_(path == nullptr) {}

const EFI_DEVICE_PATH_PROTOCOL *DevicePathCursor::Next() {
  if (failed_ || end_ != nullptr) return nullptr;
  // offset_ never exceeds size_, so the subtraction cannot wrap. A whole header must fit before
  // its length field may be read.
  if (size_ - offset_ < sizeof(EFI_DEVICE_PATH_PROTOCOL)) {
    failed_ = true;
    return nullptr;
  }
  auto *node = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(data_ + offset_);
  UINTN length = DevicePathNodeLength(node);
  // A length of 0 would keep the walk on the same node for good, and one beyond the remaining
  // bytes would carry it out of the buffer.
  if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL) || length > size_ - offset_) {
    failed_ = true;
    return nullptr;
  }
  // The end node is remembered, not returned. Null from Next() therefore means either the end or a
  // failure, and callers ask Failed() which it was.
  if (IsDevicePathEnd(node)) {
    end_ = node;
    return nullptr;
  }
  offset_ += length;
  return node;
}

// The size includes the end node, so a path of nothing else has size 4. That leaves 0 free to mean
// null or malformed.
UINTN DevicePathSize(const EFI_DEVICE_PATH_PROTOCOL *path, UINTN maxSize) {
  if (path == nullptr) return 0;
  DevicePathCursor cursor(path, maxSize);
  while (cursor.Next() != nullptr) {
  }
  if (cursor.Failed()) return 0;
  return (UINTN)(Bytes(cursor.End()) - Bytes(path)) + DevicePathNodeLength(cursor.End());
}

bool IsDevicePathValid(const void *path, UINTN size) {
  return DevicePathSize(static_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path), size) != 0;
}

UINTN DevicePathInstanceCount(const EFI_DEVICE_PATH_PROTOCOL *path) {
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  // Starts at one because separators stand between instances: two of them divide three. The count
  // relies on Next() handing out the instance-end nodes.
  UINTN count = 1;
  while (auto *node = cursor.Next()) {
    if (IsNode(node, END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE)) ++count;
  }
  return cursor.Failed() ? 0 : count;
}

std::vector<UINT8> DuplicateDevicePath(const EFI_DEVICE_PATH_PROTOCOL *path) {
  const UINT8 *body;
  UINTN size;
  // PathBody takes null as an empty path, so without the first test a null would be duplicated as
  // a lone end node.
  if (path == nullptr || !PathBody(path, &body, &size)) return {};
  std::vector<UINT8> out(body, body + size);
  AppendEnd(out, END_ENTIRE_DEVICE_PATH_SUBTYPE);
  return out;
}

std::vector<UINT8> AppendDevicePath(const EFI_DEVICE_PATH_PROTOCOL *first,
                                    const EFI_DEVICE_PATH_PROTOCOL *second) {
  const UINT8 *a, *b;
  UINTN aSize, bSize;
  // A null side adds no bytes, so two nulls give a lone end node, while a malformed side makes the
  // whole result empty.
  if (!PathBody(first, &a, &aSize) || !PathBody(second, &b, &bSize)) return {};
  std::vector<UINT8> out;
  out.reserve(aSize + bSize + kEndDevicePathSize);
  AppendBytes(out, a, aSize);
  AppendBytes(out, b, bSize);
  AppendEnd(out, END_ENTIRE_DEVICE_PATH_SUBTYPE);
  return out;
}

std::vector<UINT8> AppendDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path,
                                        const EFI_DEVICE_PATH_PROTOCOL *node) {
  const UINT8 *body;
  UINTN size;
  if (!PathBody(path, &body, &size)) return {};
  std::vector<UINT8> out(body, body + size);
  // A null node is no error: the result is then a plain copy of the path.
  if (node != nullptr) {
    UINTN length = DevicePathNodeLength(node);
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return {};
    AppendBytes(out, Bytes(node), length);
  }
  AppendEnd(out, END_ENTIRE_DEVICE_PATH_SUBTYPE);
  return out;
}

std::vector<UINT8> AppendDevicePathInstance(const EFI_DEVICE_PATH_PROTOCOL *path,
                                            const EFI_DEVICE_PATH_PROTOCOL *instance) {
  // With no path yet, the instance becomes the whole result and needs no separator.
  if (path == nullptr) return DuplicateDevicePath(instance);
  const UINT8 *a, *b;
  UINTN aSize, bSize;
  if (instance == nullptr || !PathBody(path, &a, &aSize) || !PathBody(instance, &b, &bSize)) return {};
  std::vector<UINT8> out(a, a + aSize);
  // The separator takes the place of the first path's end node, so A and B become A, instance end,
  // B, entire end.
  AppendEnd(out, END_INSTANCE_DEVICE_PATH_SUBTYPE);
  AppendBytes(out, b, bSize);
  AppendEnd(out, END_ENTIRE_DEVICE_PATH_SUBTYPE);
  return out;
}

std::vector<UINT8> RemoveLastDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path) {
  // Null also comes back for a path holding just an end node, so removing from an empty path gives
  // an empty vector, not another empty path.
  const EFI_DEVICE_PATH_PROTOCOL *last = LastDevicePathNode(path);
  if (last == nullptr) return {};
  std::vector<UINT8> out(Bytes(path), Bytes(last));
  AppendEnd(out, END_ENTIRE_DEVICE_PATH_SUBTYPE);
  return out;
}

bool DevicePathEqual(const EFI_DEVICE_PATH_PROTOCOL *a, const EFI_DEVICE_PATH_PROTOCOL *b) {
  UINTN aSize = DevicePathSize(a), bSize = DevicePathSize(b);
  // The test against 0 comes before memcmp, so two null or two malformed paths are unequal and
  // their bytes are not compared.
  return aSize != 0 && aSize == bSize && std::memcmp(a, b, aSize) == 0;
}

bool DevicePathNodeEqual(const EFI_DEVICE_PATH_PROTOCOL *a, const EFI_DEVICE_PATH_PROTOCOL *b) {
  if (a == nullptr || b == nullptr) return false;
  UINTN length = DevicePathNodeLength(a);
  // Lengths are compared first, so memcmp stays within both nodes.
  return length == DevicePathNodeLength(b) && std::memcmp(a, b, length) == 0;
}

bool IsDevicePathPrefix(const EFI_DEVICE_PATH_PROTOCOL *prefix, const EFI_DEVICE_PATH_PROTOCOL *path) {
  // With both paths known to be valid, a null from Next() below can only mean the end.
  if (DevicePathSize(prefix) == 0 || DevicePathSize(path) == 0) return false;
  DevicePathCursor p(prefix, kDevicePathSizeLimit), q(path, kDevicePathSizeLimit);
  while (auto *node = p.Next()) {
    // When path runs out first, q.Next() gives null and the comparison fails. A prefix of just an
    // end node matches any valid path, and equal paths match too.
    if (!DevicePathNodeEqual(node, q.Next())) return false;
  }
  return true;
}

const EFI_DEVICE_PATH_PROTOCOL *FindDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path, UINT8 type,
                                                   UINT8 subType) {
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  while (auto *node = cursor.Next()) {
    // Returns at the first match without walking on, so damage further along the path goes
    // unnoticed. FindLastDevicePathNode has to finish the walk and gives null in that case.
    if (IsNode(node, type, subType)) return node;
  }
  return nullptr;
}

const EFI_DEVICE_PATH_PROTOCOL *FindLastDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path, UINT8 type,
                                                       UINT8 subType) {
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  const EFI_DEVICE_PATH_PROTOCOL *found = nullptr;
  while (auto *node = cursor.Next()) {
    if (IsNode(node, type, subType)) found = node;
  }
  return cursor.Failed() ? nullptr : found;
}

const EFI_DEVICE_PATH_PROTOCOL *FindDevicePathNodeOfType(const EFI_DEVICE_PATH_PROTOCOL *path, UINT8 type) {
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  while (auto *node = cursor.Next()) {
    if (node->Type == type) return node;
  }
  return nullptr;
}

const EFI_DEVICE_PATH_PROTOCOL *LastDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *path) {
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  const EFI_DEVICE_PATH_PROTOCOL *last = nullptr;
  while (auto *node = cursor.Next()) last = node;
  return cursor.Failed() ? nullptr : last;
}

std::vector<UINT8> FileDevicePath(const CHAR16 *fileName) {
  UINTN chars = StrLen16(fileName);
  // Counts the fixed part, the characters and a terminator: five characters take 12 bytes after
  // the fixed part. The node's length field has 16 bits, hence the limit tested below.
  UINTN length = SIZE_OF_FILEPATH_DEVICE_PATH + (chars + 1) * sizeof(CHAR16);
  if (fileName == nullptr || length > 0xFFFF) return {};
  std::vector<UINT8> out(length);
  auto *node = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(out.data());
  node->Type = MEDIA_DEVICE_PATH;
  node->SubType = MEDIA_FILEPATH_DP;
  SetDevicePathNodeLength(node, length);
  // The terminator is not copied; the vector was zero-filled and already holds it.
  std::memcpy(out.data() + SIZE_OF_FILEPATH_DEVICE_PATH, fileName, chars * sizeof(CHAR16));
  AppendEnd(out, END_ENTIRE_DEVICE_PATH_SUBTYPE);
  return out;
}

std::vector<UINT8> MakeFileDevicePath(const EFI_DEVICE_PATH_PROTOCOL *devicePath, const CHAR16 *fileName) {
  std::vector<UINT8> file = FileDevicePath(fileName);
  // Stops here because an empty vector has no node to append. A null devicePath is accepted and
  // gives a path of the file node alone.
  if (file.empty()) return {};
  return AppendDevicePath(devicePath, AsDevicePath(file));
}

std::u16string FilePathNodeText(const EFI_DEVICE_PATH_PROTOCOL *node) {
  std::u16string text;
  if (node == nullptr) return text;
  UINTN length = DevicePathNodeLength(node);
  const UINT8 *p = Bytes(node) + SIZE_OF_FILEPATH_DEVICE_PATH;
  // Stops at the first NUL or at the node's end, so an unterminated name is still read and an odd
  // last byte is ignored.
  for (UINTN off = SIZE_OF_FILEPATH_DEVICE_PATH; off + sizeof(CHAR16) <= length; off += sizeof(CHAR16)) {
    CHAR16 c;
    std::memcpy(&c, p + (off - SIZE_OF_FILEPATH_DEVICE_PATH), sizeof(c));
    if (c == 0) break;
    text += c;
  }
  return text;
}

ShortFormKind ClassifyShortForm(const EFI_DEVICE_PATH_PROTOCOL *path) {
  // Null and malformed paths are None. After this only the first node decides, whatever follows
  // it.
  if (DevicePathSize(path) == 0) return ShortFormKind::None;
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  const EFI_DEVICE_PATH_PROTOCOL *first = cursor.Next();
  if (IsNode(first, MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP)) return ShortFormKind::HardDrive;
  if (IsNode(first, MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP)) return ShortFormKind::UsbClass;
  if (IsNode(first, MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP)) return ShortFormKind::UsbWwid;
  if (IsNode(first, MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP)) return ShortFormKind::FilePath;
  return ShortFormKind::None;
}

bool MatchHardDriveShortForm(const EFI_DEVICE_PATH_PROTOCOL *shortPath,
                             const EFI_DEVICE_PATH_PROTOCOL *fullPath) {
  if (ClassifyShortForm(shortPath) != ShortFormKind::HardDrive) return false;
  // The partition node must come last in fullPath, so the path of a file on that partition does
  // not match.
  const EFI_DEVICE_PATH_PROTOCOL *last = LastDevicePathNode(fullPath);
  HARDDRIVE_DEVICE_PATH wanted, have;
  if (!IsNode(last, MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP) || !ReadNode(shortPath, &wanted) ||
      !ReadNode(last, &have)) {
    return false;
  }
  // The partition's start and size are not compared.
  return wanted.PartitionNumber == have.PartitionNumber && wanted.SignatureType == have.SignatureType &&
         std::memcmp(wanted.Signature, have.Signature, sizeof(wanted.Signature)) == 0;
}

std::vector<UINT8> ExpandHardDriveShortForm(const EFI_DEVICE_PATH_PROTOCOL *shortPath,
                                            const EFI_DEVICE_PATH_PROTOCOL *fullPath) {
  if (!MatchHardDriveShortForm(shortPath, fullPath)) return {};
  // Skips the short path's own hard-drive node, because fullPath already ends with its
  // counterpart. HD(1)/File matched with Pci/Sata/HD(1) becomes Pci/Sata/HD(1)/File.
  auto *rest = NextDevicePathNode(shortPath);
  return AppendDevicePath(fullPath, rest);
}

bool MatchUsbShortForm(const EFI_DEVICE_PATH_PROTOCOL *node, const UsbDeviceIdentity &device) {
  if (IsNode(node, MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP)) {
    USB_CLASS_DEVICE_PATH n;
    if (!ReadNode(node, &n)) return false;
    // A field with all bits set is a wildcard, so a node with all five set that way matches any
    // device.
    return (n.VendorId == 0xFFFF || n.VendorId == device.vendorId) &&
           (n.ProductId == 0xFFFF || n.ProductId == device.productId) &&
           (n.DeviceClass == 0xFF || n.DeviceClass == device.deviceClass) &&
           (n.DeviceSubClass == 0xFF || n.DeviceSubClass == device.deviceSubClass) &&
           (n.DeviceProtocol == 0xFF || n.DeviceProtocol == device.deviceProtocol);
  }
  if (IsNode(node, MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP)) {
    USB_WWID_DEVICE_PATH n;
    if (!ReadNode(node, &n)) return false;
    // The vendor and product have no wildcard in this form, and the node's interface number is not
    // compared.
    if (n.VendorId != device.vendorId || n.ProductId != device.productId) return false;
    std::u16string serial;
    UINTN length = DevicePathNodeLength(node);
    // The serial number fills the rest of the node after the fixed part and may lack a terminator,
    // so the node length bounds the loop.
    for (UINTN off = sizeof(n); off + sizeof(CHAR16) <= length; off += sizeof(CHAR16)) {
      CHAR16 c;
      std::memcpy(&c, Bytes(node) + off, sizeof(c));
      if (c == 0) break;
      serial += c;
    }
    // The comparison is exact and case-sensitive; a node without a serial number matches only a
    // device whose serial is empty.
    return serial == device.serialNumber;
  }
  return false;
}

bool MatchFilePathShortForm(const EFI_DEVICE_PATH_PROTOCOL *shortPath,
                            const EFI_DEVICE_PATH_PROTOCOL *fullPath) {
  if (ClassifyShortForm(shortPath) != ShortFormKind::FilePath || DevicePathSize(fullPath) == 0) return false;
  std::u16string wanted;
  DevicePathCursor s(shortPath, kDevicePathSizeLimit);
  while (auto *node = s.Next()) {
    // One node of another kind rules the short path out, even after leading file-path nodes.
    if (!IsNode(node, MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP)) return false;
    JoinFilePath(wanted, FilePathNodeText(node));
  }
  // The trailing run of file-path nodes of the full path.
  std::u16string have;
  bool sawOther = false;
  DevicePathCursor f(fullPath, kDevicePathSizeLimit);
  while (auto *node = f.Next()) {
    if (!IsNode(node, MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP)) {
      // Starting over at any other node leaves just the final run: File(a)/Other/File(b) yields
      // "b".
      have.clear();
      sawOther = true;
      continue;
    }
    JoinFilePath(have, FilePathNodeText(node));
  }
  // Without sawOther, a full path made of file-path nodes alone, itself a short form, could match.
  return sawOther && !have.empty() && NormalizedFileName(have) == NormalizedFileName(wanted);
}

EFI_STATUS CopyDevicePathToPool(EFI_BOOT_SERVICES *bs, const std::vector<UINT8> &path,
                                EFI_DEVICE_PATH_PROTOCOL **out) {
  if (out == nullptr) return EFI_INVALID_PARAMETER;
  *out = nullptr;
  // Builders report failure as an empty vector, so this test turns a failed build into
  // EFI_INVALID_PARAMETER for the Pool wrappers. *out is already null by then. On success the
  // caller owns the pool block.
  if (bs == nullptr || path.empty()) return EFI_INVALID_PARAMETER;
  VOID *block = nullptr;
  EFI_STATUS status = bs->AllocatePool(EfiBootServicesData, path.size(), &block);
  if (EFI_ERROR(status)) return status;
  std::memcpy(block, path.data(), path.size());
  *out = static_cast<EFI_DEVICE_PATH_PROTOCOL *>(block);
  return EFI_SUCCESS;
}

EFI_STATUS DuplicateDevicePathPool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *path,
                                   EFI_DEVICE_PATH_PROTOCOL **out) {
  return CopyDevicePathToPool(bs, DuplicateDevicePath(path), out);
}

EFI_STATUS AppendDevicePathPool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *first,
                                const EFI_DEVICE_PATH_PROTOCOL *second, EFI_DEVICE_PATH_PROTOCOL **out) {
  // Null inputs follow AppendDevicePath, so two null paths succeed and give a lone end node.
  return CopyDevicePathToPool(bs, AppendDevicePath(first, second), out);
}

EFI_STATUS AppendDevicePathNodePool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *path,
                                    const EFI_DEVICE_PATH_PROTOCOL *node, EFI_DEVICE_PATH_PROTOCOL **out) {
  return CopyDevicePathToPool(bs, AppendDevicePathNode(path, node), out);
}

EFI_STATUS MakeFileDevicePathPool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *devicePath,
                                  const CHAR16 *fileName, EFI_DEVICE_PATH_PROTOCOL **out) {
  return CopyDevicePathToPool(bs, MakeFileDevicePath(devicePath, fileName), out);
}

EFI_STATUS FormatDevicePathPool(EFI_BOOT_SERVICES *bs, const EFI_DEVICE_PATH_PROTOCOL *path, CHAR16 **out) {
  if (out == nullptr) return EFI_INVALID_PARAMETER;
  *out = nullptr;
  // The path is validated before formatting, so null or malformed input is reported as an error
  // instead of as empty text.
  if (bs == nullptr || DevicePathSize(path) == 0) return EFI_INVALID_PARAMETER;
  std::u16string text = FormatDevicePath(path);
  VOID *block = nullptr;
  // The extra character is the terminator, which c_str() supplies to the copy.
  UINTN bytes = (text.size() + 1) * sizeof(CHAR16);
  EFI_STATUS status = bs->AllocatePool(EfiBootServicesData, bytes, &block);
  if (EFI_ERROR(status)) return status;
  std::memcpy(block, text.c_str(), bytes);
  *out = static_cast<CHAR16 *>(block);
  return EFI_SUCCESS;
}

}  // namespace vexo
