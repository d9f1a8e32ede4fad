// The PPPoE client's life: PPPOEInit (MNP and IP4 children, the records, the PPP environment and
// the 0.5 s timer), Discovery's wait, the timer's resends and checks, and Stop.
#include <cstring>

#include "engine/core/BoardBusAccess.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/net/NetPppoeProtocol.h"
#include "update/net/NetWait.h"
#include "update/net/PppoeFrame.h"
#include "update/net/VexoPppoeData.h"

namespace vexo {
namespace {

// Carries a PPPoE connection from opening the network device to releasing it. PPPOEInit builds the
// service record, the PPP environment and a periodic timer; Discovery then sends the first PADI
// and polls until a session opens or the attempt fails, and PppoeStop undoes the setup. Progress
// is shared through PPPOEState and FailureCode in the service record: the receive and timer
// callbacks run at TPL_CALLBACK while Discovery's loop watches both fields. The service name, AC
// name and cookie hang off the caller's PppoeConfig and are freed by PPPOETerminate.
EFI_GUID gMnpBinding = EFI_MANAGED_NETWORK_SERVICE_BINDING_PROTOCOL_GUID;
EFI_GUID gMnpProtocol = EFI_MANAGED_NETWORK_PROTOCOL_GUID;
EFI_GUID gIp4Binding = EFI_IP4_SERVICE_BINDING_PROTOCOL_GUID;
EFI_GUID gIp4Protocol = EFI_IP4_PROTOCOL_GUID;

// The scan stops one short of the field size, so a field without a zero byte yields
// kPppoeLoginFieldSize - 1 and its last byte is not read.
UINT8 FieldLength(const CHAR8 *Field) {
  UINT8 n = 0;
  while (n < kPppoeLoginFieldSize - 1 && Field[n] != 0) ++n;
  return n;
}

// A child of Binding with Protocol opened BY_DRIVER; each failure logs its line.
EFI_STATUS OpenChild(PPPOEService *Service, EFI_HANDLE Device, EFI_GUID *BindingGuid, EFI_GUID *ProtocolGuid,
                     EFI_SERVICE_BINDING_PROTOCOL **Binding, EFI_HANDLE *Child, VOID **Interface,
                     const CHAR16 *LocateFail, const CHAR16 *CreateFail, const CHAR16 *OpenFail) {
  EFI_STATUS status = gBS->HandleProtocol(Device, BindingGuid, (VOID **)Binding);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, LocateFail, status);
    return status;
  }
  status = (*Binding)->CreateChild(*Binding, Child);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, CreateFail, status);
    return status;
  }
  // The agent is the image handle and the controller is the child itself; ReleaseChild has to pass
  // the same pair to CloseProtocol, or the open is not found.
  status = gBS->OpenProtocol(*Child, ProtocolGuid, Interface, Service->ImageHandle, *Child,
                             EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, OpenFail, status);
  return status;
}

// Each step runs only if the ones before it succeeded, and the first error is returned. Out is
// written before the steps that can fail, so on an error it may point to a partly filled record,
// or be null without pool.
EFI_STATUS InitPppoeEnvironment(NetPppoeProtocol *This, EFI_HANDLE Device, PPPOEService **Out, PppoeConfig *Config) {
  DebugPrint(kDebugInfo, u"PPPOE Environment Init");
  auto *service = (PPPOEService *)AllocateZeroPool(sizeof(PPPOEService));
  *Out = service;
  if (service == nullptr) {
    DebugPrint(kDebugError, u"EFI OUT OF RESOURCES");
    return EFI_OUT_OF_RESOURCES;
  }
  service->ImageHandle = This->ImageHandle;
  service->Config = Config;
  EFI_STATUS status = OpenChild(service, Device, &gMnpBinding, &gMnpProtocol, &service->MnpServiceBinding,
                                &service->MnpChild, (VOID **)&service->Mnp, u"Locate Mnp Service Binding Fail = %r",
                                u"Create Mnp Child Fail= %r", u"Open Mnp Protocol Fail= %r");
  if (!EFI_ERROR(status)) {
    status = OpenChild(service, Device, &gIp4Binding, &gIp4Protocol, &service->Ip4ServiceBinding, &service->Ip4Child,
                       (VOID **)&service->Ip4, u"Locate Ip Service Binding Protocol Fail= %r",
                       u"Create Ip Child Handle Fail = %r", u"Open Ip Protocol Fail= %r");
  }
  if (!EFI_ERROR(status)) {
    status = ConfigurePppoeMnp(service, kPppoeDiscoveryType);
    if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Include Mnp Configuration Table Fail = %r", status);
  }
  if (!EFI_ERROR(status)) {
    // This has to follow ConfigurePppoeMnp, because MNP reports EFI_NOT_STARTED for a child that
    // is not configured yet. The station address used below comes from this mode data.
    status = service->Mnp->GetModeData(service->Mnp, nullptr, &service->SnpMode);
    if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Get Underlayer Mode(SnpMode) Fail = %r", status);
  }
  if (EFI_ERROR(status)) return status;

  static UINT8 kBios[4] = {'B', 'I', 'O', 'S'};
  // The name is copied to the pool because PPPOETerminate frees it. It is four bytes without a
  // terminating zero, so readers must go by ServiceNameLength.
  Config->ServiceName = (UINT8 *)AllocateZeroPool(sizeof(kBios));
  if (Config->ServiceName == nullptr) {
    DebugPrint(kDebugError, u"EFI OUT OF RESOURCES");
    return EFI_OUT_OF_RESOURCES;
  }
  std::memcpy(Config->ServiceName, kBios, sizeof(kBios));
  Config->ServiceNameLength = sizeof(kBios);
  Config->LcpRequestLength = kPppoeLcpRequestLength;
  Config->MruFlag = 1;
  Config->Mru = kPppoeMru;
  Config->AccmFlag = 0;
  Config->LoginNameLength = FieldLength(Config->Login_Name);
  Config->LoginPasswordLength = FieldLength(Config->Login_Password);
  // The %a in the next line prints up to a zero byte, so the field's last byte is forced to zero
  // first.
  Config->Login_Name[kPppoeLoginFieldSize - 1] = 0;
  DebugPrint(kDebugInfo, u"ConfigPtr->Login_Name = %a", Config->Login_Name);

  auto *address = (PppoeAddress *)AllocateZeroPool(sizeof(PppoeAddress));
  auto *ppp = (PppContext *)AllocateZeroPool(sizeof(PppContext));
  if (address == nullptr || ppp == nullptr) {
    FreePoolBlock(address);
    FreePoolBlock(ppp);
    DebugPrint(kDebugError, u"EFI OUT OF RESOURCES");
    return EFI_OUT_OF_RESOURCES;
  }
  std::memcpy(address->ClientAddress, service->SnpMode.CurrentAddress.Addr, 6);
  service->Address = address;
  service->PPPOEState = kPppoeIdle;
  service->PPPOEHostUniq = 0;
  service->OnTimer = OnPppoeTimer;
  ppp->Phase = 0;
  ppp->Role = 1;
  ppp->Address = address;
  ppp->Pppoe = service;
  ppp->Config = Config;
  service->Ppp = ppp;
  return EFI_SUCCESS;
}

VOID EFIAPI OnReceive(EFI_EVENT Event, VOID *Context) {
  auto *receive = (PppoeReceiveContext *)Context;
  DebugPrint(kDebugInfo, u"~~PPPOE Frame Received~~");
  receive->Service->LastToken = &receive->Token;
  // A token that completes with an error, such as one cancelled by PppoeStop, is only logged:
  // without RxData there is no frame for the handler to work on.
  if (!EFI_ERROR(receive->Token.Status) && receive->Token.Packet.RxData != nullptr) {
    receive->Handler(receive);
  } else {
    DebugPrint(kDebugError, u"Mnp error, Status=%r.", receive->Token.Status);
  }
}

EFI_STATUS ArmReceive(PPPOEService *Service) {
  DebugPrint(kDebugInfo, u"PPPOE Pre Receive");
  // Service->Receive is both the owner of the one receive context and the mark that a receive is
  // armed, so a second context is never created over the first.
  if (Service->Receive != nullptr) {
    DebugPrint(kDebugInfo, u"EFI ALREADY STARTED");
    return EFI_ALREADY_STARTED;
  }
  auto *receive = (PppoeReceiveContext *)AllocateZeroPool(sizeof(PppoeReceiveContext));
  if (receive == nullptr) return EFI_OUT_OF_RESOURCES;
  receive->Handler = Receive_PPPOE_Frame;
  receive->Service = Service;
  receive->Token.Status = EFI_NOT_READY;
  EFI_STATUS status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnReceive, receive, &receive->Token.Event);
  if (EFI_ERROR(status)) {
    FreePoolBlock(receive);
    return status;
  }
  // The context is stored before MNP gets the token, since the callback may run before Receive
  // returns. If Receive fails, the pointer is cleared again before the block is freed.
  Service->Receive = receive;
  status = Service->Mnp->Receive(Service->Mnp, &receive->Token);
  if (EFI_ERROR(status)) {
    Service->Receive = nullptr;
    gBS->CloseEvent(receive->Token.Event);
    FreePoolBlock(receive);
    return status;
  }
  return EFI_SUCCESS;
}

// The protocol is closed before the child is destroyed, because a child whose protocol is still
// open BY_DRIVER can refuse to go. Clearing the handle makes a second call do nothing.
VOID ReleaseChild(PPPOEService *Service, EFI_SERVICE_BINDING_PROTOCOL *Binding, EFI_GUID *Protocol, EFI_HANDLE *Child) {
  if (*Child == nullptr) return;
  gBS->CloseProtocol(*Child, Protocol, Service->ImageHandle, *Child);
  if (Binding != nullptr) Binding->DestroyChild(Binding, *Child);
  *Child = nullptr;
}

}  // namespace

// The port value is discarded; the time the reads take is the delay. The Poll afterwards gives MNP
// a chance to move frames, which a tight waiting loop would otherwise not ensure.
VOID PppoePause(PPPOEService *Service) {
  for (UINTN i = 0; i < kPppoeWaitDelayReads; ++i) IoRead8(BOARD_PORT_IO_DELAY);
  Service->Mnp->Poll(Service->Mnp);
}

EFI_STATUS ConfigurePppoeMnp(PPPOEService *Service, UINT16 EtherType) {
  EFI_MANAGED_NETWORK_CONFIG_DATA &config = Service->MnpConfig;
  config = {};
  config.ProtocolTypeFilter = EtherType;
  config.EnableUnicastReceive = TRUE;
  config.EnableBroadcastReceive = TRUE;
  config.FlushQueuesOnReset = TRUE;
  return Service->Mnp->Configure(Service->Mnp, &config);
}

// ImageHandle stays null here. The caller must set it before PPPOEInit, since OpenChild uses it as
// the agent handle for OpenProtocol.
NetPppoeProtocol MakeNetPppoeProtocol() {
  NetPppoeProtocol protocol = {};
  protocol.DeviceHandle = PppoeDeviceHandle;
  protocol.PPPOEInit = PPPOEInit;
  protocol.Discovery = Discovery;
  protocol.Session = PppoeSession;
  protocol.Stop = PppoeStop;
  return protocol;
}

// Lists the handles that carry the same service binding OpenChild asks for, so each can be passed
// to PPPOEInit. The handle buffer comes from the pool and is the caller's to free.
EFI_STATUS EFIAPI PppoeDeviceHandle(NetPppoeProtocol *This, UINTN *Count, EFI_HANDLE **Handles) {
  EFI_STATUS status = gBS->LocateHandleBuffer(ByProtocol, &gMnpBinding, nullptr, Count, Handles);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Error: Locate Handle Buffer = %r", status);
  return status;
}

EFI_STATUS EFIAPI PPPOEInit(NetPppoeProtocol *This, EFI_HANDLE DeviceHandle, PPPOEService **Service,
                            PppoeConfig *Config) {
  DebugPrint(kDebugInfo, u"PPPOE Start");
  if (DeviceHandle == nullptr) return EFI_ABORTED;
  if (This == nullptr || Service == nullptr || Config == nullptr) return EFI_INVALID_PARAMETER;
  // The PAP record holds 32 bytes of each: a longer account could not be sent.
  if (FieldLength(Config->Login_Name) > kPppLoginMax || FieldLength(Config->Login_Password) > kPppLoginMax) {
    DebugPrint(kDebugError, u"PPPoE account name or password too long");
    return EFI_INVALID_PARAMETER;
  }
  EFI_STATUS status = InitPppoeEnvironment(This, DeviceHandle, Service, Config);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"PPPOE Environment Init Fail = %r", status);
    return status;
  }
  PPPOEService *service = *Service;
  // This reads the account lengths, MRU and flags that InitPppoeEnvironment has just put into
  // Config, so the two calls cannot be swapped. The timer comes last because its callback uses
  // both results.
  status = InitPppEnvironment(service->Ppp);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"PPP Environment Init Fail = %r", status);
    return status;
  }
  status = gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnPppoeTimer, service, &service->Timer);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"CreateEvent() = %r", status);
  } else {
    // SetTimer counts in units of 100 ns, so half a second is 5,000,000. Ticks that come before
    // Discovery find the idle state and only log it.
    status = gBS->SetTimer(service->Timer, TimerPeriodic, kPppoeTimerPeriod100ns);
    if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Set Timer Error, %r", status);
  }
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Init create Callback event = %r", status);
    return status;
  }
  DebugPrint(kDebugInfo, u"PPPOE Environment Success");
  return status;
}

EFI_STATUS EFIAPI Discovery(NetPppoeProtocol *This, PPPOEService *Service) {
  if (Service == nullptr || Service->Mnp == nullptr) return EFI_INVALID_PARAMETER;
  DebugPrint(kDebugInfo, u"PPPOE Discovery Phase");
  Service->PPPOEState = kPppoePadiSent;
  Service->Config->RetryCount = 0;
  SendPADI(Service);
  const EFI_STATUS armed = ArmReceive(Service);
  EFI_EVENT limit = StartWaitLimit(kPppoeDiscoveryLimit100ns);
  if (limit == nullptr) return EFI_OUT_OF_RESOURCES;
  EFI_STATUS status = armed;
  for (;;) {
    // The session test comes first, so a session opened during the last poll counts as success
    // even if the time limit has passed meanwhile. FailureCode is how OnPppoeTimer reports from
    // its callback that the resends ran out.
    if (Service->PPPOEState == kPppoeSession) break;
    if (Service->FailureCode == kPppoeDiscoveryFailed) {
      DebugPrint(kDebugError, u"Discovery fail");
      status = EFI_UNSUPPORTED;
      break;
    }
    if (WaitLimitPassed(limit)) {
      DebugPrint(kDebugError, u"Discovery fail");
      Service->FailureCode = kPppoeDiscoveryFailed;
      status = EFI_TIMEOUT;
      break;
    }
    PppoePause(Service);
  }
  EndWaitLimit(limit);
  return status;
}

VOID EFIAPI OnPppoeTimer(EFI_EVENT Event, VOID *Context) {
  auto *service = (PPPOEService *)Context;
  PppoeConfig *config = service->Config;
  switch (service->PPPOEState) {
    case kPppoePadiSent:
    case kPppoePadrSent: {
      const BOOLEAN padi = service->PPPOEState == kPppoePadiSent;
      DebugPrint(kDebugInfo, padi ? u"PPPOE Debug Message:Timing State PADI" : u"PPPOE Debug Message:Timing State PADR");
      // With a limit of n, the first n ticks resend and tick n + 1 gives up. The timer has been
      // running since PPPOEInit, so the first resend may follow the first PADI by anything up to
      // one period.
      if (config->RetryCount < kPppoeMaxResends) {
        DebugPrint(kDebugInfo, padi ? u"PPPOE Debug Message:sending PADI" : u"PPPOE Debug Message:sending PADR");
        ++config->RetryCount;
        padi ? SendPADI(service) : SendPADR(service);
      } else {
        DebugPrint(kDebugError,
                   padi ? u"PPPOE Debug Message:PADI retries exceeded" : u"PPPOE Debug Message:PADR retries exceeded");
        service->FailureCode = kPppoeDiscoveryFailed;
        PPPOETerminate(service);
      }
      break;
    }
    case kPppoeSession: {
      // kPppInitial is left out on purpose of the rule: the records start zeroed, which is that
      // state, and a negotiation not yet begun must not count as failed. If both protocols have
      // stopped, the IPCP code is written last and remains. The state stays kPppoeSession; only
      // the code is recorded.
      auto stopped = [](UINTN state) { return state == kPppStarting || state == kPppClosed || state == kPppStopped; };
      if (LCPService *lcp = PppLcp(service->Ppp); lcp != nullptr && stopped(lcp->LCPCurrentState)) {
        service->FailureCode = kPppoeLcpFailed;
      }
      if (IpcpService *ipcp = PppIpcp(service->Ppp); ipcp != nullptr && stopped(ipcp->IPCPCurrentState)) {
        service->FailureCode = kPppoeIpcpFailed;
      }
      break;
    }
    default:
      DebugPrint(kDebugInfo, u"PPPOE Debug Message:strange state %d", (UINTN)service->PPPOEState);
      break;
  }
}

VOID PPPOETerminate(PPPOEService *Service) {
  DebugPrint(kDebugInfo, u"PPPOETerminate");
  if (Service->PPPOEState == kPppoeIdle) {
    DebugPrint(kDebugInfo, u"PPPOE Current State is IDLE");
    return;
  }
  // A PADT ends an established session, so giving up during PADI or PADR sends none. The idle test
  // above makes repeated calls harmless to the strings freed below, whose lengths are zeroed along
  // with the pointers.
  if (Service->PPPOEState == kPppoeSession) SendPADT(Service);
  Service->PPPOEState = kPppoeIdle;
  DebugPrint(kDebugInfo, u"PPPOEState set to IDLE");
  PppoeConfig *config = Service->Config;
  FreeAndClear(&config->ACName);
  config->ACNameLength = 0;
  FreeAndClear(&config->ServiceName);
  config->ServiceNameLength = 0;
  FreeAndClear(&config->ACCookie);
  config->ACCookieLength = 0;
}

EFI_STATUS EFIAPI PppoeStop(NetPppoeProtocol *This, PPPOEService *Service) {
  DebugPrint(kDebugInfo, u"PPPOE_Stop start");
  if (Service == nullptr || Service->Mnp == nullptr) return EFI_INVALID_PARAMETER;
  // Discovery frames have their own EtherType, so the child is set back to it before
  // PPPOETerminate sends the PADT. If this fails, nothing has been torn down yet.
  EFI_STATUS status = ConfigurePppoeMnp(Service, kPppoeDiscoveryType);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Change Discovery Mode = %r", status);
    return status;
  }
  DebugPrint(kDebugInfo, u"PPPOE Stop");
  PPPOETerminate(Service);
  Service->Mnp->Poll(Service->Mnp);  // the PADT leaves before the receive is cancelled
  if (PppoeReceiveContext *receive = Service->Receive) {
    // MNP holds a pointer to the token inside this block, so the receive is cancelled first, then
    // the event is closed and only then the memory freed.
    Service->Mnp->Cancel(Service->Mnp, &receive->Token);
    gBS->CloseEvent(receive->Token.Event);
    FreePoolBlock(receive);
    Service->Receive = nullptr;
  }
  // The timer goes before the PPP context, because OnPppoeTimer looks up the LCP and IPCP records
  // through Service->Ppp.
  if (Service->Timer != nullptr) {
    gBS->SetTimer(Service->Timer, TimerCancel, 0);
    gBS->CloseEvent(Service->Timer);
    Service->Timer = nullptr;
  }
  FreeAndClear(&Service->DiscoveryFrame);
  // The account ends with the connection: the password leaves no copy behind.
  WipePppoeAccount(Service);
  if (PppoeData *data = FindPppoeData()) data->Connected = 0;
  // The service list hangs off the context, so it is freed before the context itself. Address was
  // shared by both records and is freed once, through Service.
  FreePppEnvironment(Service->Ppp);
  FreeAndClear(&Service->Ppp);
  FreeAndClear(&Service->Address);
  // The connection is over: its children go back to the device (the IP4 one was never used).
  ReleaseChild(Service, Service->Ip4ServiceBinding, &gIp4Protocol, &Service->Ip4Child);
  Service->Ip4 = nullptr;
  ReleaseChild(Service, Service->MnpServiceBinding, &gMnpProtocol, &Service->MnpChild);
  // A null Mnp marks the service as stopped: a later Discovery or PppoeStop returns
  // EFI_INVALID_PARAMETER at its first test. The service record itself is not freed here.
  Service->Mnp = nullptr;
  return status;
}

}  // namespace vexo
