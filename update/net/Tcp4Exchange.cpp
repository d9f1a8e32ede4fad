// The exchanges of a configured TCP session: connect, transmit, receive and close, each wait
// polling the instance until the notify routine sets its flag, within a limit.
#include <cstring>

#include "engine/core/SystemServices.h"
#include "update/net/NetWait.h"
#include "update/net/Tcp4Session.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo {
namespace {

// The connect wait: the instance ends the token after ConnectionTimeout; this limit is the
// end of the wait should it not.
constexpr UINT64 kConnectLimit100ns = (15ull + 5ull) * 1000 * k100nsPerMs;

// Milliseconds to the 100 ns units of UEFI timers: a setting of 30000 gives 300,000,000, which is
// 30 s.
UINT64 ReceiveIdleLimit() { return (UINT64)GetUpdateBuildSettings().TcpReceiveIdleLimitMs * k100nsPerMs; }
UINT64 CloseLimit() { return (UINT64)GetUpdateBuildSettings().TcpCloseLimitMs * k100nsPerMs; }

}  // namespace

// Only starts the connection; WaitTcp4Connect collects the result. The flag is cleared before the
// call because the notify routine may run before Connect returns, and clearing it afterwards would
// lose that completion.
EFI_STATUS Tcp4Connect(Tcp4Session *Session) {
  Session->ConnectFlag = 0;
  Session->ConnectToken.CompletionToken.Status = EFI_NOT_READY;
  return Session->Tcp4->Connect(Session->Tcp4, &Session->ConnectToken);
}

// Success from the poll only means the token completed; whether the connection was made is in the
// token's status. On a timeout the token is cancelled, so the driver no longer holds it when the
// caller goes on.
EFI_STATUS WaitTcp4Connect(Tcp4Session *Session) {
  EFI_STATUS status = PollUntilFlag(Session->Tcp4, &Session->ConnectFlag, kConnectLimit100ns);
  if (EFI_ERROR(status)) {
    Session->Tcp4->Cancel(Session->Tcp4, &Session->ConnectToken.CompletionToken);
    Session->ConnectFlag = 0;
    return status;
  }
  Session->ConnectFlag = 0;
  return Session->ConnectToken.CompletionToken.Status;
}

// Returns without waiting for this transmit to finish, so success can mean just that the driver
// accepted it. The fragment points straight at Request, which must stay unchanged until the token
// completes. On a zero-filled record the token's status is EFI_SUCCESS, so the first call skips
// the wait.
EFI_STATUS HttpTransmit(const CHAR8 *Request, Tcp4Session *Session) {
  // A transmit still under way keeps its token: wait for it before the token is used again.
  if (Session->TransmitToken.CompletionToken.Status == EFI_NOT_READY && !Session->TxFlag) {
    // On timeout the token is left pending and not cancelled, so a later call waits for it again.
    if (EFI_ERROR(PollUntilFlag(Session->Tcp4, &Session->TxFlag, ReceiveIdleLimit()))) return EFI_TIMEOUT;
  }
  Session->TxFlag = 0;
  DebugPrint(kDebugInfo, u"TransferData = %a\n", Request);
  const UINT32 length = (UINT32)std::strlen(Request);
  Session->TxData.DataLength = length;
  DebugPrint(kDebugInfo, u"Tcp4pack->TxData.DataLength = %d\n", (UINTN)length);
  Session->TxData.FragmentCount = 1;
  Session->TxData.FragmentTable[0].FragmentLength = length;
  Session->TxData.FragmentTable[0].FragmentBuffer = const_cast<CHAR8 *>(Request);
  Session->TransmitToken.Packet.TxData = &Session->TxData;
  Session->TransmitToken.CompletionToken.Status = EFI_NOT_READY;
  EFI_STATUS status = Session->Tcp4->Transmit(Session->Tcp4, &Session->TransmitToken);
  DebugPrint(kDebugInfo, u"HttpTransmit Status = %r\n", status);
  if (EFI_ERROR(status)) {
    Session->TransmitToken.CompletionToken.Status = status;  // nothing is under way
    return status;
  }
  // The flag is set here only if the transmit completed during the call; then the token's final
  // status can be returned.
  if (!Session->TxFlag) return status;
  DebugPrint(kDebugInfo, u"Tcp4pack->TxFlag set\n");
  Session->TxFlag = 0;
  DebugPrint(kDebugInfo, u"Tcp4pack->TransmitToken.CompletionToken.Status = %X\n",
             (UINTN)Session->TransmitToken.CompletionToken.Status);
  return Session->TransmitToken.CompletionToken.Status;
}

EFI_STATUS Tcp4Receive(Tcp4Session *Session) {
  Session->RxFlag = 0;
  Session->RxData.FragmentCount = 1;
  Session->RxData.DataLength = kTcp4SegmentSize;
  // The driver overwrites this with the received length, so it is restored each time. After a
  // 300-byte segment the next receive would otherwise offer only 300 bytes of the 4096.
  Session->RxData.FragmentTable[0].FragmentLength = kTcp4SegmentSize;
  Session->ReceiveToken.Packet.RxData = &Session->RxData;
  Session->ReceiveToken.CompletionToken.Status = EFI_NOT_READY;
  return Session->Tcp4->Receive(Session->Tcp4, &Session->ReceiveToken);
}

// The timeout path cancels the token, so the driver cannot write into the receive buffer after the
// caller has given up.
EFI_STATUS WaitTcp4Receive(Tcp4Session *Session) {
  EFI_STATUS status = PollUntilFlag(Session->Tcp4, &Session->RxFlag, ReceiveIdleLimit());
  if (EFI_ERROR(status)) {
    Session->Tcp4->Cancel(Session->Tcp4, &Session->ReceiveToken.CompletionToken);
    Session->RxFlag = 0;
    return status;
  }
  Session->RxFlag = 0;
  return Session->ReceiveToken.CompletionToken.Status;
}

EFI_STATUS Tcp4Close(EFI_HANDLE AgentHandle, Tcp4Session *Session) {
  // FALSE asks for an orderly close with FIN; TRUE would reset the connection.
  Session->CloseToken.AbortOnClose = FALSE;
  Session->CloseFlag = 0;
  Session->CloseToken.CompletionToken.Status = EFI_NOT_READY;
  EFI_STATUS status = Session->Tcp4->Close(Session->Tcp4, &Session->CloseToken);
  if (EFI_ERROR(status)) return status;
  status = PollUntilFlag(Session->Tcp4, &Session->CloseFlag, CloseLimit());
  Session->CloseFlag = 0;
  if (EFI_ERROR(status)) {
    // Its result is dropped, so the caller sees the timeout that led here.
    CloseTcp4Instance(AgentHandle, Session);  // destroying the child ends the close token
    return status;
  }
  if (Session->CloseToken.CompletionToken.Status != EFI_SUCCESS) return Session->CloseToken.CompletionToken.Status;
  return CloseTcp4Instance(AgentHandle, Session);
}

}  // namespace vexo
