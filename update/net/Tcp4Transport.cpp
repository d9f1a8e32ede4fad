// The TCP4 child of a session: open, events and buffers, configuration, routes, close.
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "update/net/NetGlobals.h"
#include "update/net/NetRoutes.h"
#include "update/net/Tcp4Session.h"

namespace vexo {
namespace {

// The active open's control options: the transport's fixed values.
constexpr EFI_TCP4_OPTION kHttpTcpOptions = {
    0xFFFF, 0xFFFF, 5, 15, 12, 2, 1, 6, 7200, 30, TRUE, FALSE, FALSE, FALSE, FALSE,
};

// The configuration record and its control options, in one block.
struct Tcp4ConfigBlock {
  // Must stay the first member: ConfigureTcp4Instance hands out its address, and the caller frees
  // the whole block through that pointer.
  EFI_TCP4_CONFIG_DATA Config;
  // Lives as long as Config, whose ControlOption points here, and is freed with it.
  EFI_TCP4_OPTION Option;
};

}  // namespace

// Sets up only these fields and leaves the tokens, events and buffers alone, so it relies on the
// record being zero-filled. The addresses are copied, so the caller's may go away afterwards.
VOID PrepareTcp4Session(Tcp4Session *Session, const Tcp4NotifySet &Notify, const EFI_IPv4_ADDRESS *StationAddress,
                        const EFI_IPv4_ADDRESS *SubnetMask) {
  // Null makes CreateChild build a new handle; a non-null value would name an existing handle to
  // put the protocol on.
  Session->ChildHandle = nullptr;
  Session->ConnectNotify = Notify.Connect;
  Session->TransmitNotify = Notify.Transmit;
  Session->ReceiveNotify = Notify.Receive;
  Session->CloseNotify = Notify.Close;
  Session->ConnectFlag = Session->TxFlag = Session->RxFlag = Session->CloseFlag = 0;
  Session->RemotePort = kHttpPort;
  Session->StationAddress = *StationAddress;
  Session->SubnetMask = *SubnetMask;
}

// Goes from the network device's service binding to a new child and then to the child's TCP4
// interface. Each result is kept in the record, because CloseTcp4Instance needs the binding and
// the child handle to undo the work.
EFI_STATUS OpenTcp4Instance(EFI_HANDLE AgentHandle, Tcp4Session *Session) {
  DebugPrint(kDebugInfo, u"Locate Tcp4 Binding Protocol");
  EFI_STATUS status = gBS->HandleProtocol(gNetDeviceHandle, const_cast<EFI_GUID *>(&EFI_TCP4_SERVICE_BINDING_PROTOCOL_GUID),
                                          (VOID **)&Session->Tcp4ServiceBinding);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Locate Tcp4 Binding Protocol Fail");
    return status;
  }
  DebugPrint(kDebugInfo, u"Create Tcp Instance");
  status = Session->Tcp4ServiceBinding->CreateChild(Session->Tcp4ServiceBinding, &Session->ChildHandle);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Create Tcp Instance Fail");
    return status;
  }
  DebugPrint(kDebugInfo, u"Open Tcp Protocol");
  // The agent and controller handles given here identify the open, so CloseTcp4Instance has to
  // pass the same pair.
  status = gBS->OpenProtocol(Session->ChildHandle, const_cast<EFI_GUID *>(&EFI_TCP4_PROTOCOL_GUID),
                             (VOID **)&Session->Tcp4, AgentHandle, Session->ChildHandle, EFI_OPEN_PROTOCOL_BY_DRIVER);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Open Tcp Protocol Fail");
  return status;
}

// Runs as a chain in which each step is skipped once status holds an error, so one cleanup block
// at the end serves every later failure. The first event has its own return because nothing exists
// yet to undo.
EFI_STATUS InitializeInstanceData(Tcp4Session *Session) {
  // The context is null, so a notify routine gets no pointer to this session and must find its
  // record by other means.
  EFI_STATUS status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Session->ConnectNotify, nullptr,
                                       &Session->ConnectToken.CompletionToken.Event);
  if (EFI_ERROR(status)) return status;
  status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Session->TransmitNotify, nullptr,
                            &Session->TransmitToken.CompletionToken.Event);
  if (!EFI_ERROR(status)) {
    // Push asks TCP to deliver the request promptly and not hold it back for more data.
    Session->TxData.Push = TRUE;
    Session->TxData.Urgent = FALSE;
    status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Session->ReceiveNotify, nullptr,
                              &Session->ReceiveToken.CompletionToken.Event);
  }
  if (!EFI_ERROR(status)) {
    Session->RxData.FragmentCount = 1;
    // With a single fragment, the total and the fragment length must agree. Both leave out the
    // extra byte of the buffer.
    Session->RxData.DataLength = kTcp4SegmentSize;
    Session->RxData.FragmentTable[0].FragmentLength = kTcp4SegmentSize;
    // Room for a whole segment and the NUL the HTTP layer writes after it.
    Session->RxData.FragmentTable[0].FragmentBuffer = AllocateZeroPool(kTcp4SegmentSize + 1);
    if (Session->RxData.FragmentTable[0].FragmentBuffer == nullptr) status = EFI_OUT_OF_RESOURCES;
  }
  if (!EFI_ERROR(status)) {
    Session->ReceiveToken.Packet.RxData = &Session->RxData;
    Session->ReceiveToken.CompletionToken.Status = EFI_NOT_READY;
    Session->CloseToken.AbortOnClose = FALSE;
    status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, Session->CloseNotify, nullptr,
                              &Session->CloseToken.CompletionToken.Event);
  }
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"InitializeInstanceData() error, close events");
    // The close event is not in this list because it is created last: if that step failed there is
    // no such event, and nothing after it can fail.
    FreeAndClear(&Session->RxData.FragmentTable[0].FragmentBuffer);
    CloseEventAndClear(&Session->ReceiveToken.CompletionToken.Event);
    CloseEventAndClear(&Session->TransmitToken.CompletionToken.Event);
    CloseEventAndClear(&Session->ConnectToken.CompletionToken.Event);
  }
  return status;
}

// The holder is set before Configure is called, so the caller has the block to free even when
// configuration fails. If the allocation fails, *ConfigHolder is not written.
EFI_STATUS ConfigureTcp4Instance(EFI_TCP4_CONFIG_DATA **ConfigHolder, Tcp4Session *Session) {
  auto *block = (Tcp4ConfigBlock *)AllocateZeroPool(sizeof(Tcp4ConfigBlock));
  if (block == nullptr) return EFI_OUT_OF_RESOURCES;
  *ConfigHolder = &block->Config;
  block->Option = kHttpTcpOptions;
  EFI_TCP4_CONFIG_DATA &config = block->Config;
  config.TypeOfService = 0;
  config.TimeToLive = 128;
  // Makes the driver use the station address and mask given below and not the interface's default
  // address.
  config.AccessPoint.UseDefaultAddress = FALSE;
  config.AccessPoint.StationAddress = Session->StationAddress;
  config.AccessPoint.SubnetMask = Session->SubnetMask;
  // Zero lets the driver pick a free local port, so successive connections need not share one.
  config.AccessPoint.StationPort = 0;
  config.AccessPoint.RemoteAddress = gServerAddress;
  // Taken from the constant, so changing Session->RemotePort has no effect on the connection.
  config.AccessPoint.RemotePort = kHttpPort;
  // Marks the instance as the side that connects; Tcp4Connect depends on it, as a passive instance
  // would listen.
  config.AccessPoint.ActiveFlag = TRUE;
  config.ControlOption = &block->Option;
  const UINT8 *remote = gServerAddress.Addr;
  DebugPrint(kDebugInfo, u"RemoteAddr = %d.%d.%d.%d \n", remote[0], remote[1], remote[2], remote[3]);
  DebugPrint(kDebugInfo, u"RemotePort = %d\n", (UINTN)config.AccessPoint.RemotePort);
  EFI_STATUS status = Session->Tcp4->Configure(Session->Tcp4, &config);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"TCP Configure Fail\n");
  return status;
}

// Call it after ConfigureTcp4Instance, since a TCP4 instance accepts routes only once it is
// configured. The table walk is in AddRouteTable; this adds just the log lines.
EFI_STATUS AddHttpRouteTable(Tcp4Session *Session, const NetIpConfig *Config) {
  DebugPrint(kDebugInfo, u"HTTP Route\n");
  DebugPrint(kDebugInfo, u"RouteTableSize=%x\n", (UINTN)Config->RouteTableSize);
  static constexpr RouteLogLines kLines = {u"SubnetAddress[%x]=%x\n", u"SubnetMask[%x]=%x\n",
                                           u"GatewayAddress[%x]=%x\n", u"TCP Add Route Fail, Status = %r\n"};
  return AddRouteTable(Session->Tcp4, Config, kLines);
}

// Undoes OpenTcp4Instance in reverse: the protocol is closed before the child that carries it is
// destroyed. The first error ends the work. Events and the receive buffer are left to
// ReleaseTcp4SessionData.
EFI_STATUS CloseTcp4Instance(EFI_HANDLE AgentHandle, Tcp4Session *Session) {
  DebugPrint(kDebugInfo, u"Debug: Close TCP4 Protocol");
  EFI_STATUS status = gBS->CloseProtocol(Session->ChildHandle, const_cast<EFI_GUID *>(&EFI_TCP4_PROTOCOL_GUID),
                                         AgentHandle, Session->ChildHandle);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"gBS->CloseProtocol(Tcp4) = %r", status);
    return status;
  }
  DebugPrint(kDebugInfo, u"Debug: Destroy child");
  status = Session->Tcp4ServiceBinding->DestroyChild(Session->Tcp4ServiceBinding, Session->ChildHandle);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"TcpSb->DestroyChild() = %r", status);
    return status;
  }
  DebugPrint(kDebugInfo, u"Debug: Destroy child success");
  // Cleared only after the child is gone, so a non-null ChildHandle still means there is a child.
  // The interface pointer died with it.
  Session->ChildHandle = nullptr;
  Session->Tcp4 = nullptr;
  return status;
}

// Belongs after the child is closed: a live instance could still signal these events or write into
// the receive buffer.
VOID ReleaseTcp4SessionData(Tcp4Session *Session) {
  CloseEventAndClear(&Session->ConnectToken.CompletionToken.Event);
  CloseEventAndClear(&Session->TransmitToken.CompletionToken.Event);
  CloseEventAndClear(&Session->ReceiveToken.CompletionToken.Event);
  CloseEventAndClear(&Session->CloseToken.CompletionToken.Event);
  FreeAndClear(&Session->RxData.FragmentTable[0].FragmentBuffer);
}

}  // namespace vexo
