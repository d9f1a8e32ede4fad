// Enumeration of the boot and driver lists, the rebuilt orders and the boot-menu numbering.
#include "BootOptionsWorld.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "boot/options/PlatformLanguages.h"
#include "fwbuild/image/LoadOptionWriter.h"

namespace vexo::test {
namespace {

// Writes load options into the variable store, enumerates them and checks three results: the
// in-memory lists, the rebuilt order and count variables, and the lookups that number the boot
// menu. Enumeration has to follow the option writes, since the lists are what the later lookups
// search. The menu tests also use a working copy of the boot order held in a cache, where a marker
// number separates the enabled options from those behind it. The last test covers the splitting of
// language codes on its own.
constexpr EFI_GUID kBootManagerGuid = {0xb4909cf3, 0x7b93, 0x4751, {0x9b, 0xd8, 0x5b, 0xa8, 0x22, 0x0b, 0x9b, 0xb2}};
constexpr EFI_GUID kBootNowCountGuid = {0x052e6eb0, 0xf240, 0x42c5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xc6, 0xb4}};
constexpr EFI_GUID kOtherVendor = {0x12345678, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};

class BootOptionLists : public BootOptionsWorld {
 protected:
  // The port becomes a single digit of the file name, 3 giving "\x3", so it must stay within 0 to
  // 9 for paths to differ readably.
  std::vector<UINT8> SomePath(UINT8 port = 1) {
    return fwbuild::DevicePathBuilder().PciRoot().Pci(0x1F, 2).FilePath(u"\\x" + std::u16string(1, u'0' + port)).Build();
  }
  UINT16 ReadU16(const CHAR16 *name, const EFI_GUID &guid) {
    // Stays in place when the variable cannot be read, so a missing variable does not pass for a
    // stored 0.
    UINT16 value = 0xDEAD;
    UINTN size = sizeof(value);
    rt()->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), nullptr, &size, &value);
    return value;
  }
  // The order in the store and in the cache's working copy.
  void SetWorkingBootOrder(std::initializer_list<UINT16> order) {
    // Both places are written so that a reader of the store and a reader of the working copy see
    // the same order.
    ASSERT_EQ(host::WriteBootOrder(rt(), order), EFI_SUCCESS);
    std::vector<UINT8> bytes;
    // Each number goes in low byte first: 0xFFFD becomes FD FF.
    for (UINT16 n : order) bytes.insert(bytes.end(), {(UINT8)n, (UINT8)(n >> 8)});
    ASSERT_EQ(WriteWorkingCopy(kCacheBootOrder, bytes), EFI_SUCCESS);
  }
  void SetRaw(const CHAR16 *name, const EFI_GUID &guid, const std::vector<UINT8> &data) {
    ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), 7, data.size(),
                                const_cast<UINT8 *>(data.data())),
              EFI_SUCCESS);
  }
};

TEST_F(BootOptionLists, NoOptionsLeaveEmptyListsAndEmptyOrders) {
  // A stale order naming options that do not exist; enumeration must delete the variable, not
  // store an empty list.
  ASSERT_EQ(host::WriteBootOrder(rt(), {1, 2}), EFI_SUCCESS);
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  EXPECT_TRUE(gBootOptions.Boot.empty());
  EXPECT_TRUE(gBootOptions.Driver.empty());
  EXPECT_FALSE(VariableExists(u"BootOrder"));
  EXPECT_FALSE(VariableExists(u"DriverOrder"));
  EXPECT_EQ(ReadU16(u"BootManager", kBootManagerGuid), 0);
  EXPECT_EQ(ReadU16(u"BootNowCount", kBootNowCountGuid), 0);
  EXPECT_EQ(FindBootOption(1), nullptr);
  EXPECT_EQ(CountBootMenuEntries(), 0);
  EXPECT_EQ(GetBootMenuEntryName(0, 1, FALSE), nullptr);
  EXPECT_FALSE(IsBootMenuEntryDisabled(0, 1, FALSE, FALSE));
}

TEST_F(BootOptionLists, BootOrderKeepsStoredActiveEntriesThenAddsTheRest) {
  struct Case {
    const char *name;
    std::vector<UINT16> stored;
    bool oneHidden;
    std::vector<UINT16> expected;
  };
  // In the first case inactive option 3 loses its place at the front, 1 stays, and 2, 3 and 4
  // follow. In the second, option 1 is hidden too and ends up last, even behind hidden option 4.
  // In the third, the repeated 1 is kept once and 9, which has no option, is dropped.
  const Case cases[] = {
      {"stored order with an inactive entry", {3, 1}, false, {1, 2, 3, 4}},
      {"the first option hidden as well", {3, 1}, true, {2, 3, 4, 1}},
      {"duplicates and missing options", {1, 9, 1, 2, 9}, false, {1, 2, 3, 4}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The same four numbers are written again in each case, so the cases differ in option 1's
    // hidden flag and the stored order.
    AddBootOption(1, u"One", SomePath(1), LOAD_OPTION_ACTIVE | (c.oneHidden ? LOAD_OPTION_HIDDEN : 0));
    AddBootOption(2, u"Two", SomePath(2));
    AddBootOption(3, u"Three", SomePath(3), 0);
    AddBootOption(4, u"Four", SomePath(4), LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
    ASSERT_EQ(host::WriteBootOrder(rt(), c.stored), EFI_SUCCESS);
    ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
    EXPECT_EQ(ReadOrder(u"BootOrder"), c.expected);
    // Inactive and hidden options are counted too, so both variables hold 4 in every case.
    EXPECT_EQ(ReadU16(u"BootManager", kBootManagerGuid), 4);
    EXPECT_EQ(ReadU16(u"BootNowCount", kBootNowCountGuid), 4);
  }
}

TEST_F(BootOptionLists, DriverOrderIsRebuiltTheSameWay) {
  auto driver = [&](UINT16 number, UINT32 attributes) {
    auto option = *fwbuild::BuildLoadOption(attributes, u"Drv", SomePath());
    std::u16string name = u"Driver000" + std::u16string(1, u'0' + number);
    SetRaw(name.c_str(), EFI_GLOBAL_VARIABLE, option);
  };
  driver(1, 0);
  driver(2, LOAD_OPTION_ACTIVE);
  driver(3, LOAD_OPTION_ACTIVE);
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  EXPECT_EQ(gBootOptions.Driver.size(), 3u);
  // No order was stored, so the active drivers 2 and 3 come first and inactive driver 1 goes
  // behind them.
  EXPECT_EQ(ReadOrder(u"DriverOrder"), (std::vector<UINT16>{2, 3, 1}));
  EXPECT_NE(FindDriverOption(3), nullptr);
}

TEST_F(BootOptionLists, MarkersSkipNumbersInUse) {
  AddBootOption(0xFFFF, u"Last", SomePath());
  AddBootOption(0xFFFE, u"Before last", SomePath());
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  // The marker is the highest number no option of its list uses: 0xFFFF and 0xFFFE are taken,
  // which leaves 0xFFFD. The driver list is empty, so its marker stays at 0xFFFF.
  EXPECT_EQ(gBootOptions.BootMarker, 0xFFFD);
  EXPECT_EQ(gBootOptions.DriverMarker, 0xFFFF);
}

TEST_F(BootOptionLists, NamesAreMatchedInAnyCaseButReadUnderTheGlobalGuid) {
  const auto option = *fwbuild::BuildLoadOption(LOAD_OPTION_ACTIVE, u"Elsewhere", SomePath());
  SetRaw(u"bOOt0007", kOtherVendor, option);   // no such name under the global GUID: skipped
  SetRaw(u"boot000a", EFI_GLOBAL_VARIABLE, option);  // lower-case digits and prefix
  SetRaw(u"Boot0008", EFI_GLOBAL_VARIABLE, {1, 0, 0});  // too short to be a load option
  SetRaw(u"Boot00081", EFI_GLOBAL_VARIABLE, option);    // wrong length of name
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  // One of the four variables survives, and its lower-case digits are read as hexadecimal: 000a is
  // option 10.
  ASSERT_EQ(gBootOptions.Boot.size(), 1u);
  EXPECT_EQ(gBootOptions.Boot[0].OptionNumber, 0x000A);
}

TEST_F(BootOptionLists, DisksGetASizeSuffix) {
  const std::string folder = Folder({});
  host::FolderVolumeOptions options;
  options.kind = host::DevicePathKind::Usb;
  options.port = 3;
  // 512 shifted left by 20 is 512 MiB in bytes, which shows up as "512MB" in the name.
  options.diskBytes = 512ull << 20;
  host::MountedVolume usb;
  ASSERT_EQ(host::MountHostFolder(platform(), folder, options, &usb), EFI_SUCCESS);
  AddBootOption(1, u"USB Stick  ", FileOn(usb.partition, u"\\EFI\\BOOT\\BOOTX64.EFI"));
  AddBootOption(2, u"Firmware", fwbuild::DevicePathBuilder().FvFile({1, 2, 3, {4}}).Build());
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  // The two trailing spaces shrink to one before the size, and the suffix ends in a space of its
  // own. The firmware-volume path below names no disk, so its text is unchanged.
  EXPECT_EQ(FindBootOption(1)->Description, u"USB Stick (512MB) ");
  EXPECT_EQ(FindBootOption(2)->Description, u"Firmware");
}

TEST_F(BootOptionLists, LegacyOptionsCountOneEntryPerDevice) {
  AddBootOption(1, u"Hard disks", fwbuild::DevicePathBuilder().Bbs(BBS_TYPE_HARDDRIVE, 0, "HDD").Build());
  AddBootOption(2, u"Windows", SomePath(), LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  BootOptionRecord *legacy = FindBootOption(1);
  ASSERT_NE(legacy, nullptr);
  // Filled in by hand after enumeration, on the record inside the list, so the lookups below see
  // three devices behind one option.
  legacy->LegacyDeviceCount = 3;
  legacy->LegacyDevices = {{0, u"SATA 1"}, {1, u"SATA 2"}, {2, u"SATA 3"}};

  // Three devices of the legacy option plus one entry for Windows.
  EXPECT_EQ(CountBootMenuEntries(), 4);
  UINT16 position = 0;
  EXPECT_EQ(FindBootMenuEntry(2, &position), legacy);
  // The position counts within the option's own devices: entries 0 to 2 belong to the legacy
  // option, so entry 2 is its third device. Entry 3 is then Windows, and 4 is past the end.
  EXPECT_EQ(position, 2);
  EXPECT_EQ(FindBootMenuEntry(3, &position), FindBootOption(2));
  EXPECT_EQ(FindBootMenuEntry(4, &position), nullptr);
  EXPECT_EQ(std::u16string(GetBootMenuEntryName(1, 1, FALSE)), u"SATA 2");
  EXPECT_EQ(GetBootMenuEntryName(3, 1, FALSE), nullptr);  // hidden: counted but unnamed
  // Asked for by option and not by menu entry, a legacy option takes the name of its first device.
  EXPECT_EQ(std::u16string(GetBootOptionName(legacy)), u"SATA 1");
}

TEST_F(BootOptionLists, DisabledEntriesByAttributeAndByOrder) {
  AddBootOption(1, u"One", SomePath(1));
  AddBootOption(2, u"Two", SomePath(2), 0);
  AddBootOption(3, u"Three", SomePath(3));
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  // The working order with the disabled option behind the marker.
  SetWorkingBootOrder({3, 1, gBootOptions.BootMarker});
  // Menu entries count from 0 while the options are numbered from 1, so entry 1 is option 2, the
  // one without the active attribute.
  const UINT16 listNumbers[] = {1, 2, 3};
  for (UINT16 n = 0; n < 3; ++n) {
    EXPECT_EQ(IsBootMenuEntryDisabled(n, 1, FALSE, FALSE), listNumbers[n] == 2) << n;
  }
  SetWorkingBootOrder({3, 1});
  // With the last argument TRUE, an entry counts as disabled when the working order lacks its
  // option, so the order decides here.
  EXPECT_TRUE(IsBootMenuEntryDisabled(1, 1, FALSE, TRUE));   // option 2 is not in the order
  EXPECT_FALSE(IsBootMenuEntryDisabled(2, 1, FALSE, TRUE));  // option 3 is
  // In boot order: 3, 1, then the options the copy lacks behind the marker.
  SetWorkingBootOrder({3, 1, gBootOptions.BootMarker});
  EXPECT_EQ(std::u16string(GetBootMenuEntryName(0, 1, TRUE)), u"Three");
  // Entry 0 is option 3 and entry 1 is option 1; option 2 comes after the marker, which takes up
  // no entry of its own.
  EXPECT_EQ(std::u16string(GetBootMenuEntryName(2, 1, TRUE)), u"Two");
  SetWorkingBootOrder({});
  // An empty working order leaves no entry to find in boot order: no name is returned, and the
  // entry is reported as disabled.
  EXPECT_EQ(GetBootMenuEntryName(0, 1, TRUE), nullptr);
  EXPECT_TRUE(IsBootMenuEntryDisabled(0, 1, TRUE, FALSE));
}

TEST_F(BootOptionLists, HiddenOptionsMoveBehindTheOthers) {
  AddBootOption(1, u"A", SomePath(1), LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  AddBootOption(2, u"B", SomePath(2), LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN);
  AddBootOption(3, u"C", SomePath(3));
  AddBootOption(4, u"D", SomePath(4));
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  UINT16 order[] = {1, 2, 3, 4};
  // Works on the caller's array in place, but looks up the hidden flag in the enumerated list, so
  // enumeration must come first. Both groups keep their inner order: 3, 4, then 1, 2.
  MoveHiddenOptionsLast(OptionListKind::Boot, order, 4);
  EXPECT_EQ(std::vector<UINT16>(order, order + 4), (std::vector<UINT16>{3, 4, 1, 2}));
}

TEST(PlatformLanguageCodes, SeparatorsCountAfterAnotherCharacter) {
  // A separator ends a code when another character stands before it. The final one therefore
  // leaves an empty last code, while the second of two in a row adds nothing.
  EXPECT_EQ(SplitLanguageCodes("en-US;fr-FR;"), (std::vector<std::string>{"en-US", "fr-FR", ""}));
  EXPECT_EQ(SplitLanguageCodes("en-US;;de-DE"), (std::vector<std::string>{"en-US", "de-DE"}));
  EXPECT_EQ(SplitLanguageCodes("ja-JP"), (std::vector<std::string>{"ja-JP"}));
}

}  // namespace
}  // namespace vexo::test
