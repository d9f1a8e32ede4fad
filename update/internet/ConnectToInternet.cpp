// Bringing the connection up by its type (DHCP, PPPoE or fixed addresses) on the device at
// the device index, resolving the update server (timeouts retried through the public
// resolver) and connecting to it. A failing step is recorded with its status and, except where
// the fixed type hands it back, ends on the status panel.
#include <uefi/Tcp4.h>
#include <uefi/Udp4.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/format/WideFormat.h"
#include "update/UpdateState.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/net/NetGlobals.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo::update {
namespace {

// Counts repeats, not queries: Resolve stops once retries reaches 2, so a name that keeps timing
// out is asked for three times.
constexpr UINTN kDnsRetries = 2;
constexpr EFI_IPv4_ADDRESS kHostMask = {{255, 255, 255, 255}};

InternetUpdateState &Flow() { return gUpdate.Internet; }

// The failing step into the status text, and to the log.
VOID Record(const CHAR16 *Format, EFI_STATUS Status) {
  // StatusText is overwritten on each call, so it holds the latest failure only. Format needs one
  // %r, which takes Status.
  FormatWideText(Flow().StatusText, Format, Status);
  DebugPrint(kDebugError, u"%s\n", (const CHAR16 *)Flow().StatusText);
}

// Hands Status back unchanged, so a step can record, report and return in one statement. The text
// is written before ReportNetworkStatus runs.
EFI_STATUS Fail(const CHAR16 *Format, EFI_STATUS Status, NetworkStatus Kind) {
  Record(Format, Status);
  ReportNetworkStatus(Kind);
  return Status;
}

// Null for a list that was never filled or is too short: index 1 with a Count of 1 gives null, so
// callers need no bounds check of their own.
EFI_HANDLE DeviceAt(const DeviceList &List, UINTN Index) {
  return List.Handles != nullptr && Index < List.Count ? List.Handles[Index] : nullptr;
}

BOOLEAN Carries(EFI_HANDLE Handle, const EFI_GUID &Guid) {
  VOID *found = nullptr;
  return Handle != nullptr &&
         !EFI_ERROR(gBS->HandleProtocol(Handle, const_cast<EFI_GUID *>(&Guid), &found)) && found != nullptr;
}

// The device a client runs on: the connected one when it carries the client's service
// binding, else its own list's entry at the device index (null when the list has none).
EFI_HANDLE ClientDevice(const DeviceList &List, const EFI_GUID &Binding) {
  InternetUpdateState &flow = Flow();
  if (Carries(flow.ConnectedDevice, Binding)) return flow.ConnectedDevice;
  return DeviceAt(List, flow.DeviceIndex);
}

// A list from an earlier attempt goes before the interface lists again.
VOID ForgetDevices(DeviceList *List) {
  // Frees the array of handles, not the devices behind them. With the pointer cleared, DeviceAt
  // yields null until the list is filled again.
  FreeAndClear(&List->Handles);
  List->Count = 0;
}

VOID ReleaseLeaseRoutes() {
  InternetUpdateState &flow = Flow();
  // RouteTable is either a pool block or the address of FixedRoute, which is a member of the state
  // and must not reach FreePool. Clearing IpConfig afterwards drops the pointer, so a second call
  // frees nothing twice.
  if (flow.IpConfig.RouteTable != nullptr && flow.IpConfig.RouteTable != &flow.FixedRoute) {
    FreeAndClear(&flow.IpConfig.RouteTable);
  }
  flow.IpConfig = {};
}

// Tries the first cable device, and the second only when exactly two are listed; with three,
// device 0 is the only one tried. DeviceIndex stays on the device that was started, since
// ClientDevice may use it later to index the DNS and HTTP lists.
EFI_STATUS ConnectDhcp() {
  InternetUpdateState &flow = Flow();
  NetCableProtocol *cable = flow.Cable;
  ForgetDevices(&flow.CableDevices);
  EFI_STATUS status = cable->DeviceHandle(cable, &flow.CableDevices.Count, &flow.CableDevices.Handles);
  if (EFI_ERROR(status)) return Fail(u"vexocable->DeviceHandle = %r", status, NetworkStatus::ConnectionFailed);
  flow.DeviceIndex = 0;
  // Has to come before Start, which is given IpConfig to fill: the route table of an earlier lease
  // would otherwise lose its last pointer.
  ReleaseLeaseRoutes();
  EFI_HANDLE device = DeviceAt(flow.CableDevices, 0);
  status = device != nullptr ? cable->Start(cable, device, &flow.IpConfig) : EFI_NOT_FOUND;
  if (EFI_ERROR(status) && flow.CableDevices.Count == 2) {
    flow.DeviceIndex = 1;
    device = DeviceAt(flow.CableDevices, 1);
    status = cable->Start(cable, device, &flow.IpConfig);
  }
  if (EFI_ERROR(status)) return Fail(u"vexocable->Start = %r", status, NetworkStatus::ConnectionFailed);
  flow.ConnectedDevice = device;
  flow.StationAddress = flow.IpConfig.ClientAddress;
  flow.SubnetMask = flow.IpConfig.SubnetMask;
  // The lease's name server is not asked: the public resolver of the build settings is.
  flow.PrimaryDns = GetUpdateBuildSettings().PublicResolver;
  return EFI_SUCCESS;
}

EFI_STATUS InitPppoeOn(UINTN Index) {
  InternetUpdateState &flow = Flow();
  // Index and device are stored before PPPOEInit, so after a failure they still name the device
  // last tried. ConnectPppoe reads DeviceIndex to tell whether the second device is still untried.
  flow.DeviceIndex = (UINT8)Index;
  EFI_HANDLE device = DeviceAt(flow.PppoeDevices, Index);
  if (device == nullptr) return EFI_NOT_FOUND;
  flow.ConnectedDevice = device;
  return flow.Pppoe->PPPOEInit(flow.Pppoe, device, &flow.PppoeState, flow.Config);
}

// Discovery, then Session when it succeeds. *SessionRan tells which one failed.
EFI_STATUS RunPppoe(BOOLEAN *SessionRan) {
  InternetUpdateState &flow = Flow();
  *SessionRan = FALSE;
  EFI_STATUS status = flow.Pppoe->Discovery(flow.Pppoe, flow.PppoeState);
  if (EFI_ERROR(status)) return status;
  *SessionRan = TRUE;
  return flow.Pppoe->Session(flow.Pppoe, flow.PppoeState, &flow.StationAddress, &flow.PrimaryDns);
}

// Falls back to the second device at two points: when PPPOEInit fails on the first, and when the
// first initialises but its discovery or session fails. The second device is never run twice,
// because the later fallback requires DeviceIndex 0.
EFI_STATUS ConnectPppoe() {
  InternetUpdateState &flow = Flow();
  NetPppoeProtocol *pppoe = flow.Pppoe;
  ForgetDevices(&flow.PppoeDevices);
  EFI_STATUS status = pppoe->DeviceHandle(pppoe, &flow.PppoeDevices.Count, &flow.PppoeDevices.Handles);
  if (EFI_ERROR(status)) return Fail(u"vexopppoe->DeviceHandle = %r", status, NetworkStatus::ConnectionFailed);
  // Must precede FillPppoeConfig: stopping also wipes the record, which would destroy a freshly
  // filled one.
  StopPppoe();
  status = FillPppoeConfig(flow.Account, flow.Password, &flow.Config);
  if (EFI_ERROR(status)) return Fail(u"vexopppoe->PPPOEInit = %r", status, NetworkStatus::ConnectionFailed);
  const BOOLEAN two = flow.PppoeDevices.Count == 2;
  status = InitPppoeOn(0);
  if (EFI_ERROR(status) && two) status = InitPppoeOn(1);
  if (EFI_ERROR(status)) {
    StopPppoe();
    return Fail(u"vexopppoe->PPPOEInit = %r", status, NetworkStatus::ConnectionFailed);
  }
  BOOLEAN sessionRan = FALSE;
  status = RunPppoe(&sessionRan);
  // DeviceIndex is 1 here if initialisation already moved on to the second device; then no device
  // is left and the failure is reported below.
  if (EFI_ERROR(status) && two && flow.DeviceIndex == 0) {
    // Again on the second device; the first one's session is ended before.
    StopPppoe();
    // StopPppoe wiped the record, so it is built again from the typed entries. These are still
    // there because ConnectToInternet wipes them only after all steps have returned.
    status = FillPppoeConfig(flow.Account, flow.Password, &flow.Config);
    if (!EFI_ERROR(status)) status = InitPppoeOn(1);
    if (EFI_ERROR(status)) {
      StopPppoe();
      return Fail(u"vexopppoe->PPPOEInit = %r", status, NetworkStatus::ConnectionFailed);
    }
    status = RunPppoe(&sessionRan);
    if (EFI_ERROR(status) && !sessionRan) {
      // Configure with a null configuration resets the managed network instance and ends its
      // reception.
      if (flow.PppoeState != nullptr && flow.PppoeState->Mnp != nullptr) {
        flow.PppoeState->Mnp->Configure(flow.PppoeState->Mnp, nullptr);
      }
      return Fail(u"vexopppoe->Discovery = %r", status, NetworkStatus::ConnectionLost);
    }
  } else if (EFI_ERROR(status) && !sessionRan) {
    StopPppoe();
    return Fail(u"vexopppoe->PPPOEInit = %r", status, NetworkStatus::ConnectionFailed);
  }
  // A failed discovery has already returned in either branch above, so an error that gets here
  // came from Session.
  if (EFI_ERROR(status)) return Fail(u"vexopppoe->Session = %r", status, NetworkStatus::ConnectionLost);
  // The account is not needed once the session stands.
  WipePppoeRecord();
  // Session delivers an address and a name server but no mask. A host mask leaves no neighbours on
  // the link, which fits a point-to-point connection.
  flow.SubnetMask = kHostMask;
  flow.IpConfig = {};
  return EFI_SUCCESS;
}

// The four octets of one address as dotted text, converted by the HTTP client.
VOID OctetsToAddress(UINTN First, EFI_IPv4_ADDRESS *Address) {
  InternetUpdateState &flow = Flow();
  CHAR16 text[16];
  FormatWideText(text, u"%d.%d.%d.%d", (UINTN)flow.Octets[First], (UINTN)flow.Octets[First + 1],
                 (UINTN)flow.Octets[First + 2], (UINTN)flow.Octets[First + 3]);
  flow.Http->StrToIPv4Address(text, Address);
}

// Nothing is sent here, so this step succeeds with whatever was typed; wrong values first show
// when Resolve or ConnectServer uses them.
EFI_STATUS ConnectFixed() {
  InternetUpdateState &flow = Flow();
  // Octets holds four addresses in a row: 0 to 3 station, 4 to 7 mask, 8 to 11 gateway, 12 to 15
  // name server.
  OctetsToAddress(0, &flow.StationAddress);
  OctetsToAddress(4, &flow.SubnetMask);
  OctetsToAddress(8, &flow.Gateway);
  OctetsToAddress(12, &flow.PrimaryDns);
  flow.ConnectedDevice = DeviceAt(flow.ConfigDevices, flow.DeviceIndex);
  ReleaseLeaseRoutes();
  // Destination and mask of zero match every address, which makes this the default route through
  // the gateway.
  flow.FixedRoute = {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}, flow.Gateway};
  // The single route lives in the state itself, which is why ReleaseLeaseRoutes compares against
  // its address before freeing.
  flow.IpConfig = {flow.StationAddress, flow.SubnetMask, 1, &flow.FixedRoute};
  return EFI_SUCCESS;
}

EFI_STATUS Resolve() {
  InternetUpdateState &flow = Flow();
  NetDnsProtocol *dns = flow.Dns;
  ForgetDevices(&flow.DnsDevices);
  EFI_STATUS status = dns->DNSDeviceHandle(dns, &flow.DnsDevices.Count, &flow.DnsDevices.Handles);
  // DNS runs over UDP, so the device must carry the UDP4 service binding; ConnectServer asks for
  // TCP4 in the same way.
  EFI_HANDLE device = EFI_ERROR(status) ? nullptr : ClientDevice(flow.DnsDevices, EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID);
  if (device == nullptr) {
    // The listing can succeed without offering a usable device; the status then has to become an
    // error, or the caller would go on to ConnectServer.
    if (!EFI_ERROR(status)) status = EFI_NOT_FOUND;
    gBS->CloseProtocol(flow.InterfaceHandle, const_cast<EFI_GUID *>(&kNetDnsProtocolGuid), gImageHandle,
                       flow.InterfaceHandle);
    // With Dns null, ConnectSteps answers EFI_NOT_READY until the interface has been set again.
    flow.Dns = nullptr;
    return Fail(u"vexodns->DNSDeviceHandle = %r", status, NetworkStatus::ConnectionLost);
  }
  // Both globals are set before DNSInit. After DHCP, PrimaryDns already is the public resolver, so
  // a retry there asks the same server again.
  gDnsServerAddress = flow.PrimaryDns;
  gStationAddress = flow.StationAddress;
  // PPPoE has no route table: ConnectPppoe leaves IpConfig empty, and null is passed in its place.
  NetIpConfig *routes = flow.Type == ConnectionType::Pppoe ? nullptr : &flow.IpConfig;
  for (UINTN retries = 0;; ++retries) {
    status = dns->DNSInit(dns, &flow.Resolver, &flow.SubnetMask);
    if (EFI_ERROR(status)) return Fail(u"vexodns->DNSInit = %r", status, NetworkStatus::ConnectionLost);
    status = dns->DNSConnect(dns, device, routes, flow.Resolver);
    if (EFI_ERROR(status)) return Fail(u"vexodns->DNSConnect = %r", status, NetworkStatus::ConnectionLost);
    status = dns->GetIPbyName(dns, flow.Resolver, const_cast<CHAR8 *>(flow.ServerHost != nullptr ? flow.ServerHost : ""));
    // Only a timeout is retried; any other error, like success, leaves the loop at once. Each
    // retry repeats DNSInit and DNSConnect, now with the public resolver.
    if (status != EFI_TIMEOUT || retries >= kDnsRetries) break;
    gDnsServerAddress = GetUpdateBuildSettings().PublicResolver;
  }
  if (EFI_ERROR(status)) {
    // Only a failed lookup is handed back without the panel; the other failures in this function
    // show it for the fixed type too.
    if (flow.Type == ConnectionType::Fixed) {
      Record(u"vexodns->GetIPbyName = %r", status);
      return status;
    }
    return Fail(u"vexodns->GetIPbyName = %r", status, NetworkStatus::ConnectionLost);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ConnectServer() {
  InternetUpdateState &flow = Flow();
  NetHttpProtocol *http = flow.Http;
  ForgetDevices(&flow.HttpDevices);
  EFI_STATUS status = http->DeviceHandle(http, &flow.HttpDevices.Count, &flow.HttpDevices.Handles);
  EFI_HANDLE device = EFI_ERROR(status) ? nullptr : ClientDevice(flow.HttpDevices, EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID);
  if (device == nullptr) {
    if (!EFI_ERROR(status)) status = EFI_NOT_FOUND;
    return Fail(u"vexohttp->DeviceHandle = %r", status, NetworkStatus::ConnectionLost);
  }
  // HTTPInit gets pointers to copies, so the addresses in the state stay as the connection step
  // set them.
  EFI_IPv4_ADDRESS station = flow.StationAddress, mask = flow.SubnetMask;
  status = http->HTTPInit(http, &flow.Session, &station, &mask);
  if (EFI_ERROR(status)) return Fail(u"vexohttp->HTTPInit = %r", status, NetworkStatus::ConnectionLost);
  status = http->HTTPConnect(http, device, flow.Type == ConnectionType::Pppoe ? nullptr : &flow.IpConfig, flow.Session);
  if (EFI_ERROR(status)) return Fail(u"vexohttp->HTTPConnect = %r", status, NetworkStatus::ConnectionLost);
  // The HTTP client and the download interface share this one session, set only after HTTPConnect
  // succeeded.
  http->Session = flow.Session;
  flow.Download->Session = flow.Session;
  // A warning is handed back as it is; the connection stands all the same.
  flow.ConnectedType = flow.Type;
  flow.Connected = 1;
  return status;
}

// The order is fixed: the step for the type sets the station address, mask, name server and
// IpConfig that Resolve and ConnectServer read. All five interfaces are required whatever the
// type.
EFI_STATUS ConnectSteps() {
  InternetUpdateState &flow = Flow();
  if (flow.Dns == nullptr || flow.Http == nullptr || flow.Pppoe == nullptr || flow.Cable == nullptr ||
      flow.Download == nullptr) {
    return Fail(u"InstallNetworkInterfaces = %r", EFI_NOT_READY, NetworkStatus::ConnectionFailed);
  }
  EFI_STATUS status = EFI_UNSUPPORTED;
  switch (flow.Type) {
    case ConnectionType::Dhcp: status = ConnectDhcp(); break;
    case ConnectionType::Pppoe: status = ConnectPppoe(); break;
    case ConnectionType::Fixed: status = ConnectFixed(); break;
    // Returns without a status text or panel, unlike the failures of the other types.
    case ConnectionType::None: return EFI_UNSUPPORTED;
  }
  if (EFI_ERROR(status)) return status;
  status = Resolve();
  if (EFI_ERROR(status)) return status;
  return ConnectServer();
}

}  // namespace

EFI_STATUS ConnectToInternet() {
  // The steps sit in a function of their own so that each of their many returns passes the wipe
  // below, on success as on failure.
  const EFI_STATUS status = ConnectSteps();
  // The typed entries serve one attempt.
  WipeNetworkSecrets();
  return status;
}

}  // namespace vexo::update
