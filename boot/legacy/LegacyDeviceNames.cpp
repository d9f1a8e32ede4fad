/*
 * Turns a BBS table entry into the text shown for the device. BuildLegacyDeviceName starts from
 * the entry's own description; when that is empty it joins a location, found by walking the
 * messaging nodes of the handle's device path, with a word for the device type. It then looks for
 * a path from which a disk size can be told, if need be by searching the Block I/O handles, and
 * appends the size. The helpers report a short node or a missing string as an empty string, so one
 * unusable part does not stop the rest.
 */
#include "boot/legacy/LegacyDeviceNames.h"

#include <uefi/BlockIo.h>

#include <cstring>

#include "boot/legacy/LegacyStrings.h"
#include "boot/options/DiskSizeSuffix.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "engine/hii/HiiStrings.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// One more than the longest name, for the terminating null.
constexpr UINTN kNameBufferChars = kLegacyNameChars + 1;
constexpr UINT8 kBbsPrivateSubtype = 9;
constexpr UINTN kSataCapabilitiesWord = 76;

// A field of a node read within the node's length; FALSE when the node is too short.
template <class T>
BOOLEAN NodeField(const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN Offset, T *Out) {
  // The node stores its length as two bytes, low byte first, and it includes the 4-byte header.
  // Six address bytes at offset 4 therefore need a length of at least 10.
  const UINTN length = (UINTN)Node->Length[0] | ((UINTN)Node->Length[1] << 8);
  if (Offset + sizeof(T) > length) return FALSE;
  // Copied bytewise because a field can lie at an odd offset, such as the drive number at 7.
  std::memcpy(Out, reinterpret_cast<const UINT8 *>(Node) + Offset, sizeof(T));
  return TRUE;
}

std::u16string OwnString(EFI_STRING_ID Id) {
  // The string is copied before its buffer is freed, so callers own what they get.
  CHAR16 *text = GetHiiString(kOwnPackageList, Id, nullptr);
  std::u16string result = text != nullptr ? std::u16string(text) : std::u16string();
  FreeAndClear(&text);
  return result;
}

template <class... Args>
std::u16string FormatOwn(EFI_STRING_ID Id, const Args &...args) {
  const std::u16string format = OwnString(Id);
  // A missing format string gives an empty name, which callers treat as no name.
  if (format.empty()) return {};
  CHAR16 buffer[kNameBufferChars] = {};
  FormatWideText(buffer, format.c_str(), args...);
  return buffer;
}

BOOLEAN SataCapable(const BbsInfo &Info, UINT16 Index) {
  const UINT8 *identify = BbsIdentifyData(Info, Index);
  if (identify == nullptr) return FALSE;
  // Word 76 lies in bytes 152 and 153, low byte first. 0xFFFF is refused first because it would
  // pass the bit test; otherwise bit 1 or bit 2 must be set, so 0x0002 passes and 0x0001 does not.
  const UINT16 word = (UINT16)(identify[2 * kSataCapabilitiesWord] | (identify[2 * kSataCapabilitiesWord + 1] << 8));
  return word != 0xFFFF && (word & 0x0006) != 0;
}

std::u16string AtapiName(const EFI_DEVICE_PATH_PROTOCOL *Node, UINT16 Index, const BbsInfo &Info) {
  UINT8 primarySecondary = 0, slaveMaster = 0;
  if (!NodeField(Node, 4, &primarySecondary) || !NodeField(Node, 5, &slaveMaster)) return {};
  // Secondary (1) and slave (1) give 2 x 1 + 1 = 3. A SATA device shows this as its number,
  // without an upper limit; other drives have just four strings, whose ids must follow
  // kPrimaryMasterString in this same order.
  const UINTN p = 2u * primarySecondary + slaveMaster;
  if (SataCapable(Info, Index)) return FormatOwn(kSataNumberString, p);
  if (p > 3) return {};
  return OwnString((EFI_STRING_ID)(kPrimaryMasterString + p));
}

// The six address bytes as "xx-xx-xx-xx-xx-xx" for the "%a" conversion.
std::u16string MacName(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  UINT8 address[6] = {};
  if (!NodeField(Node, 4, &address)) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Six groups of three characters: two digits and a dash, with the last dash replaced by the
  // terminating null.
  CHAR8 text[18] = {};
  for (UINTN i = 0; i < 6; ++i) {
    text[3 * i] = kHex[address[i] >> 4];
    text[3 * i + 1] = kHex[address[i] & 15];
    text[3 * i + 2] = i < 5 ? '-' : 0;
  }
  return FormatOwn(kMacString, (const CHAR8 *)text);
}

std::u16string UsbClassName(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  UINT8 deviceClass = 0;
  if (!NodeField(Node, 8, &deviceClass)) return {};
  // Class 5 and class 8 have strings of their own; the class number is passed to the format in
  // each case.
  const EFI_STRING_ID id = deviceClass == 5 ? kUsbPhysicalString
                           : deviceClass == 8 ? kUsbMassStorageString
                                              : kUsbClassString;
  return FormatOwn(id, deviceClass);
}

// The name one messaging node gives, or empty.
std::u16string NodeName(const EFI_DEVICE_PATH_PROTOCOL *Node, UINT16 Index, const BbsInfo &Info) {
  UINT8 b = 0;
  UINT16 w1 = 0, w2 = 0;
  UINT32 d = 0;
  UINT64 q1 = 0, q2 = 0;
  // The offsets count from the start of the node, header included, and skip fields the name does
  // not use: the IPv4 port at 12 stands behind two 4-byte addresses. A node too short for its
  // field gives an empty name.
  switch (Node->SubType) {
    case 1: return AtapiName(Node, Index, Info);
    case 2: return NodeField(Node, 4, &w1) && NodeField(Node, 6, &w2) ? FormatOwn(kScsiString, w1, w2) : u"";
    case 3: return NodeField(Node, 8, &q1) && NodeField(Node, 16, &q2) ? FormatOwn(kFibreChannelString, q1, q2) : u"";
    case 4: return OwnString(k1394String);
    case 5: return NodeField(Node, 4, &b) ? FormatOwn(kUsbPortString, b) : u"";
    case 6: return NodeField(Node, 4, &d) ? FormatOwn(kI2oString, d) : u"";
    case 9: return NodeField(Node, 40, &q1) ? FormatOwn(kInfiniBandString, q1) : u"";
    case 10: return OwnString(kVendorString);
    case 11: return MacName(Node);
    case 12: return NodeField(Node, 12, &w1) ? FormatOwn(kIpv4String, w1) : u"";
    case 13: return NodeField(Node, 36, &w1) ? FormatOwn(kIpv6String, w1) : u"";
    case 14: return NodeField(Node, 8, &q1) ? FormatOwn(kUartString, q1) : u"";
    case 15: return UsbClassName(Node);
    case 17: return NodeField(Node, 4, &b) ? FormatOwn(kUsbLogicalString, b) : u"";
    case 18: return NodeField(Node, 4, &w1) ? FormatOwn(kUsbSataString, w1) : u"";
    case 19: return NodeField(Node, 8, &q1) ? FormatOwn(kUsbIscsiString, q1) : u"";
    default: return {};
  }
}

// A type without a case, such as 4, gives an empty word, for which BuildLegacyDeviceName puts
// "Unknown".
std::u16string TypeWord(UINT16 DeviceType) {
  switch (DeviceType) {
    case 1: return OwnString(kFddString);
    case 2: return OwnString(kHddString);
    case 3: return OwnString(kCdDvdString);
    case 5: return OwnString(kUsbString);
    case 6: return OwnString(kEmbeddedNetworkString);
    case 0x80: return OwnString(kBevString);
    default: return {};
  }
}

// A Block I/O path holding the BBS private node that names this entry's bus, device,
// function and drive number.
std::vector<UINT8> FindBbsBlockIoPath(const BBS_TABLE &Entry) {
  EFI_HANDLE *handles = nullptr;
  UINTN count = 0;
  EFI_GUID guid = EFI_BLOCK_IO_PROTOCOL_GUID;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &guid, nullptr, &count, &handles))) return {};
  std::vector<UINT8> found;
  // The first match ends both loops.
  for (UINTN i = 0; i < count && found.empty(); ++i) {
    const EFI_DEVICE_PATH_PROTOCOL *path = HandleDevicePath(handles[i]);
    DevicePathCursor cursor(path, kDevicePathSizeLimit);
    while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
      UINT8 where[3] = {};
      UINT64 drive = 0;
      if (node->Type != BBS_DEVICE_PATH || node->SubType != kBbsPrivateSubtype) continue;
      // The three location bytes fill offsets 4 to 6 and the 8-byte drive number 7 to 14, so a
      // node shorter than 15 bytes is passed over.
      if (!NodeField(node, 4, &where) || !NodeField(node, 7, &drive)) continue;
      // The node has one byte for each location value, so the table's values are cut to their low
      // byte before the comparison.
      if (where[0] == (UINT8)Entry.Bus && where[1] == (UINT8)Entry.Device && where[2] == (UINT8)Entry.Function &&
          drive == Entry.AssignedDriveNumber) {
        found = DuplicateDevicePath(path);
        break;
      }
    }
  }
  // The handle buffer was allocated by LocateHandleBuffer and belongs to this function; the break
  // above leaves only the inner loop, so a match gets here too.
  gBS->FreePool(handles);
  return found;
}

}  // namespace

std::u16string GetLegacyDeviceName(EFI_HANDLE Handle, UINT16 BbsIndex, const BbsInfo &Info) {
  const EFI_DEVICE_PATH_PROTOCOL *path = HandleDevicePath(Handle);
  if (path == nullptr) return {};
  std::u16string name;
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
    if (node->Type != MESSAGING_DEVICE_PATH) continue;
    std::u16string text = NodeName(node, BbsIndex, Info);
    // Later nodes replace earlier ones: a USB class node behind a USB port node wins, but if it
    // gives no text the port name stays.
    if (!text.empty()) name = std::move(text);
  }
  return name;
}

std::u16string BuildLegacyDeviceName(const BbsInfo &Info, UINT16 Index) {
  if (Index >= Info.BbsCount) return u"Unknown Unknown";
  const BBS_TABLE &entry = Info.Bbs[Index];
  const EFI_HANDLE handle = BbsEntryHandle(entry);
  std::u16string name = BbsDescription(entry, kLegacyNameChars);
  if (name.empty()) {
    std::u16string location = GetLegacyDeviceName(handle, Index, Info);
    std::u16string type = TypeWord(entry.DeviceType);
    name = (location.empty() ? u"Unknown" : location) + u" " + (type.empty() ? u"Unknown" : type);
    if (name.size() > kLegacyNameChars) name.resize(kLegacyNameChars);
  }

  std::vector<UINT8> path = DuplicateDevicePath(HandleDevicePath(handle));
  // CD-ROM entries are not searched for, so without a path on their own handle they get no size
  // suffix.
  if (path.empty() && entry.DeviceType != BBS_TYPE_CDROM) path = FindBbsBlockIoPath(entry);
  if (path.empty()) return name;
  const std::u16string suffix = DiskSizeSuffix(AsDevicePath(path));
  if (suffix.empty()) return name;
  while (!name.empty() && name.back() == u' ') name.pop_back();
  name += u" " + suffix + u" ";
  // The cut is made at the end, so a long description costs part of the suffix: 45 characters, a
  // blank, a 6-character suffix and a blank make 53, and the last 4 go.
  if (name.size() > kLegacyNameChars - 1) name.resize(kLegacyNameChars - 1);
  return name;
}

}  // namespace vexo
