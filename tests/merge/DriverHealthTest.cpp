// Driver health with a fake unhealthy driver: the driver and controller rows, the list of
// controllers and children, and the actions of each status.
#include "HealthWorld.h"
#include "engine/browser/DriverHealth.h"
#include "engine/core/Memory.h"

namespace vexo::test {
namespace {

// Checks the text, order and actions of the driver health rows against a fake driver whose
// statuses each test sets by hand. A test installs the driver, fills the status map and lets
// CountDriverHealthControllers build gDriverHealth.Children; the name and action functions then
// work on those rows. The actions are judged by the fake's repair count, by the boxes recorded in
// gBoxes and by the page a row is pointed at. Names come back as pool strings, which Take copies
// and frees, with a null pointer shown as "<null>".
std::u16string Take(CHAR16 *Text) {
  std::u16string copy = Text != nullptr ? Text : u"<null>";
  FreeAndClear(&Text);
  return copy;
}

// Formats the low 32 bits of the handle in lower case without prefix or padding, the form in which
// the expected row names show a handle.
std::u16string Hex(EFI_HANDLE Handle) {
  char text[32];
  std::snprintf(text, sizeof(text), "%x", (unsigned)(UINTN)Handle);
  return std::u16string(text, text + std::strlen(text));
}

class DriverHealth : public HealthWorld {};

TEST_F(DriverHealth, DriverRowsNameTheDriverAndItsStatus) {
  const EFI_HANDLE named = InstallDriver();
  const EFI_HANDLE bare = InstallDriver(false);
  (void)named;
  // The pair of two null handles is the status of the driver itself, not of one of its
  // controllers.
  driver.Statuses[{nullptr, nullptr}] = EfiDriverHealthStatusRepairRequired;
  EXPECT_EQ(Take(GetDriverHealthEntryName(0)), u"Fake NIC Driver     Repair Required");
  // Neither a name nor a device path: the handle alone, without the status.
  EXPECT_EQ(Take(GetDriverHealthEntryName(1)), u"Driver At Handle " + Hex(bare));
  // Two drivers are installed, so index 2 is past the end and gives null instead of a text.
  EXPECT_EQ(GetDriverHealthEntryName(2), nullptr);
  // A status that cannot be read drops the status text only.
  driver.Statuses.clear();
  EXPECT_EQ(Take(GetDriverHealthEntryName(0)), u"Fake NIC Driver");
}

TEST_F(DriverHealth, ControllersAndChildrenAreListedAndCounted) {
  InstallDriver();
  const EFI_HANDLE first = NewHandle(), second = NewHandle(), child = NewHandle();
  driver.Statuses[{first, nullptr}] = EfiDriverHealthStatusHealthy;
  driver.Statuses[{second, nullptr}] = EfiDriverHealthStatusConfigurationRequired;
  // A child has a row of its own, listed after the row of its controller. With two controllers and
  // one child the list must hold 3 rows, the controllers in the order their handles were made.
  driver.Statuses[{second, child}] = EfiDriverHealthStatusRepairRequired;
  driver.ControllerNames[second] = u"Port 1";

  ASSERT_EQ(CountDriverHealthControllers(0), EFI_SUCCESS);
  ASSERT_EQ(gDriverHealth.Children.size(), 3u);
  EXPECT_EQ(gDriverHealth.Children[0].Controller, first);
  EXPECT_EQ(gDriverHealth.Children[1].Child, nullptr);
  EXPECT_EQ(gDriverHealth.Children[2].Child, child);
  EXPECT_EQ(gDriverHealth.Children[2].Status, (UINT32)EfiDriverHealthStatusRepairRequired);

  UINT64 count = 0;
  UINT32 attributes = 0;
  UINTN size = sizeof(count);
  EFI_GUID guid = kDriverHealthCountGuid;
  // The number of rows is also published as a 64-bit variable. The exact attribute check below
  // makes sure that it is neither non-volatile nor visible at runtime.
  ASSERT_EQ(rt()->GetVariable(const_cast<CHAR16 *>(kDriverHealthCountName), &guid, &attributes, &size, &count),
            EFI_SUCCESS);
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(attributes, EFI_VARIABLE_BOOTSERVICE_ACCESS);

  EXPECT_EQ(Take(GetDriverHealthChildName(gDriverHealth.Children[1])), u"Port 1     Configuration Required");
  // The first controller has no name, so its handles are printed; the null child handle of a
  // controller row shows as 0.
  EXPECT_EQ(Take(GetDriverHealthChildName(gDriverHealth.Children[0])),
            u"Controller " + Hex(first) + u" Child 0     Healthy");
  // The row is still in the list, but its status can no longer be read. For a child row that means
  // no name at all, whereas a driver row keeps its name and loses only the status text.
  driver.Statuses.erase({second, child});
  EXPECT_EQ(GetDriverHealthChildName(gDriverHealth.Children[2]), nullptr);

  // No such driver: an empty list.
  ASSERT_EQ(CountDriverHealthControllers(4), EFI_SUCCESS);
  EXPECT_TRUE(gDriverHealth.Children.empty());
}

TEST_F(DriverHealth, RepairRequiredIsRepairedAndItsMessagesShown) {
  InstallDriver();
  const EFI_HANDLE controller = NewHandle();
  driver.Statuses[{controller, nullptr}] = EfiDriverHealthStatusRepairRequired;
  fwbuild::StringPackageBuilder strings({"en-US"});
  // The middle message has no string. It must be skipped without leaving an empty line, so the box
  // holds two lines, each with its own line break.
  driver.Messages = {strings.Add(u"Link restored"), kNoStringId, strings.Add(u"Firmware reloaded")};
  driver.MessageList = PublishStrings(strings, kDriverGuid);
  ASSERT_EQ(CountDriverHealthControllers(0), EFI_SUCCESS);

  // Index 0 is the only row. No setup row is passed, as a repair has no page to open.
  HandleDriverHealthChild(nullptr, 0);
  EXPECT_EQ(driver.Repairs, 1u);
  // The fake's Repair writes Healthy into the same map that status reads use, so this shows that
  // the repair reached the right controller.
  EXPECT_EQ((driver.Statuses[{controller, nullptr}]), EfiDriverHealthStatusHealthy);
  ASSERT_EQ(gBoxes.texts.size(), 1u);
  EXPECT_EQ(gBoxes.titles[0], u"Driver Health");
  EXPECT_EQ(gBoxes.texts[0], u"Link restored\nFirmware reloaded\n");
  EXPECT_EQ(gBoxes.types[0], 1);
}

TEST_F(DriverHealth, OnlyTheFirstFifteenMessagesAreShown) {
  fwbuild::StringPackageBuilder strings({"en-US"});
  std::vector<EFI_DRIVER_HEALTH_HII_MESSAGE> list;
  std::u16string expected;
  // The texts run from "ma" to "mt", and the box may hold only the first fifteen, "ma" to "mo".
  for (int i = 0; i < 20; ++i) {
    const std::u16string text = u"m" + std::u16string(1, (char16_t)(u'a' + i));
    list.push_back({nullptr, strings.Add(text), 0});
    if (i < 15) expected += text + u"\n";
  }
  const EFI_HII_HANDLE handle = PublishStrings(strings, kDriverGuid);
  // The package list handle exists only after all strings are added and published, so it is filled
  // in by a second pass.
  for (auto &m : list) m.HiiHandle = handle;
  // An entry with a null handle ends the list. It is added before data() is taken, because
  // push_back may move the storage.
  list.push_back({nullptr, 0, 0});
  ShowDriverHealthMessages(list.data());
  ASSERT_EQ(gBoxes.texts.size(), 1u);
  EXPECT_EQ(gBoxes.texts[0], expected);

  // Nothing readable: no box.
  const EFI_DRIVER_HEALTH_HII_MESSAGE unreadable[] = {{handle, kNoStringId, 0}, {handle, 900, 0}, {nullptr, 0, 0}};
  // The first entry has no string and id 900 was never added, so nothing is left to show and the
  // count stays at the one box from above.
  ShowDriverHealthMessages(unreadable);
  EXPECT_EQ(gBoxes.texts.size(), 1u);
}

TEST_F(DriverHealth, ConfigurationRequiredOpensTheDriversForm) {
  InstallDriver();
  const EFI_HANDLE controller = NewHandle();
  driver.Statuses[{controller, nullptr}] = EfiDriverHealthStatusConfigurationRequired;
  const UINT64 forms = Publish(DriverForms(kDriverGuid));
  // The fake hands this form out only while the status is ConfigurationRequired.
  driver.Form = (EFI_HII_HANDLE)(UINTN)forms;
  LoadSetupData({MainForms(kRootGuid)});
  // The driver's form must be merged into the page tables first, since the row can only lead to a
  // page that exists there.
  ASSERT_EQ(MergeHiiDatabase(), EFI_SUCCESS);
  const std::vector<UINTN> pages = PagesOf(forms);
  ASSERT_FALSE(pages.empty());
  ASSERT_EQ(CountDriverHealthControllers(0), EFI_SUCCESS);

  SetupControl row{};
  row.PageIndex = 1;
  // Starts without a destination, so the value checked below can only come from the handler.
  row.DestinationPageId = kNoDestinationPage;
  HandleDriverHealthChild(&row, 0);
  const SetupPage *page = PageAt(gForms.Tables, pages[0]);
  EXPECT_EQ(row.DestinationPageId, page->PageId);
  // The opened page takes the row's page, 1, as its parent and loses its top-level flag, so it
  // behaves as a subpage of the page the user came from.
  EXPECT_EQ(page->ParentPageId, 1);
  EXPECT_EQ(page->PageFlags & kPageDynamicTopLevel, 0u);
}

TEST_F(DriverHealth, ReconnectAndRebootAskFirstAndDefaultToNothing) {
  InstallDriver();
  const EFI_HANDLE controller = NewHandle(), other = NewHandle();
  driver.Statuses[{controller, nullptr}] = EfiDriverHealthStatusReconnectRequired;
  driver.Statuses[{other, nullptr}] = EfiDriverHealthStatusRebootRequired;
  ASSERT_EQ(CountDriverHealthControllers(0), EFI_SUCCESS);
  // With this answer neither action may be carried out; the boxes only ask.
  gBoxes.answer = 1;
  HandleDriverHealthChild(nullptr, 0);
  HandleDriverHealthChild(nullptr, 1);
  ASSERT_EQ(gBoxes.texts.size(), 2u);
  // Both texts must match the strings published by HealthWorld::SetUp letter for letter.
  EXPECT_EQ(gBoxes.texts[0], u"Proceed with Reconnecting the Controller");
  EXPECT_EQ(gBoxes.texts[1], u"Proceed with Sytem Reboot");
  EXPECT_EQ(gBoxes.types[1], 2);
  EXPECT_EQ(gDriverHealth.Children.size(), 2u);  // no reboot: the list stays
}

// A boot device whose driver asks for a repair: repaired, then healthy.
TEST_F(DriverHealth, BootDeviceIsRepairedThroughItsManagingDriver) {
  const EFI_HANDLE health = InstallDriver();
  // Hardware vendor node and end node.
  std::vector<UINT8> path = {1, 4, 20, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 0x7f, 0xff, 4, 0};
  // The protocol interface points straight into the vector, so path has to live until the end of
  // the test. The first node is 20 bytes, a 4-byte header and a 16-byte GUID, and the end node
  // adds 4.
  const EFI_HANDLE device = InstallFakeProtocol(EFI_DEVICE_PATH_PROTOCOL_GUID, path.data());
  auto *devicePath = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(path.data());
  driver.Statuses[{device, nullptr}] = EfiDriverHealthStatusRepairRequired;
  // All functions of this browser are null, so the repair must get by without calling any of them.
  EFI_FORM_BROWSER2_PROTOCOL browser{};
  InstallFakeProtocol(EFI_FORM_BROWSER2_PROTOCOL_GUID, &browser);

  EXPECT_EQ(RepairBootDeviceHealth(devicePath), EFI_UNSUPPORTED);  // not managed yet
  EXPECT_FALSE(IsManagedByDriverHealth(device));
  VOID *interface = nullptr;
  EFI_GUID guid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  // The BY_DRIVER open is what makes the health driver the manager of the device. The agent has to
  // be the handle that carries the health protocol.
  ASSERT_EQ(bs()->OpenProtocol(device, &guid, &interface, health, device, EFI_OPEN_PROTOCOL_BY_DRIVER), EFI_SUCCESS);
  EXPECT_TRUE(IsManagedByDriverHealth(device));
  EXPECT_EQ(RepairBootDeviceHealth(devicePath), EFI_SUCCESS);
  EXPECT_EQ(driver.Repairs, 1u);

  // A failed device offers nothing to repair, so the result is the same as for an unmanaged one.
  driver.Statuses[{device, nullptr}] = EfiDriverHealthStatusFailed;
  EXPECT_EQ(RepairBootDeviceHealth(devicePath), EFI_UNSUPPORTED);
  // Closing needs the same agent and controller handles as the open above.
  ASSERT_EQ(bs()->CloseProtocol(device, &guid, health, device), EFI_SUCCESS);
}

}  // namespace
}  // namespace vexo::test
