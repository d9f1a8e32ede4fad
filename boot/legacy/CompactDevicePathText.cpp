// The compact device-path text of the driver-health messages: one short text per node, in a
// work area of 1,024 bytes.
#include <cstring>

#include "boot/legacy/DriveNames.h"
#include "engine/format/WideFormat.h"
#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// 512 characters, the last kept for the terminator, so at most 511 are returned.
constexpr UINTN kWorkAreaChars = 1024 / sizeof(CHAR16);
constexpr UINTN kNodeTextChars = 128;

// Reads a field only if it lies wholly inside the node's own length, a little-endian 16-bit value;
// otherwise Out keeps its value. Copying bytes avoids unaligned reads, since nodes are packed
// without padding.
template <class T>
bool Field(const EFI_DEVICE_PATH_PROTOCOL *Node, UINTN Offset, T *Out) {
  const UINTN length = (UINTN)Node->Length[0] | ((UINTN)Node->Length[1] << 8);
  if (Offset + sizeof(T) > length) return false;
  std::memcpy(Out, reinterpret_cast<const UINT8 *>(Node) + Offset, sizeof(T));
  return true;
}

template <class... Args>
std::u16string Text(const CHAR16 *Pattern, const Args &...args) {
  CHAR16 buffer[kNodeTextChars] = {};
  FormatWideText(buffer, Pattern, args...);
  return buffer;
}

std::u16string Unknown(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return Text(u"DevicePath(Type %x, SubType %x)", Node->Type, Node->SubType);
}

std::u16string GuidText(const EFI_DEVICE_PATH_PROTOCOL *Node, const CHAR16 *Pattern) {
  EFI_GUID guid{};
  // The GUID follows the 4-byte node header, so a node shorter than 20 bytes falls back to the
  // type and subtype text.
  return Field(Node, 4, &guid) ? Text(Pattern, (const EFI_GUID *)&guid) : Unknown(Node);
}

std::u16string HardDriveText(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  UINT32 partition = 0;
  UINT8 signature[16] = {};
  UINT8 mbrType = 0, signatureType = 0;
  // Offsets follow the packed hard-drive node: partition number at 4, signature at 24, partition
  // format at 40, signature type at 41. A node shorter than 42 bytes is shown as unknown.
  if (!Field(Node, 4, &partition) || !Field(Node, 24, &signature) || !Field(Node, 40, &mbrType) ||
      !Field(Node, 41, &signatureType)) {
    return Unknown(Node);
  }
  if (signatureType == SIGNATURE_TYPE_MBR) {
    UINT32 mbr = 0;
    // An MBR signature fills only the first 4 of the 16 signature bytes.
    std::memcpy(&mbr, signature, sizeof(mbr));
    return Text(u"HD(Part%d,Sig%08X)", partition, mbr);
  }
  if (signatureType == SIGNATURE_TYPE_GUID) {
    EFI_GUID guid{};
    std::memcpy(&guid, signature, sizeof(guid));
    return Text(u"HD(Part%d,Sig%g)", partition, (const EFI_GUID *)&guid);
  }
  return Text(u"HD(Part%d,MBRType=%02x,SigType=%02x)", partition, mbrType, signatureType);
}

std::u16string NodeText(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  UINT8 b1 = 0, b2 = 0;
  UINT16 w1 = 0, w2 = 0;
  UINT32 d = 0;
  // This must come before the switch, whose default case would print 0xFF as an unknown node.
  if (Node->Type == 0xFF) return u"|";
  switch (Node->Type) {
    case HARDWARE_DEVICE_PATH:
      if (Node->SubType == HW_PCI_DP) {
        // The function is stored before the device but printed after it: bytes 4 and 5 of 01 1F
        // give "PCI(1F|1)\".
        return Field(Node, 4, &b1) && Field(Node, 5, &b2) ? Text(u"PCI(%X|%X)\\", b2, b1) : Unknown(Node);
      }
      if (Node->SubType == HW_PCCARD_DP) return Field(Node, 4, &b1) ? Text(u"Pccard(Socket %x)\\", b1) : Unknown(Node);
      if (Node->SubType == HW_VENDOR_DP) return GuidText(Node, u"VenHw(%g)\\");
      return Unknown(Node);
    case ACPI_DEVICE_PATH:
      // ACPI nodes add no text, so the root bridge does not show in the message.
      return {};
    case MESSAGING_DEVICE_PATH:
      // A nonzero byte 4 means secondary and a nonzero byte 5 slave, so 0 and 1 give
      // "ATA(Pri,Sl)\". A node too short for both bytes fails the test and reaches Unknown below,
      // as with the SCSI and USB cases.
      if (Node->SubType == MSG_ATAPI_DP && Field(Node, 4, &b1) && Field(Node, 5, &b2)) {
        return Text(u"ATA(%s,%s)\\", b1 ? u"Sec" : u"Pri", b2 ? u"Sl" : u"Ma");
      }
      if (Node->SubType == MSG_SCSI_DP && Field(Node, 4, &w1) && Field(Node, 6, &w2)) {
        return Text(u"SCSI(%x,%x)\\", w1, w2);
      }
      if (Node->SubType == MSG_USB_DP && Field(Node, 4, &b1) && Field(Node, 5, &b2)) {
        return Text(u"USB(%x,%x)\\", b1, b2);
      }
      if (Node->SubType == MSG_VENDOR_DP) return GuidText(Node, u"VenMsg(%g)\\");
      return Unknown(Node);
    case MEDIA_DEVICE_PATH:
      if (Node->SubType == MEDIA_HARDDRIVE_DP) return HardDriveText(Node);
      if (Node->SubType == MEDIA_CDROM_DP) return Field(Node, 4, &d) ? Text(u"CDROM(Entry%x)\\", d) : Unknown(Node);
      if (Node->SubType == MEDIA_VENDOR_DP) return GuidText(Node, u"VenMedia(%g)\\");
      if (Node->SubType == MEDIA_FILEPATH_DP) return GuidText(Node, u"%g\\");
      return Unknown(Node);
    case END_DEVICE_PATH_TYPE:
      return {};
    default:
      return Unknown(Node);
  }
}

}  // namespace

std::u16string DevicePathToText(const EFI_DEVICE_PATH_PROTOCOL *Path) {
  // A size of 0 stands for a path that is not valid, and it is refused before the walk.
  if (Path == nullptr || DevicePathSize(Path) == 0) return {};
  std::u16string text;
  DevicePathCursor cursor(Path, kDevicePathSizeLimit);
  while (const EFI_DEVICE_PATH_PROTOCOL *node = cursor.Next()) {
    text += NodeText(node);
    // The limit is checked after each node is added, so the last node's text may be cut in the
    // middle.
    if (text.size() >= kWorkAreaChars - 1) {
      text.resize(kWorkAreaChars - 1);
      break;
    }
  }
  return text;
}

}  // namespace vexo
