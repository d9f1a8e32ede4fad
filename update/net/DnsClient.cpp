// The DNS client's routines: the devices that offer UDP4, the session and its transport, the
// connected UDP4 child with its routes, and one query with the check of its reply.
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/net/DnsMessage.h"
#include "update/net/NetDebug.h"
#include "update/net/NetDnsProtocol.h"
#include "update/net/NetGlobals.h"
#include "update/net/NetRoutes.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo {
namespace {

// The route work is shared through AddRouteTable; this wrapper supplies the UDP4 instance and the
// wording of the log lines.
EFI_STATUS AddDnsRouteTable(Udp4Session *Transport, const NetIpConfig *Config) {
  static constexpr RouteLogLines kLines = {u"SubnetAddress[%x]=%x", u"SubnetMask[%x]=%x", u"GatewayAddress[%x]=%x",
                                           u"Udp Add Route Fail, Status = %r"};
  return AddRouteTable(Transport->Udp4, Config, kLines);
}

// The reply of the receive token, checked against the query; the datagram goes back after.
EFI_STATUS ReadReply(Udp4Session *Transport, const UINT8 *Query, UINTN NameLength) {
  const EFI_UDP4_RECEIVE_DATA *data = Transport->ReceiveToken.Packet.RxData;
  if (data == nullptr || data->FragmentCount == 0) return EFI_PROTOCOL_ERROR;
  // The reply is read from the first fragment alone. A null buffer is given length 0, so the
  // length test below refuses it before reply[0] is read.
  const UINT8 *reply = (const UINT8 *)data->FragmentTable[0].FragmentBuffer;
  const UINTN length = reply == nullptr ? 0 : data->FragmentTable[0].FragmentLength;
  DebugPrint(kDebugInfo, u"RxData size = %d", length);
  DebugDumpBytes(reply, length);
  // This compares the high byte of the transaction ID; CheckDnsAnswer compares the low one. For ID
  // 0x1A2B the query starts with 1A 2B, so 1A is checked here and 2B there.
  if (length < 1 || reply[0] != Query[0]) {
    DebugPrint(kDebugError, u"Transaction ID wrong!");
    return EFI_PROTOCOL_ERROR;
  }
  // The answer lands in a local first, so a refused reply leaves the earlier gServerAddress in
  // place.
  EFI_IPv4_ADDRESS address;
  EFI_STATUS status = CheckDnsAnswer(Query, NameLength, reply, length, &address);
  if (!EFI_ERROR(status)) gServerAddress = address;
  return status;
}

}  // namespace

NetDnsProtocol MakeNetDnsProtocol() {
  return {nullptr, nullptr, DNSDeviceHandle, DNSInit, DNSConnect, GetIPbyName, GetIdxIPbyName};
}

// Also accepts a partly built session, which DNSInit relies on when an allocation fails: each
// pointer is tested before it is followed. The UDP4 child is closed first, while the transport
// that describes it still exists, and the memory goes after.
VOID ReleaseDnsSession(DnsSession *Session) {
  if (Session == nullptr) return;
  Udp4Session *transport = Session->Transport;
  if (transport != nullptr) {
    if (transport->UdpInstanceHandle != nullptr && transport->Udp4 != nullptr) {
      CloseUdp4Instance(Session->ImageHandle, transport);
    }
    ReleaseUdp4SessionData(transport);
    FreeAndClear(&transport->TxData.UdpSessionData);
    // The globals are cleared just when they point at what is being freed. Releasing a session
    // that was not yet published therefore leaves them as they are.
    if (gUdp4Session == transport) gUdp4Session = nullptr;
    FreeAndClear(&transport);
  }
  FreeAndClear(&Session->Udp4CfgData);
  if (gDnsSession == Session) gDnsSession = nullptr;
  FreeAndClear(&Session);
}

EFI_STATUS EFIAPI DNSDeviceHandle(NetDnsProtocol *This, UINTN *Count, EFI_HANDLE **Handles) {
  EFI_STATUS status = gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&EFI_UDP4_SERVICE_BINDING_PROTOCOL_GUID),
                                              nullptr, Count, Handles);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"DNS : Locate Handle Buffer = %r", status);
  return status;
}

EFI_STATUS EFIAPI DNSInit(NetDnsProtocol *This, DnsSession **Session, EFI_IPv4_ADDRESS *SubnetMask) {
  if (This == nullptr || Session == nullptr || SubnetMask == nullptr) return EFI_INVALID_PARAMETER;
  // The old session is gone even if the allocations below fail, so a caller must drop its pointer
  // to an earlier session before calling DNSInit again.
  ReleaseDnsSession(gDnsSession);  // the previous session and its child
  auto *session = (DnsSession *)AllocateZeroPool(sizeof(DnsSession));
  if (session == nullptr) {
    DebugPrint(kDebugError, u"Allocate memory fail");
    *Session = nullptr;
    return EFI_OUT_OF_RESOURCES;
  }
  auto *transport = (Udp4Session *)AllocateZeroPool(sizeof(Udp4Session));
  session->Transport = transport;
  if (transport != nullptr) {
    transport->TxData.UdpSessionData = (EFI_UDP4_SESSION_DATA *)AllocateZeroPool(sizeof(EFI_UDP4_SESSION_DATA));
  }
  // One branch covers both failed allocations, since ReleaseDnsSession copes with a missing
  // transport as well as with missing session data.
  if (transport == nullptr || transport->TxData.UdpSessionData == nullptr) {
    ReleaseDnsSession(session);
    *Session = nullptr;
    return EFI_OUT_OF_RESOURCES;
  }
  // The globals are set once all three blocks exist, so they do not point at a half-built session.
  gUdp4Session = transport;
  gDnsSession = session;
  transport->UdpInstanceHandle = nullptr;
  transport->TransmitNotify = kUdp4TransmitNotify;
  transport->ReceiveNotify = kUdp4ReceiveNotify;
  transport->TxFlag = transport->RxFlag = 0;
  transport->RemotePort = kDnsPort;
  // The station and DNS server addresses are taken from globals, which must be filled in before
  // DNSInit runs. The mask comes from the caller instead.
  transport->StationAddress = gStationAddress;
  transport->SubnetMask = *SubnetMask;
  transport->DnsServerAddress = gDnsServerAddress;
  session->ImageHandle = This->ImageHandle;
  session->InterfaceHandle = This->InterfaceHandle;
  *Session = session;
  return EFI_SUCCESS;
}

// Needs a session from DNSInit and must succeed before GetIPbyName is called. The order is fixed:
// open the child, prepare its tokens, configure it, add routes, then read back the port.
EFI_STATUS EFIAPI DNSConnect(NetDnsProtocol *This, EFI_HANDLE DeviceHandle, NetIpConfig *Routes, DnsSession *Session) {
  if (DeviceHandle == nullptr) return EFI_ABORTED;
  if (Session == nullptr || Session->Transport == nullptr) return EFI_INVALID_PARAMETER;
  DebugPrint(kDebugInfo, u"DNS Connect start");
  // The pointer is stored without a copy, so the caller's record must stay alive for as long as
  // the session may use it.
  Session->Routes = Routes;
  // Set before OpenUdp4Instance, which is passed no device handle of its own.
  gNetDeviceHandle = DeviceHandle;
  Udp4Session *transport = Session->Transport;
  EFI_STATUS status = OpenUdp4Instance(Session->ImageHandle, transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Open Udp4 Protocol Fail");
    return status;
  }
  status = InitializeInstanceData(transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Initialize UDP4 Instance Data Fail");
    // This failure closes the child at once. Failures further down leave it attached to the
    // transport, and ReleaseDnsSession closes it later.
    CloseUdp4Instance(Session->ImageHandle, transport);
    return status;
  }
  status = ConfigureUdp4Instance(&Session->Udp4CfgData, transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Configure UDP4 Instance Fail");
    return status;
  }
  if (Routes != nullptr) {
    status = AddDnsRouteTable(transport, Routes);
    if (EFI_ERROR(status)) {
      DebugPrint(kDebugError, u"DNS add route table fail");
      return status;
    }
  }
  // The configuration is read back so that StationPort holds the port the driver really uses. It
  // is then copied into the transmit session data, so that queries leave from the port on which
  // replies are received.
  transport->Udp4->GetModeData(transport->Udp4, Session->Udp4CfgData, nullptr, nullptr, nullptr);
  transport->TxData.UdpSessionData->SourcePort = Session->Udp4CfgData->StationPort;
  DebugPrint(kDebugInfo, u"DNSptr->Udp4CfgData->StationPort=%d", (UINTN)Session->Udp4CfgData->StationPort);
  return status;
}

// Sends one query and waits for one reply, without a retry. The address is not returned: on
// success it is in gServerAddress, and on failure that global keeps its old value.
EFI_STATUS EFIAPI GetIPbyName(NetDnsProtocol *This, DnsSession *Session, CHAR8 *HostName) {
  if (Session == nullptr || Session->Transport == nullptr || Session->Transport->Udp4 == nullptr) {
    return EFI_NOT_STARTED;
  }
  Udp4Session *transport = Session->Transport;
  // The cast keeps the low 16 bits of the 32-bit value, the width of a DNS transaction ID.
  Session->TransactionID = (UINT16)GetTimeRandom32();
  DebugPrint(kDebugInfo, u"DNS_GetIPbyName TransactionID = %X", (UINTN)Session->TransactionID);
  // The query stays in this frame until the reply has been checked, because ReadReply compares the
  // reply against these bytes.
  UINT8 query[kDnsQueryBufferSize];
  UINTN length = 0;
  UINTN nameLength = 0;
  EFI_STATUS status = BuildDnsQuery(Session->TransactionID, HostName, query, &length, &nameLength);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"DNS host name refused");
    return status;
  }
  status = UDPTransmit(query, transport, length);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"DNSTransmit Fail");
    return status;
  }
  DebugPrint(kDebugInfo, u"DNS Receive");
  status = UDPReceive(transport);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"DNS Receive Fail: %r", status);
    return status;
  }
  if (!transport->RxFlag) return EFI_NO_RESPONSE;  // the token ended without its notify
  // Cleared for the next query on the same session, which would otherwise take this reply's flag
  // for its own.
  transport->RxFlag = 0;
  // UDPReceive's status tells whether the receive call worked; the token's status tells how the
  // receive itself ended. Both must be good before the packet data is read.
  status = transport->ReceiveToken.Status;
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Fail x");
    return status;
  }
  status = ReadReply(transport, query, nameLength);
  // Recycling comes after ReadReply because the fragment lies in the driver's buffer, which must
  // not be read once it is handed back. It runs for refused replies too; the address has been
  // copied out by then.
  RecycleUdp4Receive(transport);
  return status;
}

EFI_STATUS EFIAPI GetIdxIPbyName(NetDnsProtocol *This, DnsSession *Session) {
  CHAR8 host[kServerHostChars + 1];
  // GetIPbyName takes a writable string, so the setting is copied. The copy has a fixed size and
  // includes the terminator, so the setting must be a full array of that size, not a shorter
  // string.
  std::memcpy(host, GetUpdateBuildSettings().UpdateServerHost1, sizeof(host));
  if (host[0] == 0) {
    DebugPrint(kDebugError, u"DNS: no update server is set");
    return EFI_NOT_FOUND;
  }
  EFI_STATUS status = GetIPbyName(This, Session, host);
  // GetIPbyName answers a null session with EFI_NOT_STARTED, so the pointer still has to be tested
  // before the ID is logged.
  if (Session != nullptr) DebugPrint(kDebugInfo, u"DNS_GetIdxIPbyName TransactionID = %X", (UINTN)Session->TransactionID);
  return status;
}

}  // namespace vexo
