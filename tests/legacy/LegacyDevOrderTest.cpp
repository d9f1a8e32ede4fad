// "LegacyDevOrder": the bounded group reader, the rebuild from the BBS table, the setup's
// edits, the write-back with disabled devices and the BBS priorities of a legacy boot.
#include <algorithm>

#include "LegacyWorld.h"
#include "RefusedVariableWrites.h"
#include "boot/legacy/LegacyState.h"
#include "engine/cache/SettingsStore.h"
#include "engine/cache/CacheIndexTable.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo::test {
namespace {

TEST(LegacyGroupReader, ReadsOnlyGroupsInsideTheCopy) {
  struct Case {
    const char *name;
    std::vector<UINT8> bytes;
    bool whole;
    size_t groups;
  };
  std::vector<UINT8> cut = Groups({{2, {1, 2}}, {5, {4}}});
  cut.pop_back();
  std::vector<UINT8> zeroLength = Groups({{2, {1}}});
  zeroLength[4] = 0;
  std::vector<UINT8> tooLong = Groups({{2, {1}}});
  tooLong[4] = (UINT8)tooLong.size();
  const Case cases[] = {
      {"two groups", Groups({{2, {1, 2}}, {5, {4}}}), true, 2},
      {"slots cut short", cut, false, 1},
      {"length 0", zeroLength, false, 0},
      {"length not below the size", tooLong, false, 0},
      {"head cut short", {2, 0, 0}, true, 0},
  };
  for (const Case &c : cases) {
    std::vector<GroupView> groups;
    EXPECT_EQ(ReadAllGroups(c.bytes, &groups), c.whole ? TRUE : FALSE) << c.name;
    EXPECT_EQ(groups.size(), c.groups) << c.name;
  }
  GroupView group;
  ASSERT_TRUE(ReadGroupAt(Groups({{2, {1, 0xFF02}}}), 0, &group));
  EXPECT_EQ(GroupSlots(Groups({{2, {1, 0xFF02}}}), group), (std::vector<UINT16>{1, 0xFF02}));
}

class LegacyOrder : public LegacyWorld {
 protected:
  void SetUp() override {
    LegacyWorld::SetUp();
    ASSERT_EQ(board::InstallDemoLegacyDevices(platform(), &demo_), EFI_SUCCESS);
    ASSERT_EQ(board::WriteDemoLegacyBootOptions(platform(), demo_, kHdd), EFI_SUCCESS);
    ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  }
  BootOptionRecord &Hdd() { return *FindBootOption(kHdd); }
  std::vector<UINT16> StoredSlots(const BootOptionRecord &option) {
    const std::vector<UINT8> stored = Stored(u"LegacyDevOrder", kLegacyDevOrderGuid);
    GroupView group;
    EXPECT_TRUE(ReadGroupAt(stored, (UINTN)option.LegacyGroupOffset, &group));
    return GroupSlots(stored, group);
  }
  std::vector<UINT8> WorkingOrder() {
    std::vector<UINT8> copy;
    EXPECT_TRUE(ReadWorkingCopy(kCacheLegacyDevOrder, &copy));
    return copy;
  }
  std::vector<UINT16> WorkingSlots(const BootOptionRecord &option) {
    const std::vector<UINT8> copy = WorkingOrder();
    GroupView group;
    EXPECT_TRUE(ReadGroupAt(copy, (UINTN)option.LegacyGroupOffset, &group));
    return GroupSlots(copy, group);
  }
  // Applies one edit of the HDD group at Position and makes the result the working copy.
  void Edit(UINTN position, UINT16 value) {
    SelectLegacyGroup(0);
    UINTN offset = (UINTN)Hdd().LegacyGroupOffset + 6 + 2 * position, size = 0;
    std::vector<UINT8> copy;
    ASSERT_EQ(ApplyLegacyOrderEdit(value, &offset, &size, &copy), EFI_SUCCESS);
    EXPECT_EQ(offset, 0u);
    EXPECT_EQ(size, copy.size());
    ASSERT_EQ(WriteWorkingCopy(kCacheLegacyDevOrder, copy), EFI_SUCCESS);
  }
  UINT16 Priority(UINT16 index) { return demo_.board->Bios().bbs[index].BootPriority; }

  static constexpr UINT16 kHdd = 0x10, kUsb = 0x11, kNetwork = 0x12;
};

// The setup's edits of one position: every device stays in the group exactly once.
TEST_F(LegacyOrder, EditsKeepEveryDeviceOnce) {
  const UINT16 a = demo_.sataPort1Bbs, b = demo_.sataPort5Bbs, c = demo_.m2SlotBbs;
  const UINT16 M = gBootOptions.BootMarker;
  struct Step {
    UINTN position;
    UINT16 value;
    std::vector<UINT16> after;
  };
  const Step steps[] = {
      {0, b, {b, a, c}},  // swap with the slot that held the value
      {0, b, {b, a, c}},  // the same value changes nothing
      {1, M, {b, c, M}},  // disable: the rest moves forward
      {1, M, {b, M, M}},
      {2, a, {b, a, M}},  // a device not in the group fills the first marker
      {2, b, {a, b, M}},  // a device put on a marker moves behind the enabled ones
  };
  for (const Step &step : steps) {
    Edit(step.position, step.value);
    EXPECT_EQ(WorkingSlots(Hdd()), step.after) << step.position << " := " << step.value;
    std::vector<UINT16> devices = WorkingSlots(Hdd());
    std::sort(devices.begin(), devices.end());
    EXPECT_EQ(std::adjacent_find(devices.begin(), std::find(devices.begin(), devices.end(), M)),
              std::find(devices.begin(), devices.end(), M));
  }
  EXPECT_EQ(std::u16string(GetLegacyGroupName(Hdd())), Hdd().LegacyDevices[0].Name);
  Edit(0, M);
  Edit(0, M);
  EXPECT_EQ(std::u16string(GetLegacyGroupName(Hdd())), u"Disabled in BBS Order");
}

TEST_F(LegacyOrder, RebuildListsAndNamesTheDemoDevices) {
  EXPECT_EQ(ReadOrder(u"BootOrder"), (std::vector<UINT16>{kHdd, kUsb, kNetwork}));
  ASSERT_EQ(Hdd().LegacyDevices.size(), 3u);
  EXPECT_EQ(Hdd().LegacyDevices[0].BbsIndex, demo_.sataPort1Bbs);
  // Location from the SATA node, the type word, then the disk's size suffix.
  EXPECT_EQ(Hdd().LegacyDevices[0].Name, u"USB SATA Device 0 HDD  (500MB)  ");
  EXPECT_EQ(FindBootOption(kUsb)->LegacyDevices[0].Name, u"USB 3 USB  (16MB)  ");
  // A BBS description string names the device by itself.
  EXPECT_EQ(FindBootOption(kNetwork)->LegacyDevices[0].Name, u"Vexo PXE Boot Agent");
  EXPECT_EQ(std::u16string(GetBootOptionName(&Hdd())), Hdd().LegacyDevices[0].Name);
  EXPECT_EQ(Stored(u"LegacyDev", kLegacyDevOrderGuid), OrderBytes({3}));
}

// A rebuild whose "LegacyDevOrder" cannot be stored says so and leaves the records pointing
// into the groups the store still holds.
TEST_F(LegacyOrder, ARebuildThatCannotStoreItsGroupsFailsAndKeepsTheRecords) {
  const UINT64 offset = Hdd().LegacyGroupOffset;
  const UINTN devices = Hdd().LegacyDevices.size();
  const std::vector<UINT8> stored = Stored(u"LegacyDevOrder", kLegacyDevOrderGuid);
  {
    RefusedVariableWrites refused(rt(), u"LegacyDevOrder", RefusedVariableWrites::Refuse::Everything);
    EXPECT_EQ(RebuildLegacyDevOrder(), EFI_DEVICE_ERROR);
  }
  EXPECT_EQ(Hdd().LegacyGroupOffset, offset);
  EXPECT_EQ(Hdd().LegacyDevices.size(), devices);
  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), stored);
  {
    RefusedVariableWrites refused(rt(), u"BootOrder", RefusedVariableWrites::Refuse::Everything);
    EXPECT_EQ(RebuildLegacyDevOrder(), EFI_DEVICE_ERROR);
  }
  EXPECT_EQ(RebuildLegacyDevOrder(), EFI_SUCCESS);
}

TEST_F(LegacyOrder, NamesFromIdentifyDataAndLongDescriptions) {
  host::LegacyDriveOptions ide;
  ide.model = u"Vexo IDE";
  ide.devicePath = fwbuild::DevicePathBuilder().PciRoot().Pci(0x14, 1).Node(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP,
                                                                             std::vector<UINT8>{1, 1, 0, 0}).Build();
  ide.bbsType = BBS_TYPE_HARDDRIVE;
  ide.sataCapabilities = 0x0006;  // a SATA drive in IDE mode
  host::LegacyDriveOptions pata = ide;
  pata.sataCapabilities = 0xFFFF;
  pata.devicePath = fwbuild::DevicePathBuilder().PciRoot().Pci(0x14, 2).Node(MESSAGING_DEVICE_PATH, MSG_ATAPI_DP,
                                                                              std::vector<UINT8>{1, 1, 0, 0}).Build();
  host::LegacyDriveOptions described = ide;
  described.description = std::string(60, 'D');
  described.devicePath = fwbuild::DevicePathBuilder().PciRoot().Pci(0x14, 3).Build();
  const UINT16 first = (UINT16)demo_.board->Bios().bbs.size();
  for (const auto &wanted : {ide, pata, described}) ASSERT_EQ(demo_.board->AddDrive(wanted), EFI_SUCCESS);
  BbsInfo info;
  ASSERT_EQ(GetBbsInfo(&info), EFI_SUCCESS);
  EXPECT_EQ(BuildLegacyDeviceName(info, first), u"SATA 3 HDD  (64MB)  ");
  EXPECT_EQ(BuildLegacyDeviceName(info, first + 1), u"Secondary Slave HDD  (64MB)  ");
  EXPECT_EQ(BuildLegacyDeviceName(info, first + 2), std::u16string(49, u'D'));
  EXPECT_EQ(BuildLegacyDeviceName(info, 0), u"Unknown FDD");
}

TEST_F(LegacyOrder, DisabledDeviceIsWrittenBackKeptAndNotBooted) {
  const UINT16 a = demo_.sataPort1Bbs, b = demo_.sataPort5Bbs, c = demo_.m2SlotBbs;
  const UINT16 M = gBootOptions.BootMarker;
  Edit(0, b);  // b, a, c
  Edit(2, M);  // b, a, M
  std::vector<UINT8> copy = WorkingOrder();
  ASSERT_EQ(WriteBackLegacyDevOrder(&copy), EFI_SUCCESS);
  EXPECT_EQ(StoredSlots(Hdd()), (std::vector<UINT16>{b, a, (UINT16)(0xFF00 | c)}));
  EXPECT_EQ(Stored(u"DisabledDevs", kBootManagerVariableGuid), PathOf(demo_.m2Slot));
  GroupView group;
  ASSERT_TRUE(ReadGroupAt(copy, (UINTN)Hdd().LegacyGroupOffset, &group));
  EXPECT_EQ(GroupSlots(copy, group), (std::vector<UINT16>{b, a, M}));  // the working copy keeps the marker
  EXPECT_EQ(std::u16string(GetLegacyGroupName(Hdd())), Hdd().LegacyDevices[1].Name);

  ASSERT_EQ(SetBbsPriorities(Hdd(), nullptr, 0), EFI_SUCCESS);
  EXPECT_EQ(Priority(b), 0);
  EXPECT_EQ(Priority(a), 1);
  EXPECT_EQ(Priority(c), BBS_DO_NOT_BOOT_FROM);

  // Kept across a reboot; once "DisabledDevs" no longer lists it, the device comes back.
  RebootWithDevices();
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  EXPECT_EQ(StoredSlots(Hdd()), (std::vector<UINT16>{b, a, (UINT16)(0xFF00 | c)}));
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"DisabledDevs"), const_cast<EFI_GUID *>(&kBootManagerVariableGuid),
                              0, 0, nullptr),
            EFI_SUCCESS);
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  EXPECT_EQ(StoredSlots(Hdd()), (std::vector<UINT16>{b, a, c}));
}

TEST_F(LegacyOrder, NetworkDevicesAndUnmatchedOptionsAfterRebuild) {
  const std::vector<UINT8> before = Stored(u"LegacyDevOrder", kLegacyDevOrderGuid);
  std::vector<UINT8> bytes = Groups({{BBS_TYPE_HARDDRIVE, {1, 2, 3}}, {BBS_TYPE_EMBEDDED_NETWORK, {0xFF05}}});
  Store(u"LegacyDevOrder", kLegacyDevOrderGuid, bytes);
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  // The USB option has no group left and leaves "BootOrder"; the network device comes back.
  EXPECT_EQ(ReadOrder(u"BootOrder"), (std::vector<UINT16>{kHdd, kNetwork}));
  EXPECT_EQ(StoredSlots(*FindBootOption(kNetwork)), (std::vector<UINT16>{5}));
  // A corrupt group leaves every variable as it was.
  bytes[4] = 0xF0;
  Store(u"LegacyDevOrder", kLegacyDevOrderGuid, bytes);
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), bytes);
  (void)before;
}

TEST_F(LegacyOrder, SaveWithADeletedOptionInTheStoredOrderKeepsEveryGroup) {
  Store(u"BootOrder", EFI_GLOBAL_VARIABLE, OrderBytes({0x99, kHdd, kUsb, kNetwork}));
  std::vector<UINT8> copy = Stored(u"LegacyDevOrder", kLegacyDevOrderGuid);
  const std::vector<UINT8> before = copy;
  ASSERT_EQ(WriteBackLegacyDevOrder(&copy), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"LegacyDevOrder", kLegacyDevOrderGuid), before);
  EXPECT_EQ(copy, before);
}

// The setup's edits go through the cache's write of entry 8; the save writes them with the
// legacy order's own writer, and the next boot finds them.
TEST_F(LegacyOrder, EditsInTheWorkingCopySurviveSaveAndReboot) {
  const UINT16 a = demo_.sataPort1Bbs, b = demo_.sataPort5Bbs, c = demo_.m2SlotBbs;
  const UINT16 M = gBootOptions.BootMarker;
  ASSERT_NE(gVariableCache.Working, nullptr);
  SelectLegacyGroup(0);
  const UINT32 slots = (UINT32)Hdd().LegacyGroupOffset + 6;
  ASSERT_EQ(WriteCachedValue(kLegacyDevOrderIndex, slots, 2, &b), EFI_SUCCESS);      // b, a, c
  ASSERT_EQ(WriteCachedValue(kLegacyDevOrderIndex, slots + 4, 2, &M), EFI_SUCCESS);  // b, a, M
  EXPECT_EQ(WorkingSlots(Hdd()), (std::vector<UINT16>{b, a, M}));
  EXPECT_EQ(StoredSlots(Hdd()), (std::vector<UINT16>{a, b, c}));  // nothing stored before the save

  ASSERT_EQ(SaveAllSetupVariables(), EFI_SUCCESS);
  EXPECT_EQ(WorkingSlots(Hdd()), (std::vector<UINT16>{b, a, M}));
  RebootWithDevices();
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  EXPECT_EQ(StoredSlots(Hdd()), (std::vector<UINT16>{b, a, (UINT16)(0xFF00 | c)}));
  EXPECT_EQ(Stored(u"DisabledDevs", kBootManagerVariableGuid), PathOf(demo_.m2Slot));
  ASSERT_EQ(LoadVariableCache(nullptr), EFI_SUCCESS);
  EXPECT_EQ(WorkingSlots(Hdd()), (std::vector<UINT16>{b, a, M}));
}

TEST_F(LegacyOrder, PrioritiesFollowTheOrderPassedAndTheChosenDevice) {
  // Booting the USB option with the order from it on: the HDD group comes before it no more.
  const UINT16 tail[] = {kUsb, kNetwork, kHdd};
  ASSERT_EQ(SetBbsPriorities(*FindBootOption(kUsb), tail, 3), EFI_SUCCESS);
  EXPECT_EQ(Priority(demo_.usbStickBbs), 0);
  EXPECT_EQ(Priority(demo_.networkBbs), 1);
  EXPECT_EQ(Priority(demo_.sataPort1Bbs), 2);
  EXPECT_EQ(Priority(demo_.m2SlotBbs), 4);
  ASSERT_EQ(SetBbsPriorities(*FindBootOption(kUsb), tail, 1), EFI_SUCCESS);
  EXPECT_EQ(Priority(demo_.sataPort1Bbs), BBS_UNPRIORITIZED_ENTRY);
  EXPECT_EQ(Priority(0), BBS_IGNORE_ENTRY);

  // The boot menu's third HDD device first, every other enabled device behind it.
  ASSERT_EQ(PutBbsDeviceFirst(Hdd(), 2), EFI_SUCCESS);
  EXPECT_EQ(Priority(demo_.m2SlotBbs), 0);
  EXPECT_EQ(Priority(demo_.sataPort1Bbs), 1);
  EXPECT_EQ(Priority(demo_.sataPort5Bbs), 2);
  EXPECT_EQ(Priority(demo_.usbStickBbs), 3);
  EXPECT_EQ(Priority(demo_.networkBbs), 4);
}

TEST_F(LegacyOrder, ReorderSortsADefaultCopyToTheBootOrder) {
  Store(u"BootOrder", EFI_GLOBAL_VARIABLE, OrderBytes({kNetwork, kHdd, kUsb}));
  std::vector<UINT8> copy = Stored(u"LegacyDevOrder", kLegacyDevOrderGuid);
  ASSERT_EQ(ReorderLegacyDevOrder(&copy), EFI_SUCCESS);
  std::vector<GroupView> groups;
  ASSERT_TRUE(ReadAllGroups(copy, &groups));
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].BbsType, BBS_TYPE_EMBEDDED_NETWORK);
  EXPECT_EQ(groups[1].BbsType, BBS_TYPE_HARDDRIVE);
  EXPECT_EQ(Hdd().LegacyGroupOffset, groups[1].Offset);
  copy[4] = 0;
  EXPECT_EQ(ReorderLegacyDevOrder(&copy), EFI_ABORTED);
}

// A legacy boot that came back: the option in "BootCurrent" is booted again once for each
// further device of its group, with its own path; an EFI or one-device option is left alone.
TEST_F(LegacyOrder, AReturnedLegacyBootIsRetriedOverTheRestOfItsGroup) {
  std::vector<std::vector<UINT8>> &boots = demo_.board->Bios().boots;
  const auto replayAfter = [&](UINT16 current) {
    Store(u"BootCurrent", EFI_GLOBAL_VARIABLE, {(UINT8)current, (UINT8)(current >> 8)}, 6);
    boots.clear();
    ReplayBbsBootCurrent();
    return boots;
  };
  ASSERT_EQ(Hdd().LegacyDeviceCount, 3);
  const std::vector<std::vector<UINT8>> twice = replayAfter(kHdd);
  ASSERT_EQ(twice.size(), 2u);
  for (const std::vector<UINT8> &path : twice) EXPECT_EQ(path, Hdd().DevicePath);
  ASSERT_EQ(FindBootOption(kUsb)->LegacyDeviceCount, 1);
  EXPECT_TRUE(replayAfter(kUsb).empty());
  EXPECT_TRUE(replayAfter(0x7777).empty()) << "no such option";
}

}  // namespace
}  // namespace vexo::test
