/*
 * Checks the text made from device paths, comparing it with literal strings. The first test builds
 * one path for each node form, filling in the larger node structures by hand, and runs them
 * through a table. The second feeds raw bytes whose lengths are wrong for their type, where the
 * formatter must fall back to a generic form or give no text.
 */
#include <gtest/gtest.h>

#include <array>

#include "DevicePathBuilder.h"
#include "lib/Utf16.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// The formatter yields UTF-16; converting it lets the tables hold plain literals.
std::string Text(const std::vector<UINT8> &path) { return Utf16ToUtf8(FormatDevicePath(Dp(path))); }

TEST(DevicePathText, UefiTextForms) {
  const EFI_GUID fv = {0x7cb8bdc9, 0xf8eb, 0x4f34, {0xaa, 0xea, 0x3e, 0xe4, 0xaf, 0x65, 0x16, 0xa1}};
  MAC_ADDR_DEVICE_PATH mac{};
  const UINT8 addr[] = {0x00, 0x11, 0x22, 0xaa, 0xbb, 0xcc};
  // The address field is longer than these six bytes, but the text shows only the six:
  // 001122AABBCC.
  std::memcpy(mac.MacAddress.Addr, addr, 6);
  mac.IfType = 1;
  IPv4_DEVICE_PATH ip{};
  // The text puts the remote address before the local one, and the gateway left zero prints as
  // 0.0.0.0.
  ip.LocalIpAddress = {{10, 0, 0, 2}};
  ip.RemoteIpAddress = {{10, 0, 0, 1}};
  ip.Protocol = IP_PROTOCOL_TCP;
  ip.StaticIpAddress = 1;
  ip.SubnetMask = {{255, 255, 255, 0}};
  // The identifier prints from its most significant byte down, the reverse of its little-endian
  // order in memory.
  NVME_NAMESPACE_DEVICE_PATH nvme{{}, 1, 0x0011223344556677ULL};
  MEDIA_FW_VOL_FILEPATH_DEVICE_PATH fvFile{{}, fv};
  MEDIA_FW_VOL_DEVICE_PATH fvVol{{}, fv};
  VENDOR_DEVICE_PATH venHw{{}, fv};
  // The 18 characters include the terminating zero, which counts in the node length but does not
  // show in the text.
  struct UriNode {
    EFI_DEVICE_PATH_PROTOCOL h;
    char text[18];
  } uri{{}, {'h', 't', 't', 'p', ':', '/', '/', 'x', '/', 'b', 'i', 'o', 's', '.', 'c', 'a', 'p', 0}};
  // The library structure ends in a one-character string, so 'D' sits in head and "isk1" continues
  // directly behind it.
  struct BbsNode {
    BBS_BBS_DEVICE_PATH head;
    char more[5];
  } bbs{{{}, BBS_TYPE_HARDDRIVE, 0, {'D'}}, {'i', 's', 'k', '1', 0}};
  struct Case {
    std::vector<UINT8> path;
    const char *text;
  };
  // In the last row, the array's first four bytes are only room for the header that Node() writes;
  // the unknown subtype 0x7e prints as 126 and the remaining byte as AB.
  const Case cases[] = {
      {PathBuilder().PciRoot().Pci(0x14, 0).Usb(3).End(), "PciRoot(0x0)/Pci(0x14,0x0)/USB(0x3,0x0)"},
      {PathBuilder().PciRoot(1).Pci(0x1f, 2).Sata(4).End(), "PciRoot(0x1)/Pci(0x1F,0x2)/Sata(0x4,0x0,0x0)"},
      {PathBuilder().Node(MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP, nvme).End(),
       "NVMe(0x1,00-11-22-33-44-55-66-77)"},
      {PathBuilder().Hd(1, kPartGuid, 0x800, 0x32000).End(),
       "HD(1,GPT,11223344-5566-7788-99AA-BBCCDDEEFF00,0x800,0x32000)"},
      {PathBuilder().File(u"\\EFI\\BOOT\\BOOTX64.EFI").End(), "\\EFI\\BOOT\\BOOTX64.EFI"},
      {PathBuilder().Node(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_VOL_DP, fvVol).Node(MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP, fvFile).End(),
       "Fv(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)/FvFile(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)"},
      {PathBuilder().Node(HARDWARE_DEVICE_PATH, HW_VENDOR_DP, venHw).End(), "VenHw(7CB8BDC9-F8EB-4F34-AAEA-3EE4AF6516A1)"},
      {PathBuilder().Node(BBS_DEVICE_PATH, BBS_BBS_DP, bbs).End(), "BBS(HD,Disk1,0x0)"},
      {PathBuilder().Node(MESSAGING_DEVICE_PATH, MSG_MAC_ADDR_DP, mac).End(), "MAC(001122AABBCC,0x1)"},
      {PathBuilder().Node(MESSAGING_DEVICE_PATH, MSG_IPv4_DP, ip).End(),
       "IPv4(10.0.0.1,TCP,Static,10.0.0.2,0.0.0.0,255.255.255.0)"},
      {PathBuilder().Node(MESSAGING_DEVICE_PATH, MSG_URI_DP, uri).End(), "Uri(http://x/bios.cap)"},
      {PathBuilder().Usb(1).EndInstance().Usb(2).End(), "USB(0x1,0x0),USB(0x2,0x0)"},
      {PathBuilder().Node(0x03, 0x7e, std::array<UINT8, 5>{0, 0, 0, 0, 0xab}).End(), "Path(3,126,AB)"},
  };
  for (const auto &c : cases) EXPECT_EQ(Text(c.path), c.text);
}

TEST(DevicePathText, ShortNodesFallBackToTheGenericForm) {
  // A PCI node claiming 5 bytes (one short) is printed as raw data, not read past its end.
  const UINT8 shortPci[] = {HARDWARE_DEVICE_PATH, HW_PCI_DP, 5, 0, 0x02, END_DEVICE_PATH_TYPE, 0xff, 4, 0};
  // The walk goes on by the claimed length, so the end node is found at byte 5 and only 02 counts
  // as data.
  EXPECT_EQ(Utf16ToUtf8(FormatDevicePath(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(shortPci))),
            "Path(1,1,02)");
  // A length of 0 makes the path itself malformed, so the result is empty instead of the generic
  // form.
  const UINT8 broken[] = {HARDWARE_DEVICE_PATH, HW_PCI_DP, 0, 0};
  EXPECT_TRUE(FormatDevicePath(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(broken)).empty());
}

}  // namespace
