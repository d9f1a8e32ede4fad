// Parsing of EFI_LOAD_OPTION records: every field bounded by the variable's size.
#include <gtest/gtest.h>

#include "boot/options/LoadOptionParser.h"
#include "fwbuild/image/DevicePathBuilder.h"
#include "fwbuild/image/LoadOptionWriter.h"

namespace vexo {
namespace {

using fwbuild::Bytes;

Bytes SamplePath() { return fwbuild::DevicePathBuilder().PciRoot().Pci(0x14, 0).Usb(2).FilePath(u"\\a.efi").Build(); }

// The two sizes are compared only for cases that succeed; for refusals they are just filler.
struct ParseCase {
  const char *name;
  Bytes data;
  EFI_STATUS status;
  UINTN pathBytes;
  UINTN optionalBytes;
};

// The length of the path list is a little-endian field at bytes 4 and 5, behind the four bytes of
// attributes. The option is taken by value, so the caller's copy stays valid for the next case.
Bytes WithLength(Bytes option, UINT16 length) {
  option[4] = (UINT8)length;
  option[5] = (UINT8)(length >> 8);
  return option;
}

std::vector<ParseCase> Cases() {
  const Bytes path = SamplePath();
  const Bytes valid = *fwbuild::BuildLoadOption(LOAD_OPTION_ACTIVE, u"Disk", path, Bytes{1, 2, 3});
  // The path list starts behind the fixed six bytes and the description with its terminator:
  // sizeof(u"Disk") is 10, so here at offset 16.
  const UINTN head = 6 + sizeof(u"Disk");
  Bytes noTerminator = {1, 0, 0, 0, 0, 0, 'D', 0, 'i', 0};
  Bytes badNode = valid;
  // A node's length includes its four-byte header, so 2 is impossible and a walk over the nodes
  // must stop there.
  badNode[head + 2] = 2;  // first node claims 2 bytes
  // Optional data starts where the stated path length ends. Three bytes follow the path, so a
  // length 4 too large ends one byte past the variable and is refused. A length 4 too small fits,
  // but it cuts off the end node: the option is accepted with an empty path, and those 4 bytes
  // plus the 3 real ones count as 7 optional bytes.
  return {
      {"valid", valid, EFI_SUCCESS, path.size(), 3},
      {"no optional data", *fwbuild::BuildLoadOption(1, u"X", path), EFI_SUCCESS, path.size(), 0},
      {"empty", {}, EFI_INVALID_PARAMETER, 0, 0},
      {"head cut short", Bytes(valid.begin(), valid.begin() + 5), EFI_INVALID_PARAMETER, 0, 0},
      {"description without terminator", noTerminator, EFI_INVALID_PARAMETER, 0, 0},
      {"path list past the end", WithLength(valid, (UINT16)(path.size() + 4)), EFI_INVALID_PARAMETER, 0, 0},
      {"path list of 0xFFFF", WithLength(valid, 0xFFFF), EFI_INVALID_PARAMETER, 0, 0},
      {"path list cut before its end node", WithLength(valid, (UINT16)(path.size() - 4)), EFI_SUCCESS, 0, 7},
      {"malformed node", badNode, EFI_SUCCESS, 0, 3},
  };
}

TEST(LoadOptionParser, FieldsAreBoundedByTheVariable) {
  for (const ParseCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    BootOptionRecord record;
    ASSERT_EQ(ParseLoadOption(c.data.data(), c.data.size(), &record), c.status);
    if (c.status != EFI_SUCCESS) continue;
    EXPECT_EQ(record.DevicePath.size(), c.pathBytes);
    EXPECT_EQ(record.OptionalData.size(), c.optionalBytes);
  }
}

TEST(LoadOptionParser, ValidOptionKeepsEveryField) {
  const Bytes path = SamplePath();
  const Bytes data = *fwbuild::BuildLoadOption(LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN, u"USB Stick", path, Bytes{9});
  BootOptionRecord record;
  ASSERT_EQ(ParseLoadOption(data.data(), data.size(), &record), EFI_SUCCESS);
  EXPECT_EQ(record.Attributes, LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  EXPECT_TRUE(record.IsActive());
  EXPECT_TRUE(record.IsHidden());
  EXPECT_EQ(record.Description, u"USB Stick");
  EXPECT_EQ(record.DevicePath, path);
  EXPECT_EQ(record.OptionalData, Bytes{9});
  EXPECT_FALSE(record.IsLegacy());
}

// Only the low seven bits of the first node's type may count: 0x85 is 0x05 with the top bit set,
// and both have to be recognised as BBS.
TEST(LoadOptionParser, BbsPathIsLegacyWhateverTheTopBitOfItsType) {
  for (UINT8 type : {UINT8(0x05), UINT8(0x85)}) {
    Bytes path = fwbuild::DevicePathBuilder().Bbs(BBS_TYPE_HARDDRIVE, 0, "HDD").Build();
    path[0] = type;
    const Bytes data = *fwbuild::BuildLoadOption(LOAD_OPTION_ACTIVE, u"Legacy", path);
    BootOptionRecord record;
    ASSERT_EQ(ParseLoadOption(data.data(), data.size(), &record), EFI_SUCCESS);
    EXPECT_TRUE(record.IsLegacy()) << (int)type;
  }
}

// The second argument is the length of the prefix, 4 for "Boot" and 6 for "Driver". Parsing takes
// hex digits of either case but needs four of them, while names are written in upper case and
// padded with zeros.
TEST(LoadOptionParser, OptionNumbersAreFourHexDigits) {
  UINT16 number = 0;
  EXPECT_TRUE(ParseOptionNumber(u"Boot1a2F", 4, &number));
  EXPECT_EQ(number, 0x1A2F);
  EXPECT_TRUE(ParseOptionNumber(u"DriverFFFF", 6, &number));
  EXPECT_EQ(number, 0xFFFF);
  EXPECT_FALSE(ParseOptionNumber(u"Boot12G4", 4, &number));
  EXPECT_FALSE(ParseOptionNumber(u"Boot12", 4, &number));
  EXPECT_EQ(OptionVariableName(u"Boot", 0x00AB), u"Boot00AB");
}

}  // namespace
}  // namespace vexo
