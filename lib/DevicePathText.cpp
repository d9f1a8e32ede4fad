// Device-path text in the UEFI text forms (UEFI 2.x, section 10.6), for the node kinds the
// driver prints. Every field is read within the node's own length.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <uefi/MessagingDevicePath.h>

#include "lib/DevicePathLib.h"

namespace vexo {
namespace {

// The attribute sits on a separate declaration so that the compiler checks each call's arguments
// against its format string; parameter 2 is the format and the variable arguments start at 3.
void Add(std::u16string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void Add(std::u16string &out, const char *format, ...) {
  // One call yields at most 159 characters, so longer output is cut. Text of unbounded length (hex
  // data, serials, URIs, file names) is therefore appended piece by piece instead of through a
  // single call.
  char buffer[160];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // vsnprintf returns the length the full text would have had, which can exceed the buffer, hence
  // the second bound; a negative error result appends nothing. The cast through UINT8 keeps a byte
  // above 0x7F from being sign-extended into a 16-bit unit.
  for (int i = 0; i < n && i < (int)sizeof(buffer) - 1; ++i) out += (CHAR16)(UINT8)buffer[i];
}

void AddGuid(std::u16string &out, const EFI_GUID &guid) {
  char text[GUID_STRING_LENGTH + 1];
  FormatGuid(guid, text, sizeof(text));
  Add(out, "%s", text);
}

void AddHex(std::u16string &out, const UINT8 *p, UINTN n) {
  for (UINTN i = 0; i < n; ++i) Add(out, "%02X", p[i]);
}

void AddIPv4(std::u16string &out, const EFI_IPv4_ADDRESS &a) {
  Add(out, "%u.%u.%u.%u", a.Addr[0], a.Addr[1], a.Addr[2], a.Addr[3]);
}

template <class T>
bool ReadNode(const EFI_DEVICE_PATH_PROTOCOL *node, T *out) {
  if (DevicePathNodeLength(node) < sizeof(T)) return false;
  std::memcpy(out, node, sizeof(T));
  return true;
}

const UINT8 *Data(const EFI_DEVICE_PATH_PROTOCOL *node, UINTN offset) {
  return reinterpret_cast<const UINT8 *>(node) + offset;
}
UINTN DataSize(const EFI_DEVICE_PATH_PROTOCOL *node, UINTN offset) {
  UINTN length = DevicePathNodeLength(node);
  // Clamps to zero because the subtraction is unsigned: a 4-byte node with offset 20 must give 0,
  // not a huge count that would send the callers' loops past the node.
  return length > offset ? length - offset : 0;
}

// "Path(type,subtype,hex)": the generic form for nodes without a text form of their own.
void AddGeneric(std::u16string &out, const EFI_DEVICE_PATH_PROTOCOL *node) {
  // Type and sub-type are decimal, the data hex. Type 3, sub-type 200 with data bytes 01 AB gives
  // "Path(3,200,01AB)"; a node with only a header gives "Path(3,200)" with no trailing comma.
  Add(out, "Path(%u,%u", node->Type, node->SubType);
  UINTN n = DataSize(node, sizeof(EFI_DEVICE_PATH_PROTOCOL));
  if (n != 0) {
    out += u',';
    AddHex(out, Data(node, sizeof(EFI_DEVICE_PATH_PROTOCOL)), n);
  }
  out += u')';
}

// Shared by the hardware, messaging and media vendor nodes, which differ only in the printed name.
// Bytes after the GUID follow as hex, and the comma appears only when there are some.
bool AddVendor(std::u16string &out, const EFI_DEVICE_PATH_PROTOCOL *node, const char *name) {
  VENDOR_DEVICE_PATH v;
  if (!ReadNode(node, &v)) return false;
  Add(out, "%s(", name);
  AddGuid(out, v.Guid);
  UINTN n = DataSize(node, sizeof(v));
  if (n != 0) {
    out += u',';
    AddHex(out, Data(node, sizeof(v)), n);
  }
  out += u')';
  return true;
}

bool AddAcpi(std::u16string &out, const EFI_DEVICE_PATH_PROTOCOL *node) {
  ACPI_HID_DEVICE_PATH a;
  if (node->SubType != ACPI_DP || !ReadNode(node, &a)) return false;
  // The two root bridge ids must be tested before the general PNP case, which would match them as
  // well.
  if (a.HID == EISA_PNP_ID(0x0A03)) {
    Add(out, "PciRoot(0x%X)", a.UID);
  } else if (a.HID == EISA_PNP_ID(0x0A08)) {
    Add(out, "PcieRoot(0x%X)", a.UID);
  } else if ((a.HID & 0xFFFF) == 0x41d0) {
    Add(out, "Acpi(PNP%04X,0x%X)", a.HID >> 16, a.UID);
  } else {
    Add(out, "Acpi(0x%08X,0x%X)", a.HID, a.UID);
  }
  return true;
}

bool AddHardware(std::u16string &out, const EFI_DEVICE_PATH_PROTOCOL *node) {
  switch (node->SubType) {
    case HW_PCI_DP: {
      PCI_DEVICE_PATH p;
      if (!ReadNode(node, &p)) return false;
      Add(out, "Pci(0x%X,0x%X)", p.Device, p.Function);
      return true;
    }
    case HW_CONTROLLER_DP: {
      CONTROLLER_DEVICE_PATH c;
      if (!ReadNode(node, &c)) return false;
      Add(out, "Ctrl(0x%X)", c.ControllerNumber);
      return true;
    }
    case HW_VENDOR_DP:
      return AddVendor(out, node, "VenHw");
  }
  return false;
}

bool AddMessaging(std::u16string &out, const EFI_DEVICE_PATH_PROTOCOL *node) {
  switch (node->SubType) {
    case MSG_ATAPI_DP: {
      ATAPI_DEVICE_PATH a;
      if (!ReadNode(node, &a)) return false;
      Add(out, "Ata(%s,%s,0x%X)", a.PrimarySecondary ? "Secondary" : "Primary", a.SlaveMaster ? "Slave" : "Master",
          a.Lun);
      return true;
    }
    case MSG_USB_DP: {
      USB_DEVICE_PATH u;
      if (!ReadNode(node, &u)) return false;
      Add(out, "USB(0x%X,0x%X)", u.ParentPortNumber, u.InterfaceNumber);
      return true;
    }
    case MSG_USB_CLASS_DP: {
      USB_CLASS_DEVICE_PATH u;
      if (!ReadNode(node, &u)) return false;
      Add(out, "UsbClass(0x%X,0x%X,0x%X,0x%X,0x%X)", u.VendorId, u.ProductId, u.DeviceClass, u.DeviceSubClass,
          u.DeviceProtocol);
      return true;
    }
    case MSG_USB_WWID_DP: {
      USB_WWID_DEVICE_PATH u;
      if (!ReadNode(node, &u)) return false;
      Add(out, "UsbWwid(0x%X,0x%X,0x%X,\"", u.VendorId, u.ProductId, u.InterfaceNumber);
      // The serial fills the rest of the node and needs no terminator. The division drops an odd
      // last byte: 5 remaining bytes give 2 characters. Characters are appended directly because
      // Add would narrow them to 8 bits.
      UINTN n = DataSize(node, sizeof(u)) / sizeof(CHAR16);
      for (UINTN i = 0; i < n; ++i) {
        CHAR16 c;
        std::memcpy(&c, Data(node, sizeof(u) + i * sizeof(CHAR16)), sizeof(c));
        if (c == 0) break;
        out += c;
      }
      out += u"\")";
      return true;
    }
    case MSG_SATA_DP: {
      SATA_DEVICE_PATH s;
      if (!ReadNode(node, &s)) return false;
      Add(out, "Sata(0x%X,0x%X,0x%X)", s.HBAPortNumber, s.PortMultiplierPortNumber, s.Lun);
      return true;
    }
    case MSG_NVME_NAMESPACE_DP: {
      NVME_NAMESPACE_DEVICE_PATH n;
      if (!ReadNode(node, &n)) return false;
      // The EUI-64 is printed most significant byte first.
      Add(out, "NVMe(0x%X,", n.NamespaceId);
      // The byte index also picks the format: bytes 7 to 1 are followed by a dash and byte 0 is
      // not, so 0x0011223344556677 prints as 00-11-22-33-44-55-66-77.
      for (int i = 7; i >= 0; --i) Add(out, i ? "%02X-" : "%02X", (unsigned)((n.NamespaceUuid >> (i * 8)) & 0xFF));
      out += u')';
      return true;
    }
    case MSG_MAC_ADDR_DP: {
      MAC_ADDR_DEVICE_PATH m;
      if (!ReadNode(node, &m)) return false;
      out += u"MAC(";
      // Interface types 0 and 1 use 6-byte addresses in a larger, padded field; for other types
      // the whole field is printed, since the real length is not known here.
      AddHex(out, m.MacAddress.Addr, (m.IfType == 0 || m.IfType == 1) ? 6 : sizeof(m.MacAddress.Addr));
      Add(out, ",0x%X)", m.IfType);
      return true;
    }
    case MSG_IPv4_DP: {
      IPv4_DEVICE_PATH ip;
      if (!ReadNode(node, &ip)) return false;
      out += u"IPv4(";
      AddIPv4(out, ip.RemoteIpAddress);
      if (ip.Protocol == IP_PROTOCOL_TCP) {
        out += u",TCP,";
      } else if (ip.Protocol == IP_PROTOCOL_UDP) {
        out += u",UDP,";
      } else {
        Add(out, ",%u,", ip.Protocol);
      }
      out += ip.StaticIpAddress ? u"Static," : u"DHCP,";
      AddIPv4(out, ip.LocalIpAddress);
      out += u',';
      AddIPv4(out, ip.GatewayIpAddress);
      out += u',';
      AddIPv4(out, ip.SubnetMask);
      out += u')';
      return true;
    }
    case MSG_URI_DP: {
      out += u"Uri(";
      UINTN n = DataSize(node, sizeof(EFI_DEVICE_PATH_PROTOCOL));
      const UINT8 *p = Data(node, sizeof(EFI_DEVICE_PATH_PROTOCOL));
      // The URI is bounded by the node length, not by a terminator, and an empty one prints as
      // "Uri()".
      for (UINTN i = 0; i < n && p[i] != 0; ++i) out += (CHAR16)p[i];
      out += u')';
      return true;
    }
    case MSG_VENDOR_DP:
      return AddVendor(out, node, "VenMsg");
  }
  return false;
}

bool AddMedia(std::u16string &out, const EFI_DEVICE_PATH_PROTOCOL *node) {
  switch (node->SubType) {
    case MEDIA_HARDDRIVE_DP: {
      HARDDRIVE_DEVICE_PATH h;
      if (!ReadNode(node, &h)) return false;
      Add(out, "HD(%u,", h.PartitionNumber);
      if (h.SignatureType == SIGNATURE_TYPE_GUID) {
        EFI_GUID g;
        // The signature is a raw byte array, so the GUID, or the 32-bit MBR signature below, is
        // copied out instead of being read through a cast pointer.
        std::memcpy(&g, h.Signature, sizeof(g));
        out += u"GPT,";
        AddGuid(out, g);
      } else if (h.SignatureType == SIGNATURE_TYPE_MBR) {
        UINT32 sig;
        std::memcpy(&sig, h.Signature, sizeof(sig));
        Add(out, "MBR,0x%08X", sig);
      } else {
        // For other signature types the bytes have no known meaning here, so the type number and a
        // fixed 0 hold the two places.
        Add(out, "%u,0", h.SignatureType);
      }
      Add(out, ",0x%llX,0x%llX)", (unsigned long long)h.PartitionStart, (unsigned long long)h.PartitionSize);
      return true;
    }
    case MEDIA_CDROM_DP: {
      CDROM_DEVICE_PATH c;
      if (!ReadNode(node, &c)) return false;
      Add(out, "CDROM(0x%X,0x%llX,0x%llX)", c.BootEntry, (unsigned long long)c.PartitionStart,
          (unsigned long long)c.PartitionSize);
      return true;
    }
    case MEDIA_VENDOR_DP:
      return AddVendor(out, node, "VenMedia");
    case MEDIA_FILEPATH_DP:
      // Returns true even when the name is empty, so such a node adds no text and does not fall
      // back to the generic form.
      out += FilePathNodeText(node);
      return true;
    case MEDIA_PIWG_FW_FILE_DP:
    case MEDIA_PIWG_FW_VOL_DP: {
      MEDIA_FW_VOL_FILEPATH_DEVICE_PATH f;
      if (!ReadNode(node, &f)) return false;
      out += node->SubType == MEDIA_PIWG_FW_FILE_DP ? u"FvFile(" : u"Fv(";
      AddGuid(out, f.FvFileName);
      out += u')';
      return true;
    }
  }
  return false;
}

bool AddBbs(std::u16string &out, const EFI_DEVICE_PATH_PROTOCOL *node) {
  // The minimum length is the offset of the trailing string, not the structure size, so a node
  // that stops right after the flags is accepted with an empty description. That is also why the
  // fields are copied singly instead of through ReadNode.
  constexpr UINTN kHead = offsetof(BBS_BBS_DEVICE_PATH, String);
  if (node->SubType != BBS_BBS_DP || DevicePathNodeLength(node) < kHead) return false;
  UINT16 type, flags;
  std::memcpy(&type, Data(node, offsetof(BBS_BBS_DEVICE_PATH, DeviceType)), sizeof(type));
  std::memcpy(&flags, Data(node, offsetof(BBS_BBS_DEVICE_PATH, StatusFlag)), sizeof(flags));
  struct TypeName {
    UINT16 type;
    const char *name;
  };
  static constexpr TypeName kNames[] = {{BBS_TYPE_FLOPPY, "Floppy"}, {BBS_TYPE_HARDDRIVE, "HD"},
                                        {BBS_TYPE_CDROM, "CDROM"},   {BBS_TYPE_PCMCIA, "PCMCIA"},
                                        {BBS_TYPE_USB, "USB"},       {BBS_TYPE_EMBEDDED_NETWORK, "Network"}};
  const char *name = nullptr;
  for (const auto &n : kNames) {
    if (n.type == type) name = n.name;
  }
  if (name != nullptr) {
    Add(out, "BBS(%s,", name);
  } else {
    Add(out, "BBS(0x%X,", type);
  }
  UINTN n = DataSize(node, kHead);
  const UINT8 *p = Data(node, kHead);
  for (UINTN i = 0; i < n && p[i] != 0; ++i) out += (CHAR16)p[i];
  Add(out, ",0x%X)", flags);
  return true;
}

}  // namespace

// Dispatches on the type; an unknown type, an unknown sub-type or a node too short for its
// structure makes the helper report false and selects the generic form. Only the length in the
// header is checked, so the caller must ensure that this many bytes are readable.
std::u16string FormatDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *node) {
  std::u16string out;
  if (node == nullptr || DevicePathNodeLength(node) < sizeof(EFI_DEVICE_PATH_PROTOCOL)) return out;
  bool done = false;
  switch (node->Type) {
    case HARDWARE_DEVICE_PATH: done = AddHardware(out, node); break;
    case ACPI_DEVICE_PATH: done = AddAcpi(out, node); break;
    case MESSAGING_DEVICE_PATH: done = AddMessaging(out, node); break;
    case MEDIA_DEVICE_PATH: done = AddMedia(out, node); break;
    case BBS_DEVICE_PATH: done = AddBbs(out, node); break;
  }
  if (!done) {
    // Keeps the generic form alone in the result even if a helper appended text before returning
    // false.
    out.clear();
    AddGeneric(out, node);
  }
  return out;
}

std::u16string FormatDevicePath(const EFI_DEVICE_PATH_PROTOCOL *path) {
  // Validating the whole path first means the loop cannot stop halfway at a malformed node, so it
  // need not ask the cursor for failure. A valid path holding just the end node also gives an
  // empty text.
  if (DevicePathSize(path) == 0) return {};
  std::u16string out;
  bool startOfInstance = true;
  DevicePathCursor cursor(path, kDevicePathSizeLimit);
  while (auto *node = cursor.Next()) {
    // Resetting the flag keeps a slash from following the comma: nodes A and B, an end-of-instance
    // node, then C give "A/B,C".
    if (node->Type == END_DEVICE_PATH_TYPE && node->SubType == END_INSTANCE_DEVICE_PATH_SUBTYPE) {
      out += u',';
      startOfInstance = true;
      continue;
    }
    if (!startOfInstance) out += u'/';
    out += FormatDevicePathNode(node);
    startOfInstance = false;
  }
  return out;
}

}  // namespace vexo
