// Cable_Init: a DHCP4 child of the device asks for mask, router and name server, waits for the
// lease (polled every 500 ms, bounded by the clock and by the number of stalls), hands the
// lease over and destroys the child.
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/net/NetCableProtocol.h"

namespace vexo {
namespace {

// Context is the done byte in Cable_Init's stack frame, so the event must be closed before that
// function returns. The notification sets the byte and does no other work, leaving the lease to be
// read by the waiting code.
VOID EFIAPI OnDhcpComplete(EFI_EVENT Event, VOID *Context) { *(UINT8 *)Context = 1; }

// A failed clock read counts as second 0. If the clock fails at each read, the second does not
// change and the stall limit in WaitForLease ends the wait instead.
UINT8 ClockSecond() {
  EFI_TIME time = {};
  if (EFI_ERROR(gRT->GetTime(&time, nullptr))) time = {};
  return time.Second;
}

// Waits for the completion flag: EFI_SUCCESS, or EFI_TIMEOUT after more than 10 changes of the
// clock's second or 22 stalls, whichever comes first.
EFI_STATUS WaitForLease(const UINT8 *Done) {
  UINT8 second = ClockSecond();
  UINTN changes = 0;
  // Changes of the second are counted rather than subtracted, so the step from 59 to 0 is one
  // change like the others. With 500 ms stalls, 22 stalls are about 11 seconds; a clock that ticks
  // normally reaches its 11th change at around the same time. The flag is tested before the
  // limits, so a lease that arrives during the last stall still succeeds.
  for (UINTN stalls = 0; !*Done; ++stalls) {
    const UINT8 now = ClockSecond();
    if (now != second) {
      second = now;
      ++changes;
    }
    if (changes > kCableWaitSecondChanges || stalls >= kCableWaitStalls) {
      DebugPrint(kDebugError, u"Cable_Init timeout fail -%r!", EFI_TIMEOUT);
      return EFI_TIMEOUT;
    }
    gBS->Stall(kCableWaitStallMicros);
  }
  return EFI_SUCCESS;
}

VOID LogAddress(const EFI_IPv4_ADDRESS &A) {
  DebugPrint(kDebugInfo, u"    %d.%d.%d.%d", A.Addr[0], A.Addr[1], A.Addr[2], A.Addr[3]);
}

// The lease into the caller's record: address, mask and one default route via the router.
EFI_STATUS TakeLease(EFI_DHCP4_PROTOCOL *Dhcp, NetIpConfig *IpConfig) {
  EFI_DHCP4_MODE_DATA mode = {};
  EFI_STATUS status = Dhcp->GetModeData(Dhcp, &mode);
  if (EFI_ERROR(status)) return status;
  // The completion flag is not taken as proof of a lease: the child must also report the bound
  // state. Up to this point and through the allocation below, a failure leaves the caller's record
  // unchanged.
  if (mode.State != Dhcp4Bound) return EFI_NO_MAPPING;
  auto *route = (EFI_IP4_ROUTE_TABLE *)AllocateZeroPool(sizeof(EFI_IP4_ROUTE_TABLE));
  if (route == nullptr) return EFI_OUT_OF_RESOURCES;
  route->GatewayAddress = mode.RouterAddress;
  IpConfig->ClientAddress = mode.ClientAddress;
  IpConfig->SubnetMask = mode.SubnetMask;
  IpConfig->RouteTableSize = 1;
  IpConfig->RouteTable = route;
  DebugPrint(kDebugInfo, u"Cable_Init start success:");
  LogAddress(mode.ClientAddress);
  LogAddress(mode.SubnetMask);
  LogAddress(mode.RouterAddress);
  return EFI_SUCCESS;
}

// Configures the child with the Parameter Request List and starts it with the completion event.
EFI_STATUS StartDhcp(EFI_DHCP4_PROTOCOL *Dhcp, UINT8 *Done, EFI_EVENT *Completion) {
  EFI_DHCP4_MODE_DATA mode = {};
  Dhcp->GetModeData(Dhcp, &mode);
  UINT8 request[] = {55, 3, 1, 3, 6};  // subnet mask, router, domain name server
  EFI_DHCP4_PACKET_OPTION *options[] = {(EFI_DHCP4_PACKET_OPTION *)request};
  // The child's current configuration is the starting point and just the option list is replaced,
  // so the other settings stay as the driver reported them.
  EFI_DHCP4_CONFIG_DATA config = mode.ConfigData;
  config.OptionCount = 1;
  config.OptionList = options;
  EFI_STATUS status = Dhcp->Configure(Dhcp, &config);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Cable_Init DHCP configurature fail -%r!", status);
    return status;
  }
  // The event goes out through Completion even if Start fails below; Cable_Init closes it on both
  // paths.
  status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnDhcpComplete, Done, Completion);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Cable_Init create event fail -%r!", status);
    return status;
  }
  *Done = 0;
  // With a completion event given, Start returns at once and the exchange runs in the background.
  // That is why the flag is cleared first and why WaitForLease has to follow.
  status = Dhcp->Start(Dhcp, *Completion);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Cable_Init start fail -%r!", status);
  return status;
}

}  // namespace

NetCableProtocol MakeNetCableProtocol() { return {nullptr, CableDeviceHandle, Cable_Init, CableStop}; }

// On success the handle buffer comes from pool memory and belongs to the caller, who must free it.
EFI_STATUS EFIAPI CableDeviceHandle(NetCableProtocol *This, UINTN *Count, EFI_HANDLE **Handles) {
  EFI_STATUS status = gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID),
                                              nullptr, Count, Handles);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Locate Handle Buffer support Ip4 Config2 = %r", status);
  return status;
}

EFI_STATUS EFIAPI Cable_Init(NetCableProtocol *This, EFI_HANDLE DeviceHandle, NetIpConfig *IpConfig) {
  if (This == nullptr || DeviceHandle == nullptr || IpConfig == nullptr) {
    DebugPrint(kDebugError, u"Cable_Init invalid parameters!");
    return EFI_INVALID_PARAMETER;
  }
  EFI_GUID bindingGuid = EFI_DHCP4_SERVICE_BINDING_PROTOCOL_GUID;
  EFI_GUID dhcpGuid = EFI_DHCP4_PROTOCOL_GUID;
  EFI_SERVICE_BINDING_PROTOCOL *binding = nullptr;
  EFI_HANDLE child = nullptr;
  EFI_STATUS status = gBS->OpenProtocol(DeviceHandle, &bindingGuid, (VOID **)&binding, This->ImageHandle, nullptr,
                                        EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  if (!EFI_ERROR(status)) status = binding->CreateChild(binding, &child);
  // A success status with a null child is turned into an error, so the code below can rely on a
  // real handle.
  if (!EFI_ERROR(status) && child == nullptr) status = EFI_LOAD_ERROR;
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Cable_Init create service child fail -%r!", status);
    return status;
  }
  EFI_DHCP4_PROTOCOL *dhcp = nullptr;
  status = gBS->OpenProtocol(child, &dhcpGuid, (VOID **)&dhcp, This->ImageHandle, child, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (!EFI_ERROR(status) && dhcp == nullptr) status = EFI_LOAD_ERROR;
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Cable_Init open protocol fail -%r!", status);
    return status;
  }

  EFI_EVENT completion = nullptr;
  UINT8 done = 0;
  EFI_DHCP4_MODE_DATA mode = {};
  dhcp->GetModeData(dhcp, &mode);
  // The device may already hold a lease when the new child is made. It is then read directly, and
  // no event or wait is needed.
  if (mode.State == Dhcp4Bound) {
    DebugPrint(kDebugInfo, u"Cable_Init DHCP already complete!");
    status = TakeLease(dhcp, IpConfig);
  } else {
    status = StartDhcp(dhcp, &done, &completion);
    // Each step runs just when the one before succeeded, so status keeps the first failure and the
    // cleanup below is shared by both outcomes.
    if (!EFI_ERROR(status)) status = WaitForLease(&done);
    if (!EFI_ERROR(status)) status = TakeLease(dhcp, IpConfig);
  }

  // Teardown runs in reverse order: the event, whose context is the local done byte, then the
  // protocol opened on the child, then the child itself.
  if (completion != nullptr) gBS->CloseEvent(completion);
  gBS->CloseProtocol(child, &dhcpGuid, This->ImageHandle, child);
  // The result of this open stays out of status, so a problem during cleanup cannot hide whether
  // the lease was obtained.
  if (!EFI_ERROR(gBS->OpenProtocol(DeviceHandle, &bindingGuid, (VOID **)&binding, This->ImageHandle, nullptr,
                                   EFI_OPEN_PROTOCOL_GET_PROTOCOL))) {
    binding->DestroyChild(binding, child);
  }
  return status;
}

// Reads nothing from This and reports success, so it may be called whether or not a lease was
// taken.
EFI_STATUS EFIAPI CableStop(NetCableProtocol *This) { return EFI_SUCCESS; }

}  // namespace vexo
