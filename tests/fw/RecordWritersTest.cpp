// Byte layouts of the record writers: NVAR default stores, capsules, load options, device paths.
#include "fwbuild/fv/CapsuleWriter.h"
#include "fwbuild/fv/NvarStoreWriter.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "fwbuild/image/LoadOptionWriter.h"

#include <gtest/gtest.h>

namespace vexo::fwtest {
namespace {

using fwbuild::Bytes;

constexpr EFI_GUID kSetupGuid = {0xEC87D643, 0xEBA4, 0x4BB5, {0xA1, 0xE5, 0x3F, 0x3E, 0x36, 0xB2, 0x0D, 0xA9}};
// The second GUID goes inline in its record, so it must not show up in the table at the end of the
// store.
constexpr EFI_GUID kOtherGuid = {0xC811FA38, 0x42C8, 0x4579, {0xA9, 0xBB, 0x60, 0xE9, 0x4E, 0xDD, 0xFB, 0x34}};

UINT16 U16(const Bytes &b, UINTN at) { return (UINT16)(b[at] | b[at + 1] << 8); }
// Reads the 3-byte link at offset 6 of a record, which lies between the 2-byte size and the flags.
UINT32 U24(const Bytes &b, UINTN at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16; }

TEST(NvarStoreWriter, RecordsAndGuidTableFollowTheStoreLayout) {
  fwbuild::NvarStoreBuilder builder;
  builder.Add({u"Setup", kSetupGuid, {1, 2, 3}});
  // The fourth member asks for the GUID to be written inside the record instead of as an index
  // into the table.
  builder.Add({u"OzrVynSetup", kOtherGuid, {9}, true});
  builder.Add({u"Lang\u00e9", kSetupGuid, {7, 7}});
  Bytes store = *builder.Build();

  // Record 0: ASCII name, GUID index 0.
  EXPECT_EQ(std::memcmp(store.data(), "NVAR", 4), 0);
  UINT16 size0 = U16(store, 4);
  // Counts the 10-byte header, the GUID index, "Setup" with its terminator and three data bytes:
  // 20. The data therefore starts at 10 + 1 + 6 = 17.
  EXPECT_EQ(size0, 10 + 1 + 6 + 3);
  EXPECT_EQ(U24(store, 6), fwbuild::kNvarNoNext);
  EXPECT_EQ(store[9], fwbuild::kNvarFlagValid | fwbuild::kNvarFlagAsciiName);
  EXPECT_EQ(store[10], 0);
  EXPECT_EQ(std::string((const char *)&store[11]), "Setup");
  EXPECT_EQ(store[17], 1);

  // Record 1: GUID inline, name at 26.
  UINTN r1 = size0;
  EXPECT_EQ(store[r1 + 9], fwbuild::kNvarFlagValid | fwbuild::kNvarFlagAsciiName | fwbuild::kNvarFlagGuidInline);
  EXPECT_EQ(std::memcmp(&store[r1 + 10], &kOtherGuid, 16), 0);
  // The inline GUID takes 16 bytes where the index takes one, so the name moves to 10 + 16 = 26.
  EXPECT_EQ(std::string((const char *)&store[r1 + 26]), "OzrVynSetup");

  // Record 2: UTF-16 name, same GUID as record 0 so the same index.
  UINTN r2 = r1 + U16(store, r1 + 4);
  EXPECT_EQ(store[r2 + 9], fwbuild::kNvarFlagValid);
  EXPECT_EQ(store[r2 + 10], 0);
  // The name starts at 11 and the accented letter is its fifth character, 4 * 2 bytes further on.
  // It has no ASCII form, so the whole name is UTF-16 and the ASCII flag is clear.
  EXPECT_EQ(U16(store, r2 + 11 + 8), 0x00e9);

  // GUID index 0 is the last 16 bytes; only one GUID went into the table.
  EXPECT_EQ(std::memcmp(store.data() + store.size() - 16, &kSetupGuid, 16), 0);
  UINTN r3 = r2 + U16(store, r2 + 4);
  // Behind the last record come 16 free bytes and one 16-byte table entry. The table sits at the
  // end of the store, apart from the records.
  EXPECT_EQ(store.size(), r3 + 16 + 16);
  EXPECT_EQ(store[r3], 0xFF);
}

TEST(NvarStoreWriter, UpdatesChainAndChecksumsSumToZero) {
  fwbuild::NvarVariable v{u"Setup", kSetupGuid, {1, 2}};
  v.checksum = true;
  // The first value and two updates make three linked records for one variable.
  v.updates = {{3, 4}, {5, 6}};
  Bytes store = *fwbuild::NvarStoreBuilder().Add(v).Build();

  UINTN offset = 0;
  for (int record = 0; record < 3; ++record) {
    UINT16 size = U16(store, offset + 4);
    UINT8 flags = store[offset + 9];
    EXPECT_TRUE(flags & fwbuild::kNvarFlagExtHeader);
    // The first record alone carries the name and GUID. The later ones hold data and are reached
    // through the links.
    EXPECT_EQ(record > 0, (flags & fwbuild::kNvarFlagDataOnly) != 0);
    EXPECT_EQ(U16(store, offset + size - 2), 4);  // the extended header's own size
    // The sum takes in the size, the flags and everything from offset 10, checksum byte included.
    // The signature and the link at 6 to 8 stay out, so changing a link does not upset the
    // checksum.
    UINT8 sum = (UINT8)(store[offset + 4] + store[offset + 5] + flags);
    for (UINTN i = offset + 10; i < offset + size; ++i) sum = (UINT8)(sum + store[i]);
    EXPECT_EQ(sum, 0) << record;
    UINT32 next = U24(store, offset + 6);
    if (record < 2) {
      // A link counts from the start of its own record. These records lie back to back, so it
      // equals the record's size.
      EXPECT_EQ(next, size);
      offset += next;
    } else {
      EXPECT_EQ(next, fwbuild::kNvarNoNext);
      // The chain ends with the newest value, {5, 6}.
      EXPECT_EQ(store[offset + 10], 5);  // data-only records carry their data at 10
    }
  }
}

TEST(CapsuleWriter, ImageCapsuleCarriesSizeAndOffset) {
  Bytes image(100, 0xAB);
  Bytes file = *fwbuild::BuildImageCapsule(image, 0x1000);
  ASSERT_EQ(file.size(), 0x1000u + 100);
  const auto *header = reinterpret_cast<const EFI_IMAGE_CAPSULE_HEADER *>(file.data());
  EXPECT_EQ(header->Header.CapsuleGuid, fwbuild::kImageCapsuleGuid);
  EXPECT_EQ(header->Header.CapsuleImageSize, file.size());
  EXPECT_EQ(header->ImageOffset, 0x1000);
  EXPECT_EQ(file[0x1000], 0xAB);
  // A payload at 20 would overlap the header, whose common part alone takes 28 bytes.
  EXPECT_FALSE(fwbuild::BuildImageCapsule(image, 20));
  // 0x10000 is one more than 16 bits can hold.
  EXPECT_FALSE(fwbuild::BuildImageCapsule(image, 0x10000));

  Bytes outer = fwbuild::BuildCapsule(kOtherGuid, CAPSULE_FLAGS_PERSIST_ACROSS_RESET, file);
  const auto *capsule = reinterpret_cast<const EFI_CAPSULE_HEADER *>(outer.data());
  // A 16-byte GUID and three 4-byte fields make 28, and the payload follows directly.
  EXPECT_EQ(capsule->HeaderSize, 28u);
  EXPECT_EQ(capsule->CapsuleImageSize, outer.size());
  EXPECT_EQ(std::memcmp(outer.data() + 28, file.data(), file.size()), 0);
}

TEST(DevicePathBuilder, NodesHaveTheirUefiLengthsAndEndNode) {
  constexpr EFI_GUID part = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
  Bytes path = fwbuild::DevicePathBuilder()
                   .PciRoot()
                   .Pci(0x1F, 2)
                   .Sata(1)
                   .HardDriveGpt(1, 2048, 4096, part)
                   .FilePath(u"\\EFI\\BOOT\\BOOTX64.EFI")
                   .Build();
  struct Expect {
    UINT8 type, subType;
    // The whole node with its 4-byte header. The file path has 21 characters and a terminator,
    // hence 4 + 22 * 2 = 48.
    UINT16 length;
  } nodes[] = {{ACPI_DEVICE_PATH, ACPI_DP, 12},
               {HARDWARE_DEVICE_PATH, HW_PCI_DP, 6},
               {MESSAGING_DEVICE_PATH, MSG_SATA_DP, 10},
               {MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP, 42},
               {MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, 4 + 22 * 2},
               {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4}};
  UINTN offset = 0;
  for (const Expect &e : nodes) {
    // Ends the test before a node header is read past the buffer, which could happen once a length
    // is wrong.
    ASSERT_LE(offset + 4, path.size());
    EXPECT_EQ(path[offset], e.type);
    EXPECT_EQ(path[offset + 1], e.subType);
    EXPECT_EQ(U16(path, offset + 2), e.length);
    offset += e.length;
  }
  EXPECT_EQ(offset, path.size());
  // The PCI node starts at 12, after the ACPI node, and its two fields follow the 4-byte header.
  // Function 2 is the low byte at 16 and device 0x1F the high byte at 17.
  EXPECT_EQ(U16(path, 16), 0x1F02);  // PCI: function then device
  // The hard drive node starts at 12 + 6 + 10 = 28. Its partition format byte is at 40, after the
  // header, partition number, start, size and 16-byte signature.
  EXPECT_EQ(path[6 + 12 + 10 + 40], MBR_TYPE_EFI_PARTITION_TABLE_HEADER);

  Bytes others = fwbuild::DevicePathBuilder()
                     .Usb(3)
                     .Nvme(1)
                     .FvVolume(part)
                     .FvFile(part)
                     .Vendor(MEDIA_DEVICE_PATH, part, Bytes{1, 2})
                     .Bbs(BBS_TYPE_HARDDRIVE, 0, "Disk")
                     .Build();
  // In call order, with the end node last. The vendor node is 4 + 16 + 2 data bytes, and the BBS
  // node is 4 + 2 + 2 plus "Disk" with its terminator, 13.
  EXPECT_EQ(others.size(), 6u + 16 + 20 + 20 + 22 + 13 + 4);
}

TEST(LoadOptionWriter, LayoutIsAttributesLengthDescriptionPathsData) {
  Bytes path = fwbuild::DevicePathBuilder().FilePath(u"a").Build();
  Bytes option = *fwbuild::BuildLoadOption(LOAD_OPTION_ACTIVE, u"OS", path, Bytes{0xEE});
  // Attributes (4) and path length (2) make the first 6 bytes, and "OS" with its terminator the
  // next 6. The path is therefore at 12.
  ASSERT_EQ(option.size(), 6u + 6 + path.size() + 1);
  EXPECT_EQ(option[0], LOAD_OPTION_ACTIVE);
  // The stored length covers the paths alone. The optional data has no length of its own and is
  // whatever remains after them.
  EXPECT_EQ(U16(option, 4), path.size());
  EXPECT_EQ(U16(option, 6), u'O');
  EXPECT_EQ(U16(option, 10), 0);
  EXPECT_EQ(std::memcmp(option.data() + 12, path.data(), path.size()), 0);
  EXPECT_EQ(option.back(), 0xEE);
  // The path length field has 16 bits, so a path of 0x10000 bytes is refused rather than cut to 0.
  EXPECT_FALSE(fwbuild::BuildLoadOption(0, u"", Bytes(0x10000)));
}

}  // namespace
}  // namespace vexo::fwtest
