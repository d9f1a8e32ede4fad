/*
 * Checks the binary device path routines: walking, editing, comparing, searching, matching short
 * forms and copying into pool memory. Inputs are built with PathBuilder as byte vectors, and
 * results are compared byte for byte with a second built path or through a yes-or-no answer.
 * Several tests damage a good path by overwriting a byte at a fixed offset, so they depend on the
 * node sizes of the SATA path they start from. The pool test puts its own allocator into a boot
 * services table and counts the blocks outstanding.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "DevicePathBuilder.h"

using namespace vexo;
using namespace vexo::test;

namespace {

// The layout is 12 bytes of ACPI node, 6 of PCI, 10 of SATA and 4 of end node, 32 in all. Tests
// that patch bytes rely on these offsets.
std::vector<UINT8> SataDisk() { return PathBuilder().PciRoot().Pci(0x11, 0).Sata(2).End(); }
// The same disk with a partition node after it, which therefore starts at offset 28.
std::vector<UINT8> SataPartition(UINT32 n = 1, const EFI_GUID &g = kPartGuid) {
  return PathBuilder().PciRoot().Pci(0x11, 0).Sata(2).Hd(n, g, 0x800, 0x1000).End();
}

// Size, validity and cursor must agree on each input: a malformed path has size 0, is not valid
// and leaves the cursor failed.
TEST(DevicePathWalk, RefusesMalformedNodes) {
  struct Case {
    const char *name;
    std::vector<UINT8> bytes;
    UINTN size;  // 0: the bytes' size
    UINTN expected;
  };
  std::vector<UINT8> good = SataDisk();
  // Bytes 2 and 3 of a node hold its length, low byte first. The lengths here are below 256, so
  // changing byte 2 alone sets the whole value.
  std::vector<UINT8> zeroLength = good, threeLength = good, overrun = good, noEnd = good;
  zeroLength[2] = 0;                         // first node length 0
  threeLength[2] = 3;                        // first node length 3
  // Offset 12 is where the PCI node starts; a length of 255 cannot fit in a buffer of 32 bytes.
  overrun[12 + 2] = 0xff;                    // PCI node reaches past the buffer
  noEnd.resize(good.size() - 4);             // end node cut off
  const Case cases[] = {
      {"valid", good, 0, good.size()},
      {"end only", PathBuilder().End(), 0, 4},
      {"length 0", zeroLength, 0, 0},
      {"length 3", threeLength, 0, 0},
      {"overrunning node", overrun, 0, 0},
      {"no end node", noEnd, 0, 0},
      {"buffer shorter than path", good, good.size() - 1, 0},
      {"buffer shorter than a header", good, 3, 0},
  };
  for (const auto &c : cases) {
    // The last two cases pass a size smaller than the vector, 31 and 3 bytes, so the limit has to
    // come from the argument and not from the end node.
    UINTN size = c.size ? c.size : c.bytes.size();
    EXPECT_EQ(DevicePathSize(Dp(c.bytes), size), c.expected) << c.name;
    EXPECT_EQ(IsDevicePathValid(c.bytes.data(), size), c.expected != 0) << c.name;
    DevicePathCursor cursor(c.bytes.data(), size);
    // Next() returns null at the proper end as well as on a bad node, so only Failed() afterwards
    // tells the two apart.
    while (cursor.Next() != nullptr) {
    }
    EXPECT_EQ(cursor.Failed(), c.expected == 0) << c.name;
  }
  EXPECT_EQ(DevicePathSize(nullptr), 0u);
}

TEST(DevicePathEdit, AppendsDuplicatesAndCutsNodes) {
  auto disk = SataDisk();
  auto file = PathBuilder().File(u"\\EFI\\BOOT\\BOOTX64.EFI").End();
  auto joined = AppendDevicePath(Dp(disk), Dp(file));
  EXPECT_EQ(joined, PathBuilder().PciRoot().Pci(0x11, 0).Sata(2).File(u"\\EFI\\BOOT\\BOOTX64.EFI").End());
  EXPECT_EQ(MakeFileDevicePath(Dp(disk), u"\\EFI\\BOOT\\BOOTX64.EFI"), joined);
  // The file path has a single node before its end, so appending that node gives the same bytes as
  // appending the whole path.
  EXPECT_EQ(AppendDevicePathNode(Dp(disk), Dp(file)), joined);
  EXPECT_EQ(DuplicateDevicePath(Dp(joined)), joined);
  EXPECT_EQ(RemoveLastDevicePathNode(Dp(joined)), disk);
  // Two null paths give a bare end node, not an empty vector, which is the result for malformed
  // input below.
  EXPECT_EQ(AppendDevicePath(nullptr, nullptr), PathBuilder().End());
  EXPECT_EQ(AppendDevicePath(nullptr, Dp(disk)), disk);

  auto twoInstances = AppendDevicePathInstance(Dp(disk), Dp(file));
  EXPECT_EQ(twoInstances, PathBuilder().PciRoot().Pci(0x11, 0).Sata(2).EndInstance().File(u"\\EFI\\BOOT\\BOOTX64.EFI").End());
  EXPECT_EQ(DevicePathInstanceCount(Dp(twoInstances)), 2u);
  // With no first path there is nothing to separate, so no end-instance node is put in front.
  EXPECT_EQ(AppendDevicePathInstance(nullptr, Dp(disk)), disk);

  auto bad = disk;
  // A length of 2 is less than the four-byte header, so the edits must refuse the path whether it
  // comes first or second.
  bad[2] = 2;
  EXPECT_TRUE(AppendDevicePath(Dp(bad), Dp(file)).empty());
  EXPECT_TRUE(AppendDevicePath(Dp(disk), Dp(bad)).empty());
  EXPECT_TRUE(DuplicateDevicePath(Dp(bad)).empty());
  // A bare end node has no node to remove, and the answer is empty rather than another bare end
  // node.
  EXPECT_TRUE(RemoveLastDevicePathNode(Dp(PathBuilder().End())).empty());
}

TEST(DevicePathCompare, EqualityAndPrefixes) {
  auto disk = SataDisk(), part = SataPartition(), other = PathBuilder().PciRoot().Pci(0x11, 0).Sata(3).End();
  auto bad = disk;
  bad[2] = 0;
  EXPECT_TRUE(DevicePathEqual(Dp(disk), Dp(SataDisk())));
  EXPECT_FALSE(DevicePathEqual(Dp(disk), Dp(part)));
  // A malformed path is not equal even to itself, so equality cannot be a plain comparison of
  // pointers or bytes.
  EXPECT_FALSE(DevicePathEqual(Dp(bad), Dp(bad)));
  EXPECT_TRUE(IsDevicePathPrefix(Dp(disk), Dp(part)));
  EXPECT_TRUE(IsDevicePathPrefix(Dp(disk), Dp(disk)));
  // A prefix is compared without its end node, so a path of only an end node is a prefix of the
  // disk.
  EXPECT_TRUE(IsDevicePathPrefix(Dp(PathBuilder().End()), Dp(disk)));
  EXPECT_FALSE(IsDevicePathPrefix(Dp(part), Dp(disk)));
  EXPECT_FALSE(IsDevicePathPrefix(Dp(other), Dp(part)));
  EXPECT_FALSE(IsDevicePathPrefix(Dp(bad), Dp(part)));
}

TEST(DevicePathSearch, FindsNodesByKind) {
  // Two PCI nodes with different device numbers, 1 and then 0, show whether a search stopped at
  // the first or went on to the last.
  auto path = PathBuilder().PciRoot().Pci(1, 1).Pci(0, 0).Sata(0).Hd(2, kPartGuid, 1, 2).End();
  auto *firstPci = FindDevicePathNode(Dp(path), HARDWARE_DEVICE_PATH, HW_PCI_DP);
  auto *lastPci = FindLastDevicePathNode(Dp(path), HARDWARE_DEVICE_PATH, HW_PCI_DP);
  ASSERT_NE(firstPci, nullptr);
  ASSERT_NE(lastPci, nullptr);
  EXPECT_EQ(reinterpret_cast<const PCI_DEVICE_PATH *>(firstPci)->Device, 1);
  EXPECT_EQ(reinterpret_cast<const PCI_DEVICE_PATH *>(lastPci)->Device, 0);
  EXPECT_EQ(FindDevicePathNodeOfType(Dp(path), MESSAGING_DEVICE_PATH)->SubType, MSG_SATA_DP);
  EXPECT_EQ(LastDevicePathNode(Dp(path))->SubType, MEDIA_HARDDRIVE_DP);
  EXPECT_EQ(FindDevicePathNode(Dp(path), MESSAGING_DEVICE_PATH, MSG_USB_DP), nullptr);
  // The end node does not count as a last node.
  EXPECT_EQ(LastDevicePathNode(Dp(PathBuilder().End())), nullptr);
}

TEST(DevicePathFile, NodeTextStaysInsideTheNode) {
  auto path = FileDevicePath(u"\\EFI\\vexo\\a.efi");
  EXPECT_EQ(FilePathNodeText(Dp(path)), u"\\EFI\\vexo\\a.efi");
  // A node whose text has no terminator ends at the node's length.
  const UINT8 open[] = {MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, 8, 0, 'a', 0, 'b', 0, 'c', 0};
  // Length 8 is four header bytes and two UTF-16 units, so the text is "ab"; the 'c' lies behind
  // the node and must not be read into it.
  EXPECT_EQ(FilePathNodeText(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(open)), u"ab");
  EXPECT_TRUE(FileDevicePath(nullptr).empty());
  // 40000 units take 80000 bytes, more than the 16-bit node length can express, so no node is
  // made.
  std::u16string huge(40000, u'x');
  EXPECT_TRUE(FileDevicePath(huge.c_str()).empty());
}

// The full path matches when its last node is a hard drive node with the same number, signature
// type and signature, whatever device lies in front of it.
TEST(DevicePathShortForm, HardDriveMatchesThePartitionItNames) {
  const EFI_GUID otherGuid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  auto shortForm = PathBuilder().Hd(1, kPartGuid, 0x800, 0x1000).File(u"\\EFI\\BOOT\\BOOTX64.EFI").End();
  EXPECT_EQ(ClassifyShortForm(Dp(shortForm)), ShortFormKind::HardDrive);
  struct Case {
    const char *name;
    std::vector<UINT8> full;
    bool match;
  };
  const Case cases[] = {
      {"same partition", SataPartition(), true},
      // Start and size are not compared: only number, signature type and signature.
      {"moved partition", PathBuilder().PciRoot().Usb(3).Hd(1, kPartGuid, 0x999, 0x1).End(), true},
      {"other number", SataPartition(2), false},
      {"other signature", SataPartition(1, otherGuid), false},
      {"whole disk", SataDisk(), false},
      {"hd not last", PathBuilder().PciRoot().Hd(1, kPartGuid, 0x800, 0x1000).Sata(1).End(), false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MatchHardDriveShortForm(Dp(shortForm), Dp(c.full)), c.match) << c.name;
  }
  auto mbr = SataPartition();
  // 12 + 6 + 10 = 28 skips the ACPI, PCI and SATA nodes. The signature bytes stay the same, so the
  // type alone must prevent the match.
  reinterpret_cast<HARDDRIVE_DEVICE_PATH *>(mbr.data() + 12 + 6 + 10)->SignatureType = SIGNATURE_TYPE_MBR;
  EXPECT_FALSE(MatchHardDriveShortForm(Dp(shortForm), Dp(mbr)));

  // The partition's full path replaces the short form's hard drive node, which therefore appears
  // once, and the file node follows it.
  auto expanded = ExpandHardDriveShortForm(Dp(shortForm), Dp(SataPartition()));
  EXPECT_EQ(expanded, PathBuilder()
                          .PciRoot()
                          .Pci(0x11, 0)
                          .Sata(2)
                          .Hd(1, kPartGuid, 0x800, 0x1000)
                          .File(u"\\EFI\\BOOT\\BOOTX64.EFI")
                          .End());
  EXPECT_TRUE(ExpandHardDriveShortForm(Dp(shortForm), Dp(SataDisk())).empty());
}

TEST(DevicePathShortForm, UsbClassAndWwid) {
  // 0xFFFF for vendor or product and 0xFF for class, subclass or protocol match any value.
  auto cls = [](UINT16 v, UINT16 p, UINT8 c, UINT8 s, UINT8 pr) {
    return PathBuilder().Node(MESSAGING_DEVICE_PATH, MSG_USB_CLASS_DP, USB_CLASS_DEVICE_PATH{{}, v, p, c, s, pr}).End();
  };
  auto wwid = [](UINT16 v, UINT16 p, const std::u16string &serial) {
    PathBuilder b;
    USB_WWID_DEVICE_PATH n{{MESSAGING_DEVICE_PATH, MSG_USB_WWID_DP, {}}, 0, v, p};
    // The serial follows the fixed part without a terminator, so the length carries its extent:
    // "SN01" gives 10 + 8 = 18 bytes. Node() would set only the fixed size, hence Raw().
    SetDevicePathNodeLength(&n.Header, sizeof(n) + serial.size() * 2);
    b.Raw(&n, sizeof(n)).Raw(serial.data(), serial.size() * 2);
    return b.End();
  };
  UsbDeviceIdentity stick{0x1234, 0x5678, 8, 6, 0x50, u"SN01"};
  // The same device without a serial: an empty serial in the path matches this one but not the
  // stick, so it is no wildcard.
  UsbDeviceIdentity bare{0x1234, 0x5678, 8, 6, 0x50, u""};
  struct Case {
    const char *name;
    std::vector<UINT8> path;
    const UsbDeviceIdentity &device;
    bool match;
  };
  const Case cases[] = {
      {"all wildcards", cls(0xFFFF, 0xFFFF, 0xFF, 0xFF, 0xFF), stick, true},
      {"exact class", cls(0x1234, 0x5678, 8, 6, 0x50), stick, true},
      {"mass storage any vendor", cls(0xFFFF, 0xFFFF, 8, 0xFF, 0xFF), stick, true},
      {"other vendor", cls(0x1111, 0xFFFF, 0xFF, 0xFF, 0xFF), stick, false},
      {"other protocol", cls(0xFFFF, 0xFFFF, 8, 6, 0x62), stick, false},
      {"wwid serial", wwid(0x1234, 0x5678, u"SN01"), stick, true},
      {"wwid other serial", wwid(0x1234, 0x5678, u"SN02"), stick, false},
      {"wwid empty serial vs serial", wwid(0x1234, 0x5678, u""), stick, false},
      {"wwid empty serial vs none", wwid(0x1234, 0x5678, u""), bare, true},
      {"wwid other product", wwid(0x1234, 0x0001, u"SN01"), stick, false},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(MatchUsbShortForm(Dp(c.path), c.device), c.match) << c.name;
  }
  EXPECT_EQ(ClassifyShortForm(Dp(cases[0].path)), ShortFormKind::UsbClass);
  // These indexes depend on the order of the table: row 0 is a class path and row 5 the first WWID
  // path.
  EXPECT_EQ(ClassifyShortForm(Dp(cases[5].path)), ShortFormKind::UsbWwid);
  EXPECT_FALSE(MatchUsbShortForm(Dp(SataDisk()), stick));
}

TEST(DevicePathShortForm, FilePathOnly) {
  // The name is split over two nodes without a separator between them and in other letter case; it
  // must still match the single node of the full path.
  auto shortForm = PathBuilder().File(u"\\EFI\\Boot").File(u"bootx64.efi").End();
  EXPECT_EQ(ClassifyShortForm(Dp(shortForm)), ShortFormKind::FilePath);
  auto full = PathBuilder().PciRoot().Usb(1).File(u"\\EFI\\BOOT\\BOOTX64.EFI").End();
  EXPECT_TRUE(MatchFilePathShortForm(Dp(shortForm), Dp(full)));
  EXPECT_FALSE(MatchFilePathShortForm(Dp(shortForm), Dp(PathBuilder().PciRoot().Usb(1).File(u"\\EFI\\BOOT\\X.EFI").End())));
  EXPECT_FALSE(MatchFilePathShortForm(Dp(shortForm), Dp(SataDisk())));
  EXPECT_EQ(ClassifyShortForm(Dp(SataDisk())), ShortFormKind::None);
}

// Boot services with only the pool routines, enough for the pool variants.
int gAllocations = 0;
// While set, every allocation fails; the allocator does not clear it, so the test has to.
bool gFailNext = false;
EFI_STATUS EFIAPI TestAllocatePool(EFI_MEMORY_TYPE, UINTN size, VOID **buffer) {
  if (gFailNext) return EFI_OUT_OF_RESOURCES;
  *buffer = std::calloc(1, size);
  ++gAllocations;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI TestFreePool(VOID *buffer) {
  std::free(buffer);
  --gAllocations;
  return EFI_SUCCESS;
}

TEST(DevicePathPool, CopiesIntoCallerOwnedBlocks) {
  // All other services stay null, so the pool variants may call only these two.
  EFI_BOOT_SERVICES bs{};
  bs.AllocatePool = TestAllocatePool;
  bs.FreePool = TestFreePool;
  auto disk = SataDisk();
  EFI_DEVICE_PATH_PROTOCOL *out = nullptr;
  ASSERT_EQ(MakeFileDevicePathPool(&bs, Dp(disk), u"\\a.efi", &out), EFI_SUCCESS);
  EXPECT_TRUE(DevicePathEqual(out, Dp(MakeFileDevicePath(Dp(disk), u"\\a.efi"))));
  bs.FreePool(out);
  CHAR16 *text = nullptr;
  ASSERT_EQ(FormatDevicePathPool(&bs, Dp(disk), &text), EFI_SUCCESS);
  EXPECT_EQ(std::u16string(text), u"PciRoot(0x0)/Pci(0x11,0x0)/Sata(0x2,0x0,0x0)");
  bs.FreePool(text);

  auto bad = disk;
  bad[2] = 1;
  EXPECT_EQ(DuplicateDevicePathPool(&bs, Dp(bad), &out), EFI_INVALID_PARAMETER);
  // out still held the address of the block freed above, so this shows that a failed call
  // overwrites it with null.
  EXPECT_EQ(out, nullptr);
  gFailNext = true;
  EXPECT_EQ(AppendDevicePathPool(&bs, Dp(disk), Dp(disk), &out), EFI_OUT_OF_RESOURCES);
  gFailNext = false;
  // Zero means that both results were freed, and that neither the calls' own work nor the failed
  // calls left a block behind.
  EXPECT_EQ(gAllocations, 0);
}

}  // namespace
