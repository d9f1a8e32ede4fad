/*
 * Exercises the boot services' handle and protocol calls through the table the fixture supplies,
 * checking status codes as well as side effects such as notifies, open records and rollback. Tests
 * that watch installs follow a fixed order: create an event, register it for a GUID, then install,
 * because the registration value is what later locates use to find new interfaces. Notify
 * functions get their state through the event's context pointer, so that state lives on the test's
 * stack. Handles and interfaces are compared by pointer, while device paths are matched by their
 * bytes.
 */
#include "PlatformFixture.h"
#include "TestGuids.h"

#include <uefi/DevicePath.h>

#include <vector>

namespace vexo::test {
namespace {

class HandleDatabaseTest : public PlatformFixture {};

// Context shared by a test and RecordInstalls. The event is created with a pointer to this struct
// before the registration exists, so the struct must stay at one address for as long as the event
// can fire.
struct NotifyLog {
  EFI_BOOT_SERVICES *bs;
  // Null until RegisterProtocolNotify writes it. That has to happen before the first install,
  // because the notify passes it to LocateProtocol.
  VOID *registration;
  std::vector<VOID *> seen;  // interfaces located per notify, in order
  int calls = 0;
};

// Drains all new interfaces in one go, since a single notify may stand for several installs. The
// registration makes each successful LocateProtocol move on to the next new interface. With a null
// registration the call would keep finding the same one and the loop would not end.
VOID EFIAPI RecordInstalls(EFI_EVENT, VOID *context) {
  auto *log = static_cast<NotifyLog *>(context);
  // Counted outside the loop, so calls is the number of notifies and seen.size() the number of
  // interfaces. The test below ends its raised-TPL part with 2 calls and 3 interfaces.
  ++log->calls;
  EFI_GUID guid = kProtocolA;
  VOID *iface = nullptr;
  while (log->bs->LocateProtocol(&guid, log->registration, &iface) == EFI_SUCCESS) {
    log->seen.push_back(iface);
  }
}

TEST_F(HandleDatabaseTest, NotifySeesEachInstallInOrderOnce) {
  NotifyLog log{bs(), nullptr, {}};
  EFI_EVENT event = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, RecordInstalls, &log, &event), EFI_SUCCESS);
  EFI_GUID guid = kProtocolA;
  ASSERT_EQ(bs()->RegisterProtocolNotify(&guid, event, &log.registration), EFI_SUCCESS);

  int first = 1, second = 2, third = 3;
  // The TPL is below TPL_CALLBACK here, so the notify runs during the install and calls is already
  // 1 afterwards.
  InstallFakeProtocol(kProtocolA, &first);
  InstallFakeProtocol(kProtocolB, &second);  // another protocol: no notify
  // Installs at TPL_CALLBACK collect; the notify runs once when the TPL drops and sees both.
  EFI_TPL old = bs()->RaiseTPL(TPL_CALLBACK);
  InstallFakeProtocol(kProtocolA, &second);
  InstallFakeProtocol(kProtocolA, &third);
  // Still the 1 from the first install: kProtocolB did not signal the event, and the two new
  // kProtocolA installs are waiting for the TPL to drop.
  EXPECT_EQ(log.calls, 1);
  bs()->RestoreTPL(old);
  EXPECT_EQ(log.calls, 2);
  EXPECT_EQ(log.seen, (std::vector<VOID *>{&first, &second, &third}));

  // Reinstall signals again and yields the new interface.
  EFI_HANDLE handle = nullptr;
  // Room for one handle while three carry kProtocolA. The failed call replaces size with the bytes
  // needed, which the next call passes on unchanged for a vector of exactly that length.
  UINTN size = sizeof(handle);
  ASSERT_EQ(bs()->LocateHandle(ByProtocol, &guid, nullptr, &size, &handle), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 3 * sizeof(EFI_HANDLE));
  std::vector<EFI_HANDLE> handles(3);
  ASSERT_EQ(bs()->LocateHandle(ByProtocol, &guid, nullptr, &size, handles.data()), EFI_SUCCESS);
  int replaced = 4;
  // The old interface must match what the handle carries, so this relies on LocateHandle listing
  // handles in install order: handles[0] is the one that got &first.
  ASSERT_EQ(bs()->ReinstallProtocolInterface(handles[0], &guid, &first, &replaced), EFI_SUCCESS);
  EXPECT_EQ(log.calls, 3);
  EXPECT_EQ(log.seen.back(), &replaced);
  // Closing the event also ends its registration. log.registration keeps the old value, but a
  // locate with it finds nothing, although three handles still carry kProtocolA.
  ASSERT_EQ(bs()->CloseEvent(event), EFI_SUCCESS);
  VOID *iface = nullptr;
  EXPECT_EQ(bs()->LocateProtocol(&guid, log.registration, &iface), EFI_NOT_FOUND);
}

VOID EFIAPI CountCalls(EFI_EVENT, VOID *context) { ++*static_cast<int *>(context); }

// A null interface is legal: the GUID's presence on a handle is the whole message. Uninstalling
// must name the same null pointer, and it does not notify, so calls stays at 1 to the end.
TEST_F(HandleDatabaseTest, NullInterfaceInstalledAndUninstalledSignalsTheGroup) {
  int calls = 0;
  EFI_EVENT event = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, CountCalls, &calls, &event), EFI_SUCCESS);
  EFI_GUID guid = kProtocolB;
  VOID *registration = nullptr;
  ASSERT_EQ(bs()->RegisterProtocolNotify(&guid, event, &registration), EFI_SUCCESS);

  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(bs()->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, nullptr), EFI_SUCCESS);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(bs()->UninstallProtocolInterface(handle, &guid, nullptr), EFI_SUCCESS);
  // The handle lost its last protocol, so it is gone.
  EXPECT_FALSE(platform().Handles().IsHandle(handle));
  VOID *iface = &calls;
  // UninstallProtocolInterface takes the handle by value, so the variable still holds the dead
  // handle. It must be refused as an invalid handle, not reported as one that lacks the protocol.
  EXPECT_EQ(bs()->HandleProtocol(handle, &guid, &iface), EFI_INVALID_PARAMETER);
  EXPECT_EQ(calls, 1);
}

// Registration needs an event, but the test wants to take the new handles itself, so this notify
// must leave them alone.
VOID EFIAPI Ignore(EFI_EVENT, VOID *) {}

TEST_F(HandleDatabaseTest, LocateByRegisterNotifyHandsOutOneNewHandlePerCall) {
  EFI_EVENT event = nullptr;
  ASSERT_EQ(bs()->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Ignore, nullptr, &event), EFI_SUCCESS);
  EFI_GUID guid = kProtocolA;
  VOID *registration = nullptr;
  ASSERT_EQ(bs()->RegisterProtocolNotify(&guid, event, &registration), EFI_SUCCESS);
  int a = 0, b = 0;
  EFI_HANDLE first = InstallFakeProtocol(kProtocolA, &a);
  EFI_HANDLE second = InstallFakeProtocol(kProtocolA, &b);
  EFI_HANDLE *buffer = nullptr;
  UINTN count = 0;
  for (EFI_HANDLE expected : {first, second}) {
    // Two handles are new on the first pass, yet each call returns just one and moves the
    // registration past it. The caller owns each buffer and frees it before the pointer is reused.
    ASSERT_EQ(bs()->LocateHandleBuffer(ByRegisterNotify, nullptr, registration, &count, &buffer), EFI_SUCCESS);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(buffer[0], expected);
    ASSERT_EQ(bs()->FreePool(buffer), EFI_SUCCESS);
  }
  UINTN size = 0;
  // Both handles have been handed out, so the answer is EFI_NOT_FOUND even though a size of 0
  // could not have held a handle anyway.
  EXPECT_EQ(bs()->LocateHandle(ByRegisterNotify, nullptr, registration, &size, nullptr), EFI_NOT_FOUND);
  // The address of size is a non-null key that no RegisterProtocolNotify returned, so it counts as
  // a bad argument and not as an empty result.
  EXPECT_EQ(bs()->LocateHandle(ByRegisterNotify, nullptr, &size, &size, nullptr), EFI_INVALID_PARAMETER);
  // AllHandles also lists the platform's own status-code and board-bus handles.
  ASSERT_EQ(bs()->LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &buffer), EFI_SUCCESS);
  // Two handles from this test plus the platform's two. Giving the platform another handle of its
  // own changes this number.
  EXPECT_EQ(count, 4u);
  ASSERT_EQ(bs()->FreePool(buffer), EFI_SUCCESS);
}

// The agent has to be a handle of its own, so the test installs kProtocolB only to obtain one. The
// opens below vary the agent and the controller to show which of the two decides the status.
TEST_F(HandleDatabaseTest, OpenByDriverBlocksUninstallUntilClosed) {
  int iface = 0, agentIface = 0;
  EFI_HANDLE controller = InstallFakeProtocol(kProtocolA, &iface);
  EFI_HANDLE agent = InstallFakeProtocol(kProtocolB, &agentIface);
  EFI_GUID guid = kProtocolA;
  VOID *out = nullptr;
  ASSERT_EQ(bs()->OpenProtocol(controller, &guid, &out, agent, controller, EFI_OPEN_PROTOCOL_BY_DRIVER), EFI_SUCCESS);
  EXPECT_EQ(out, &iface);
  EXPECT_EQ(bs()->OpenProtocol(controller, &guid, &out, agent, controller, EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_ALREADY_STARTED);
  // The same driver naming another controller still already manages the protocol.
  EXPECT_EQ(bs()->OpenProtocol(controller, &guid, &out, agent, agent, EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_ALREADY_STARTED);
  // Here the controller's handle plays a second driver. A different agent gets EFI_ACCESS_DENIED,
  // while the agent that already holds the protocol gets EFI_ALREADY_STARTED.
  EXPECT_EQ(bs()->OpenProtocol(controller, &guid, &out, controller, controller, EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_ACCESS_DENIED);
  // A pure presence test needs neither an output pointer nor an agent. It leaves no open record,
  // as the count of 2 below shows.
  EXPECT_EQ(bs()->OpenProtocol(controller, &guid, nullptr, nullptr, nullptr, EFI_OPEN_PROTOCOL_TEST_PROTOCOL),
            EFI_SUCCESS);
  ASSERT_EQ(bs()->OpenProtocol(controller, &guid, &out, agent, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL), EFI_SUCCESS);

  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *entries = nullptr;
  UINTN count = 0;
  ASSERT_EQ(bs()->OpenProtocolInformation(controller, &guid, &entries, &count), EFI_SUCCESS);
  // One record per successful open that is tracked, in the order they were made: BY_DRIVER, then
  // GET_PROTOCOL. The three refused opens left nothing behind.
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(entries[0].Attributes, EFI_OPEN_PROTOCOL_BY_DRIVER);
  EXPECT_EQ(entries[1].Attributes, EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  ASSERT_EQ(bs()->FreePool(entries), EFI_SUCCESS);

  EXPECT_EQ(bs()->UninstallProtocolInterface(controller, &guid, &iface), EFI_ACCESS_DENIED);
  // A close is matched on agent and controller together. It removes the BY_DRIVER record, so the
  // same call finds nothing the second time.
  ASSERT_EQ(bs()->CloseProtocol(controller, &guid, agent, controller), EFI_SUCCESS);
  EXPECT_EQ(bs()->CloseProtocol(controller, &guid, agent, controller), EFI_NOT_FOUND);
  // The GET_PROTOCOL record, made with a null controller, was not closed by the calls above. It
  // does not hold up the uninstall; only the BY_DRIVER open did.
  EXPECT_EQ(bs()->UninstallProtocolInterface(controller, &guid, &iface), EFI_SUCCESS);
}

TEST_F(HandleDatabaseTest, InvalidArgumentsAreRefused) {
  int iface = 0;
  EFI_HANDLE handle = InstallFakeProtocol(kProtocolA, &iface);
  EFI_GUID guid = kProtocolA;
  VOID *out = nullptr;
  // A value the handle database did not give out. The calls must reject it by lookup, since
  // following it as a pointer would crash.
  EFI_HANDLE bogus = reinterpret_cast<EFI_HANDLE>(0x1234);
  // A handle carries a GUID at most once, so a second install of kProtocolA is refused even with
  // the same interface pointer.
  EXPECT_EQ(bs()->InstallProtocolInterface(&handle, &guid, EFI_NATIVE_INTERFACE, &iface), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bs()->InstallProtocolInterface(&bogus, &guid, EFI_NATIVE_INTERFACE, &iface), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bs()->HandleProtocol(bogus, &guid, &out), EFI_INVALID_PARAMETER);
  // The GUID is on the handle but with &iface, not &out. Uninstall needs both to match.
  EXPECT_EQ(bs()->UninstallProtocolInterface(handle, &guid, &out), EFI_NOT_FOUND);
  EXPECT_EQ(bs()->OpenProtocol(handle, &guid, &out, nullptr, nullptr, 0x40), EFI_INVALID_PARAMETER);
  EFI_GUID other = kProtocolB;
  // Three ways to miss: a valid handle without the protocol gives EFI_UNSUPPORTED, a bad handle
  // EFI_INVALID_PARAMETER, and a search of the whole database EFI_NOT_FOUND.
  EXPECT_EQ(bs()->HandleProtocol(handle, &other, &out), EFI_UNSUPPORTED);
  EXPECT_EQ(bs()->LocateProtocol(&other, nullptr, &out), EFI_NOT_FOUND);
  EFI_HANDLE *buffer = nullptr;
  UINTN count = 0;
  EXPECT_EQ(bs()->LocateHandleBuffer(ByProtocol, &other, nullptr, &count, &buffer), EFI_NOT_FOUND);
}

TEST_F(HandleDatabaseTest, MultipleInstallIsAllOrNothing) {
  int a = 1, b = 2;
  EFI_GUID guidA = kProtocolA, guidB = kProtocolB;
  EFI_HANDLE handle = nullptr;
  // The arguments after the handle are GUID and interface pairs ended by a null. Without the null
  // the call would read past its arguments.
  ASSERT_EQ(bs()->InstallMultipleProtocolInterfaces(&handle, &guidA, &a, nullptr), EFI_SUCCESS);
  // guidA is already on the handle: guidB, installed first, must be rolled back.
  EXPECT_EQ(bs()->InstallMultipleProtocolInterfaces(&handle, &guidB, &b, &guidA, &a, nullptr), EFI_INVALID_PARAMETER);
  VOID *out = nullptr;
  EXPECT_EQ(bs()->HandleProtocol(handle, &guidB, &out), EFI_UNSUPPORTED);

  EFI_GUID **protocols = nullptr;
  UINTN count = 0;
  ASSERT_EQ(bs()->ProtocolsPerHandle(handle, &protocols, &count), EFI_SUCCESS);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(*protocols[0], kProtocolA);
  ASSERT_EQ(bs()->FreePool(protocols), EFI_SUCCESS);

  // guidB is not on the handle, so the whole call fails. guidA is its only protocol, which means
  // the handle itself must also survive the failed attempt.
  EXPECT_EQ(bs()->UninstallMultipleProtocolInterfaces(handle, &guidA, &a, &guidB, &b, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bs()->HandleProtocol(handle, &guidA, &out), EFI_SUCCESS);  // put back
  EXPECT_EQ(bs()->UninstallMultipleProtocolInterfaces(handle, &guidA, &a, nullptr), EFI_SUCCESS);
  EXPECT_FALSE(platform().Handles().IsHandle(handle));
}

// A device path of PCI nodes (device numbers given) ending with the end node.
std::vector<UINT8> PciPath(std::initializer_list<UINT8> devices) {
  std::vector<UINT8> bytes;
  for (UINT8 device : devices) {
    // One PCI node is 6 bytes: type, subtype, the length as a little-endian 16-bit value (6, 0),
    // function 0, then the device number. PciPath({1, 2}) is thus 6 + 6 + 4 = 16 bytes with its
    // end node.
    bytes.insert(bytes.end(), {HARDWARE_DEVICE_PATH, HW_PCI_DP, 6, 0, 0, device});
  }
  bytes.insert(bytes.end(), {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0});
  return bytes;
}

// The copy has equal bytes at another address, so the refusal shows that paths are compared by
// content. The second handle stays null because no handle is created for the refused install.
TEST_F(HandleDatabaseTest, DuplicateDevicePathIsAlreadyStarted) {
  auto path = PciPath({1, 2});
  auto copy = path;
  EFI_GUID dp = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_HANDLE first = nullptr, second = nullptr;
  ASSERT_EQ(bs()->InstallMultipleProtocolInterfaces(&first, &dp, path.data(), nullptr), EFI_SUCCESS);
  EXPECT_EQ(bs()->InstallMultipleProtocolInterfaces(&second, &dp, copy.data(), nullptr), EFI_ALREADY_STARTED);
  EXPECT_EQ(second, nullptr);
}

TEST_F(HandleDatabaseTest, LocateDevicePathTakesTheLongestWholeNodePrefix) {
  auto root = PciPath({1});
  auto child = PciPath({1, 2});
  // Shares only node 1 with the root path. Since its handle lacks kProtocolA, a query for {1, 3,
  // 4} has to fall back to the root despite the exact path match.
  auto other = PciPath({1, 3, 4});
  int iface = 0;
  EFI_GUID dp = EFI_DEVICE_PATH_PROTOCOL_GUID, guid = kProtocolA;
  EFI_HANDLE rootHandle = nullptr, childHandle = nullptr, otherHandle = nullptr;
  ASSERT_EQ(bs()->InstallMultipleProtocolInterfaces(&rootHandle, &dp, root.data(), &guid, &iface, nullptr), EFI_SUCCESS);
  ASSERT_EQ(bs()->InstallMultipleProtocolInterfaces(&childHandle, &dp, child.data(), &guid, &iface, nullptr),
            EFI_SUCCESS);
  // Carries the path but not the protocol searched for.
  ASSERT_EQ(bs()->InstallMultipleProtocolInterfaces(&otherHandle, &dp, other.data(), nullptr), EFI_SUCCESS);

  struct Case {
    std::vector<UINT8> query;
    EFI_HANDLE expected;
    // Bytes from the start of the query to the first unmatched node, at 6 bytes a node. Query {1,
    // 2, 5} matches child {1, 2}, so the cursor stops at 12; a root match stops at 6. On an exact
    // match that is the end node.
    UINTN remainingOffset;
  } cases[] = {
      {PciPath({1, 2, 5}), childHandle, 12},
      {PciPath({1, 2}), childHandle, 12},
      {PciPath({1, 3, 4}), rootHandle, 6},
      {PciPath({1}), rootHandle, 6},
  };
  for (auto &c : cases) {
    auto *query = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(c.query.data());
    // LocateDevicePath moves the pointer it is given, so a separate cursor is passed and query
    // data stays the base for the offset.
    EFI_DEVICE_PATH_PROTOCOL *cursor = query;
    EFI_HANDLE found = nullptr;
    ASSERT_EQ(bs()->LocateDevicePath(&guid, &cursor, &found), EFI_SUCCESS);
    EXPECT_EQ(found, c.expected);
    EXPECT_EQ(reinterpret_cast<UINT8 *>(cursor) - c.query.data(), (ptrdiff_t)c.remainingOffset);
  }
  auto miss = PciPath({7});
  EFI_DEVICE_PATH_PROTOCOL *cursor = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(miss.data());
  EFI_HANDLE found = nullptr;
  EXPECT_EQ(bs()->LocateDevicePath(&guid, &cursor, &found), EFI_NOT_FOUND);
  // A node shorter than its header ends the walk with an error, never a read past it.
  std::vector<UINT8> broken = {HARDWARE_DEVICE_PATH, HW_PCI_DP, 2, 0};
  // The length field says 2, less than the 4 bytes of a node header. Stepping by it would land
  // inside the same header, hence an error and not EFI_NOT_FOUND.
  cursor = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(broken.data());
  EXPECT_EQ(bs()->LocateDevicePath(&guid, &cursor, &found), EFI_INVALID_PARAMETER);
}

}  // namespace
}  // namespace vexo::test
