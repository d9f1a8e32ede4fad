// The UDP4 child of a session: open, close, events and buffer, configuration.
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/net/NetGlobals.h"
#include "update/net/Udp4Session.h"

namespace vexo {
// Builds and tears down the UDP4 child that carries the DNS client's datagrams. Opening goes from
// the network device's service binding to a child and its interface, InitializeInstanceData adds
// the events and the receive buffer, and ConfigureUdp4Instance then sets the addresses through
// that interface. All of them work on one session record, where each step leaves what the next
// needs. CloseUdp4Instance undoes the opening and ReleaseUdp4SessionData the events and buffer, in
// that order, so the driver has let go of them first.
EFI_STATUS OpenUdp4Instance(EFI_HANDLE AgentHandle, Udp4Session *Session) {
  EFI_STATUS status = gBS->HandleProtocol(gNetDeviceHandle, const_cast<EFI_GUID *>(&EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID),
                                          (VOID **)&Session->Udp4ServiceBinding);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Locate Udp4 Binding Protocol Fail");
    return status;
  }
  status = Session->Udp4ServiceBinding->CreateChild(Session->Udp4ServiceBinding, &Session->UdpInstanceHandle);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Create Udp Instance Fail");
    return status;
  }
  status = gBS->OpenProtocol(Session->UdpInstanceHandle, const_cast<EFI_GUID *>(&EFI_UDP4_PROTOCOL_GUID),
                             (VOID **)&Session->Udp4, AgentHandle, Session->UdpInstanceHandle,
                             EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Open Udp Protocol Fail Status = %r", status);
  return status;
}

// Needs the same agent handle as the open. The handle and interface are cleared only after the
// child is destroyed, so an error leaves ChildHandle's counterpart, UdpInstanceHandle, still
// naming the child.
EFI_STATUS CloseUdp4Instance(EFI_HANDLE AgentHandle, Udp4Session *Session) {
  EFI_STATUS status = gBS->CloseProtocol(Session->UdpInstanceHandle, const_cast<EFI_GUID *>(&EFI_UDP4_PROTOCOL_GUID),
                                         AgentHandle, Session->UdpInstanceHandle);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"gBS->CloseProtocol(Udp4) = %r", status);
    return status;
  }
  status = Session->Udp4ServiceBinding->DestroyChild(Session->Udp4ServiceBinding, Session->UdpInstanceHandle);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"UdpSb->DestroyChild() = %r", status);
    return status;
  }
  Session->UdpInstanceHandle = nullptr;
  Session->Udp4 = nullptr;
  return status;
}

// Creates both events before the buffer, and each step runs only if the one before succeeded.
// TransmitNotify and ReceiveNotify must already be set in the record.
EFI_STATUS InitializeInstanceData(Udp4Session *Session) {
  EFI_STATUS status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Session->TransmitNotify, nullptr,
                                       &Session->TransmitToken.Event);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"CreateEvent TransmitCallback error, Status = %r", status);
  } else {
    status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Session->ReceiveNotify, nullptr,
                              &Session->ReceiveToken.Event);
    if (EFI_ERROR(status)) DebugPrint(kDebugError, u"CreateEvent ReceiveCallback error, Status = %r", status);
  }
  if (!EFI_ERROR(status)) {
    Session->RxData.DataLength = kUdp4ReceiveBufferSize;
    Session->RxData.FragmentCount = 1;
    Session->RxData.FragmentTable[0].FragmentLength = kUdp4ReceiveBufferSize;
    // Exactly the 512 bytes offered to the driver, with no spare byte for a terminator.
    Session->RxData.FragmentTable[0].FragmentBuffer = AllocateZeroPool(kUdp4ReceiveBufferSize);
    if (Session->RxData.FragmentTable[0].FragmentBuffer == nullptr) {
      status = EFI_OUT_OF_RESOURCES;
      DebugPrint(kDebugError, u"CreateEvent FragmentBuffer error, Status = %r", status);
    }
  }
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"InitializeInstanceData() error, close events");
    // May run on a half-built record, so the fields not reached yet must still hold the zeros the
    // record was allocated with.
    ReleaseUdp4SessionData(Session);
    return status;
  }
  // Points the token at the session's own receive data. RecycleUdp4Receive compares against this
  // same address to tell it from data supplied by the driver.
  Session->ReceiveToken.Packet.RxData = &Session->RxData;
  Session->ReceiveToken.Status = EFI_NOT_READY;
  return status;
}

// The caller owns the block through *ConfigHolder, also when Configure fails; only a failed
// allocation leaves the holder unwritten.
EFI_STATUS ConfigureUdp4Instance(EFI_UDP4_CONFIG_DATA **ConfigHolder, Udp4Session *Session) {
  auto *config = (EFI_UDP4_CONFIG_DATA *)AllocateZeroPool(sizeof(EFI_UDP4_CONFIG_DATA));
  if (config == nullptr) return EFI_OUT_OF_RESOURCES;
  *ConfigHolder = config;
  config->AcceptBroadcast = TRUE;
  // Lets the instance bind even if another one already uses the same local port.
  config->AllowDuplicatePort = TRUE;
  config->TimeToLive = 64;
  config->StationAddress = Session->StationAddress;
  config->SubnetMask = Session->SubnetMask;
  config->StationPort = 0;  // the driver chooses one
  // Besides being the default destination, a set remote address and port limit reception to
  // datagrams from that server.
  config->RemoteAddress = Session->DnsServerAddress;
  config->RemotePort = Session->RemotePort;
  EFI_UDP4_SESSION_DATA *data = Session->TxData.UdpSessionData;
  // The session data record is optional here: without one, only the configuration carries the
  // addresses. Its SourcePort is left as it was.
  if (data != nullptr) {
    data->SourceAddress = Session->StationAddress;
    data->DestinationAddress = Session->DnsServerAddress;
    data->DestinationPort = kDnsPort;
  }
  EFI_STATUS status = Session->Udp4->Configure(Session->Udp4, config);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"UDP Configure Fail");
  return status;
}

// Frees only what InitializeInstanceData made; the session record, its session data and the
// configuration block stay with their holders.
VOID ReleaseUdp4SessionData(Udp4Session *Session) {
  FreeAndClear(&Session->RxData.FragmentTable[0].FragmentBuffer);
  CloseEventAndClear(&Session->ReceiveToken.Event);
  CloseEventAndClear(&Session->TransmitToken.Event);
}

}  // namespace vexo
