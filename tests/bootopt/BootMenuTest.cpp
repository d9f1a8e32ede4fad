// The boot menu's list and the boot of the chosen entry.
#include "BootOptionsWorld.h"
#include "boot/options/BootMenu.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/LaunchLoadOption.h"

namespace vexo::test {
namespace {

// Builds a menu from four options whose loaders fail, then launches from it and reads the
// platform's record of loader starts to see what ran and in which order. The options must be added
// and enumerated before the menu list is built, and the selection is passed in through gBootMenu
// fields. A loader that boots ends the call with a PlatformReset exception, while failing ones
// return and let the selection go on.
constexpr EFI_GUID kBootNowCountGuid = {0x052e6eb0, 0xf240, 0x42c5, {0x83, 0x09, 0x45, 0x87, 0x45, 0x45, 0xc6, 0xb4}};

class BootMenu : public BootOptionsWorld {
 protected:
  // Four options whose loaders fail, each recording its name as load options.
  void FourFailingOptions(UINT32 secondAttributes = LOAD_OPTION_ACTIVE) {
    host::MountedVolume usb = Mount(Folder({{"EFI/vexo/fail.efi", host::kFailingLoaderEntry}}),
                                    host::DevicePathKind::Usb, 1);
    // All four options share one loader file, so the load options are what tells their starts
    // apart.
    const std::vector<UINT8> path = FileOn(usb.partition, u"\\EFI\\vexo\\fail.efi");
    const char16_t *names[] = {u"A", u"B", u"C", u"D"};
    for (UINT16 i = 0; i < 4; ++i) {
      AddBootOption(i + 1, names[i], path, i == 1 ? secondAttributes : LOAD_OPTION_ACTIVE, TextOptions(names[i]));
    }
    ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  }
  std::u16string Launched() {
    // One letter per start, taken from the first load-option character; a start without load
    // options shows as '?'.
    std::u16string order;
    for (const host::LoaderStart &start : Starts()) {
      order.push_back((char16_t)(start.loadOptions.empty() ? u'?' : start.loadOptions[0]));
    }
    return order;
  }
};

TEST_F(BootMenu, ListCountsTheEntries) {
  FourFailingOptions();
  ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
  EXPECT_EQ(gBootMenu.EntryCount, 4);
  UINT16 stored = 0;
  UINTN size = sizeof(stored);
  UINT32 attributes = 0;
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(u"BootNowCount"), const_cast<EFI_GUID *>(&kBootNowCountGuid),
                              &attributes, &size, &stored),
            EFI_SUCCESS);
  EXPECT_EQ(stored, 4);
  // Boot-service access alone: the count is neither kept over a reset nor visible at runtime.
  EXPECT_EQ(attributes, EFI_VARIABLE_BOOTSERVICE_ACCESS);
}

TEST_F(BootMenu, SelectionBootsTheChoiceThenTheOtherEnabledEntries) {
  FourFailingOptions(0);  // entry 1 disabled
  ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
  // Entries count from 0, so 2 is C. It fails, then A and D follow in list order, and B is skipped
  // as disabled: "CAD".
  gBootMenu.SelectedEntry = 2;
  BootMenuSelection();
  EXPECT_EQ(Launched(), u"CAD");
  EXPECT_FALSE(VariableExists(u"BootCurrent"));
}

TEST_F(BootMenu, ChosenEntryThatBootsEndsTheSelection) {
  host::MountedVolume usb = Mount(Folder({{kBootLoaderPath, host::kOsLoaderEntry}}), host::DevicePathKind::Usb, 3);
  FourFailingOptions();
  AddBootOption(5, u"Real OS", FileOn(usb.partition, u"\\EFI\\BOOT\\BOOTX64.EFI"));
  // FourFailingOptions enumerated before option 5 existed, so the lists are built again before the
  // menu is.
  ASSERT_EQ(EnumerateLoadOptions(), EFI_SUCCESS);
  ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
  gBootMenu.SelectedEntry = 4;
  EXPECT_THROW(BootMenuSelection(), host::PlatformReset);
  EXPECT_EQ(host::FindLoaderOutcome(platform())->Booted(), u"Real OS");
  // One start in all: the entries that would fail were not tried once the choice booted.
  EXPECT_EQ(Launched().size(), 1u);
}

TEST_F(BootMenu, EnterSetupEntryBootsNothing) {
  FourFailingOptions();
  ASSERT_EQ(BuildBootMenuList(), EFI_SUCCESS);
  gBootMenu.EnterSetupRequest = 1;
  BootMenuSelection();
  EXPECT_TRUE(Starts().empty());
}

TEST_F(BootMenu, EntriesOutsideTheListLaunchNothing) {
  // With no list built the answer is not found; with four entries, index 4 is one past the end and
  // gives a different status.
  EXPECT_EQ(LaunchBootMenuEntry(0, 0), EFI_NOT_FOUND);
  FourFailingOptions();
  // Planted beforehand to show that a refused index leaves BootCurrent as it was.
  UINT16 current = 0x1234;
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"BootCurrent"), const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), 6,
                              sizeof(current), &current),
            EFI_SUCCESS);
  EXPECT_EQ(LaunchBootMenuEntry(4, 0), EFI_OUT_OF_RESOURCES);
  EXPECT_TRUE(VariableExists(u"BootCurrent"));
  EXPECT_TRUE(Starts().empty());
}

}  // namespace
}  // namespace vexo::test
