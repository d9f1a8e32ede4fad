// The NICs as handles: the order every listing gives, their device paths, the service bindings'
// child rules, IP4 children and IP4 Config.
#include "NetFixture.h"

#include <uefi/Dhcp4.h>
#include <uefi/ManagedNetwork.h>

#include "lib/DevicePathLib.h"

namespace vexo::test {
namespace {

using NicTest = NetFixture;

// Five protocols are located in turn, and each listing must hold exactly the two NICs with the
// first one added in front. Code that picks a NIC by its index in a listing depends on this order
// being the same whichever protocol it asks for.
TEST_F(NicTest, EveryListingGivesTheNicsInTheOrderTheyWereAdded) {
  const EFI_GUID guids[] = {EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID,
                            EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID,
                            EFI_IP4_CONFIG_PROTOCOL_GUID};
  for (const EFI_GUID &guid : guids) {
    // LocateHandleBuffer takes a pointer to a non-const GUID, so the constant table entry is
    // copied first.
    EFI_GUID copy = guid;
    UINTN count = 0;
    EFI_HANDLE *handles = nullptr;
    ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, &copy, nullptr, &count, &handles), EFI_SUCCESS);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(handles[0], Nic(0));
    EXPECT_EQ(handles[1], Nic(1));
    // On success the caller owns the handle array and must return it to the pool; the handles
    // inside it stay valid.
    bs()->FreePool(handles);
  }
  // A child made on the first NIC carries no binding, so the listings stay the same.
  EFI_HANDLE child = nullptr;
  OpenChild<EFI_UDP4_PROTOCOL>(0, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_PROTOCOL_GUID, &child);
  EFI_GUID udpBinding = EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, &udpBinding, nullptr, &count, &handles), EFI_SUCCESS);
  EXPECT_EQ(count, 2u);
  bs()->FreePool(handles);
  // No frame backend on these NICs: no MNP.
  EFI_GUID mnp = EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID;
  // A failed lookup hands out no array, so nothing is freed after this call.
  EXPECT_EQ(bs()->LocateHandleBuffer(ByProtocol, &mnp, nullptr, &count, &handles), EFI_NOT_FOUND);
}

TEST_F(NicTest, EachNicHasItsOwnDevicePathEndingInItsMac) {
  EFI_GUID guid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  VOID *first = nullptr;
  VOID *second = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(Nic(0), &guid, &first), EFI_SUCCESS);
  ASSERT_EQ(bs()->HandleProtocol(Nic(1), &guid, &second), EFI_SUCCESS);
  // The whole text of the second path is compared, so a change to a PCI node or to the MAC node
  // shows up here. The inequality below then proves that the first NIC does not share it.
  EXPECT_EQ(FormatDevicePath(static_cast<EFI_DEVICE_PATH_PROTOCOL *>(second)),
            u"PciRoot(0x0)/Pci(0x1C,0x1)/Pci(0x0,0x0)/MAC(0256584F0011,0x1)");
  EXPECT_FALSE(DevicePathEqual(static_cast<EFI_DEVICE_PATH_PROTOCOL *>(first),
                               static_cast<EFI_DEVICE_PATH_PROTOCOL *>(second)));
}

// A refused destroy must leave the child as it was, so the handle is checked after the refusal.
// CloseChild then succeeds on the same handle, which shows that the open, and not the child
// itself, was in the way.
TEST_F(NicTest, DestroyChildRefusesAChildStillOpenedByDriver) {
  EFI_SERVICE_BINDING_PROTOCOL *tcp = Binding(1, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID);
  EFI_HANDLE child = nullptr;
  OpenChild<EFI_TCP4_PROTOCOL>(1, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID, &child);
  EXPECT_EQ(tcp->DestroyChild(tcp, child), EFI_ACCESS_DENIED);
  EXPECT_TRUE(platform().Handles().IsHandle(child));

  // The error tells the cases apart: null is a bad argument, while a live handle from elsewhere,
  // or one already destroyed, is unsupported.
  EXPECT_EQ(tcp->DestroyChild(tcp, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(tcp->DestroyChild(tcp, Nic(0)), EFI_UNSUPPORTED);  // not a child of this binding
  EXPECT_EQ(CloseChild(1, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_TCP4_PROTOCOL_GUID, child), EFI_SUCCESS);
  EXPECT_FALSE(platform().Handles().IsHandle(child));
  EXPECT_EQ(tcp->DestroyChild(tcp, child), EFI_UNSUPPORTED);  // already gone
}

TEST_F(NicTest, CreateChildOnAGivenHandleAddsTheProtocolThere) {
  EFI_SERVICE_BINDING_PROTOCOL *udp = Binding(0, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID);
  // Static, because the handle database keeps this address as the fake protocol's interface until
  // the fixture is torn down, which happens after the test body has returned.
  static UINT8 marker;
  EFI_HANDLE handle = InstallFakeProtocol({0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}}, &marker);
  // CreateChild reads this variable as well as writing it: null asks for a new handle, while an
  // existing handle gets the protocol added to it. It must therefore be set before the call.
  EFI_HANDLE child = handle;
  ASSERT_EQ(udp->CreateChild(udp, &child), EFI_SUCCESS);
  EXPECT_EQ(child, handle);
  EFI_GUID guid = EFI_UDP4_PROTOCOL_GUID;
  VOID *iface = nullptr;
  EXPECT_EQ(bs()->HandleProtocol(handle, &guid, &iface), EFI_SUCCESS);
  EXPECT_EQ(udp->DestroyChild(udp, child), EFI_SUCCESS);
  EXPECT_TRUE(platform().Handles().IsHandle(handle));  // the other protocol stays
}

// Two receives are left queued towards a peer that never answers, then the child is destroyed
// under them. Both events must fire and both statuses must become EFI_ABORTED, or a driver waiting
// on a token would wait for ever.
TEST_F(NicTest, DestroyingAChildEndsItsTokensWithAborted) {
  EFI_HANDLE child = nullptr;
  auto *udp = OpenChild<EFI_UDP4_PROTOCOL>(0, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_PROTOCOL_GUID, &child);
  EFI_UDP4_CONFIG_DATA config{};
  config.StationAddress = host::Ipv4(192, 0, 2, 10);
  config.SubnetMask = host::Ipv4(255, 255, 255, 0);
  config.RemoteAddress = host::Ipv4(127, 0, 0, 1);
  config.RemotePort = 9;  // discard: nothing answers
  ASSERT_EQ(udp->Configure(udp, &config), EFI_SUCCESS);
  bool first = false;
  bool second = false;
  EFI_UDP4_COMPLETION_TOKEN a{FlagEvent(&first), EFI_SUCCESS, {}};
  EFI_UDP4_COMPLETION_TOKEN b{FlagEvent(&second), EFI_SUCCESS, {}};
  ASSERT_EQ(udp->Receive(udp, &a), EFI_SUCCESS);
  ASSERT_EQ(udp->Receive(udp, &b), EFI_SUCCESS);
  // Queuing the same token twice is refused without disturbing the first request: its status is
  // still the EFI_NOT_READY it was given when queued.
  EXPECT_EQ(udp->Receive(udp, &a), EFI_ACCESS_DENIED);  // already queued
  EXPECT_EQ(a.Status, EFI_NOT_READY);

  // There is no Poll between this call and the checks, so the aborts have to be delivered before
  // CloseChild returns.
  EXPECT_EQ(CloseChild(0, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_PROTOCOL_GUID, child), EFI_SUCCESS);
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(a.Status, EFI_ABORTED);
  EXPECT_EQ(b.Status, EFI_ABORTED);
}

TEST_F(NicTest, Ip4ChildrenOpenButSupportNothing) {
  EFI_HANDLE child = nullptr;
  auto *ip4 = OpenChild<EFI_IP4_PROTOCOL>(0, EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_IP4_PROTOCOL_GUID, &child);
  ASSERT_NE(ip4, nullptr);
  EFI_IP4_CONFIG_DATA config{};
  EFI_IP4_MODE_DATA mode{};
  EFI_IPv4_ADDRESS any{};
  // The zeroed structures and the null token passed below are never judged: the answer is
  // EFI_UNSUPPORTED whatever the arguments.
  EXPECT_EQ(ip4->Configure(ip4, &config), EFI_UNSUPPORTED);
  EXPECT_EQ(ip4->GetModeData(ip4, &mode, nullptr, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(ip4->Routes(ip4, FALSE, &any, &any, &any), EFI_UNSUPPORTED);
  EXPECT_EQ(ip4->Transmit(ip4, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(ip4->Poll(ip4), EFI_UNSUPPORTED);
  EXPECT_EQ(CloseChild(0, EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_IP4_PROTOCOL_GUID, child), EFI_SUCCESS);
}

TEST_F(NicTest, Ip4ConfigReportsTheStaticAddressAndDefaultRoute) {
  EFI_GUID guid = EFI_IP4_CONFIG_PROTOCOL_GUID;
  VOID *iface = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(Nic(1), &guid, &iface), EFI_SUCCESS);
  auto *config = static_cast<EFI_IP4_CONFIG_PROTOCOL *>(iface);
  // Starting from zero makes the later call fail with EFI_BUFFER_TOO_SMALL and write the needed
  // size here. Before Start the same call reports EFI_NOT_STARTED instead.
  UINTN size = 0;
  EXPECT_EQ(config->GetData(config, &size, nullptr), EFI_NOT_STARTED);

  bool done = false;
  bool reconfig = false;
  ASSERT_EQ(config->Start(config, FlagEvent(&done), FlagEvent(&reconfig)), EFI_SUCCESS);
  // The address is static, so Start has nothing to wait for and signals the done event before it
  // returns.
  EXPECT_TRUE(done);
  EXPECT_EQ(config->Start(config, FlagEvent(&done), FlagEvent(&reconfig)), EFI_ACCESS_DENIED);

  ASSERT_EQ(config->GetData(config, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  // The size covers the fixed structure plus one route entry, so the caller supplies a single
  // buffer for both.
  ASSERT_EQ(size, sizeof(EFI_IP4_IPCONFIG_DATA) + sizeof(EFI_IP4_ROUTE_TABLE));
  std::vector<UINT8> buffer(size);
  auto *data = reinterpret_cast<EFI_IP4_IPCONFIG_DATA *>(buffer.data());
  ASSERT_EQ(config->GetData(config, &size, data), EFI_SUCCESS);
  EXPECT_TRUE(host::SameIpv4(data->StationAddress, host::Ipv4(192, 0, 2, 11)));
  EXPECT_TRUE(host::SameIpv4(data->SubnetMask, host::Ipv4(255, 255, 255, 0)));
  ASSERT_EQ(data->RouteTableSize, 1u);
  EXPECT_TRUE(host::SameIpv4(data->RouteTable[0].GatewayAddress, host::Ipv4(192, 0, 2, 1)));
  // A zero mask matches every destination, which is what makes this entry the default route.
  EXPECT_TRUE(host::IsZeroIpv4(data->RouteTable[0].SubnetMask));

  EXPECT_EQ(config->Stop(config), EFI_SUCCESS);
  EXPECT_EQ(config->Stop(config), EFI_NOT_STARTED);
}

// Clearing the station address in the NIC's options leaves both NICs without one, while their
// handles and protocols are still installed.
class NicWithoutAddressTest : public NetFixture {
  void CustomizeNic(int index, host::NicOptions &nic) override { nic.stationAddress = {}; }
};

TEST_F(NicWithoutAddressTest, HasNoAddressToReportOrDefaultTo) {
  EFI_GUID guid = EFI_IP4_CONFIG_PROTOCOL_GUID;
  VOID *iface = nullptr;
  ASSERT_EQ(bs()->HandleProtocol(Nic(0), &guid, &iface), EFI_SUCCESS);
  auto *config = static_cast<EFI_IP4_CONFIG_PROTOCOL *>(iface);
  bool done = false;
  // One flag serves both events, so the check below covers the done and the reconfigure event
  // together.
  EXPECT_EQ(config->Start(config, FlagEvent(&done), FlagEvent(&done)), EFI_UNSUPPORTED);
  EXPECT_FALSE(done);

  EFI_HANDLE child = nullptr;
  auto *udp = OpenChild<EFI_UDP4_PROTOCOL>(0, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID, EFI_UDP4_PROTOCOL_GUID, &child);
  EFI_UDP4_CONFIG_DATA data{};
  data.UseDefaultAddress = TRUE;
  EXPECT_EQ(udp->Configure(udp, &data), EFI_NO_MAPPING);
}

// The map is built on its own, without a platform, so its log holds nothing but what the map
// writes.
TEST(PortMapTest, EntriesMayOnlyNameLoopback) {
  host::StatusCodeLog log;
  host::PortMap map(log);
  const host::NetEndpoint server{host::Ipv4(192, 0, 2, 53), 53};
  EXPECT_EQ(map.Add(server, {host::Ipv4(10, 0, 0, 1), 53}), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(log.Contains("127.0.0.0/8"));
  EXPECT_FALSE(map.ToHost(server).has_value());

  ASSERT_EQ(map.Add(server, {host::Ipv4(127, 0, 0, 2), 5353}), EFI_SUCCESS);
  EXPECT_EQ(*map.ToHost(server), (host::NetEndpoint{host::Ipv4(127, 0, 0, 2), 5353}));
  EXPECT_EQ(map.ToDriver({host::Ipv4(127, 0, 0, 2), 5353}), server);
  // Loopback remotes need no entry; others have none.
  EXPECT_EQ(*map.ToHost({host::Ipv4(127, 0, 0, 1), 80}), (host::NetEndpoint{host::Ipv4(127, 0, 0, 1), 80}));
  EXPECT_FALSE(map.ToHost({host::Ipv4(8, 8, 8, 8), 53}).has_value());
}

}  // namespace
}  // namespace vexo::test
