// One datagram sent or received over the current UDP session. Each wait arms a 10 s periodic
// timer whose notify sets gUdpTimerExpired, and polls until the token completes or it fires.
#include "engine/core/EngineGlobals.h"
#include "engine/core/SystemServices.h"
#include "update/net/NetDebug.h"
#include "update/net/NetGlobals.h"
#include "update/net/Udp4Session.h"

namespace vexo {
namespace {

// The wait's timer, armed periodic at 10 s; the flag is cleared as it is armed so a tick left
// over from an earlier wait cannot end this one.
EFI_STATUS ArmUdpWaitTimer(EFI_EVENT *Timer) {
  EFI_STATUS status = gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnUdpWaitTimer, nullptr, Timer);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Create Time Event fail = %r", status);
    return status;
  }
  gUdpTimerExpired = FALSE;
  return gBS->SetTimer(*Timer, TimerPeriodic, kUdpWaitPeriod100ns);
}

VOID EndUdpWaitTimer(EFI_EVENT Timer) {
  gBS->SetTimer(Timer, TimerCancel, 0);
  gBS->CloseEvent(Timer);
}

// A token the wait gave up on goes back to the driver, so nothing completes into it later.
VOID AbandonToken(Udp4Session *Session, EFI_UDP4_COMPLETION_TOKEN *Token, UINT8 *Flag) {
  Session->Udp4->Cancel(Session->Udp4, Token);
  *Flag = 0;
}

// Polls until the token completes (or, when FlagEnds, its flag is set) or the timer fires:
// the arming SetTimer's status, or EFI_TIMEOUT with the token cancelled.
EFI_STATUS WaitUdpToken(Udp4Session *Session, EFI_UDP4_COMPLETION_TOKEN *Token, UINT8 *Flag, BOOLEAN FlagEnds,
                        const CHAR16 *PollLine) {
  EFI_EVENT timer = nullptr;
  EFI_STATUS wait = ArmUdpWaitTimer(&timer);
  if (timer == nullptr) return wait;
  while (!EFI_ERROR(wait) && !(FlagEnds && *Flag) && Token->Status == EFI_NOT_READY) {
    if (gUdpTimerExpired) {
      gUdpTimerExpired = FALSE;
      wait = EFI_TIMEOUT;
      break;
    }
    Session->Udp4->Poll(Session->Udp4);
    DebugPrint(kDebugInfo, PollLine, Token->Status);
  }
  EndUdpWaitTimer(timer);
  if (wait == EFI_TIMEOUT) AbandonToken(Session, Token, Flag);
  return wait;
}

}  // namespace

VOID EFIAPI OnUdpWaitTimer(EFI_EVENT Event, VOID *Context) { gUdpTimerExpired = TRUE; }

EFI_STATUS UDPTransmit(VOID *Data, Udp4Session *Session, UINTN Length) {
  DebugDumpBytes((const UINT8 *)Data, Length);
  Session->TxData.DataLength = (UINT32)Length;
  Session->TxData.FragmentCount = 1;
  Session->TxData.FragmentTable[0].FragmentLength = (UINT32)Length;
  Session->TxData.FragmentTable[0].FragmentBuffer = Data;
  Session->TransmitToken.Packet.TxData = &Session->TxData;
  Session->TransmitToken.Status = EFI_NOT_READY;
  Session->TxFlag = 0;
  EFI_STATUS status = Session->Udp4->Transmit(Session->Udp4, &Session->TransmitToken);
  if (EFI_ERROR(status)) return status;
  const EFI_STATUS wait = WaitUdpToken(Session, &Session->TransmitToken, &Session->TxFlag, FALSE,
                                       u"Udp4pack->TransmitToken.Status = %r");
  if (wait == EFI_TIMEOUT) return wait;
  if (Session->TxFlag) {
    DebugPrint(kDebugInfo, u"Udp4Pack->TxFlag set");
    Session->TxFlag = 0;
    return Session->TransmitToken.Status;
  }
  return wait;
}

EFI_STATUS UDPReceive(Udp4Session *Session) {
  Session->RxFlag = 0;
  Session->ReceiveToken.Status = EFI_NOT_READY;
  EFI_STATUS status = Session->Udp4->Receive(Session->Udp4, &Session->ReceiveToken);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"DNSReceive failed: %r", status);
    return status;
  }
  return WaitUdpToken(Session, &Session->ReceiveToken, &Session->RxFlag, TRUE,
                      u"Udp4pack->ReceiveToken.Status = %r");
}

VOID RecycleUdp4Receive(Udp4Session *Session) {
  EFI_UDP4_RECEIVE_DATA *data = Session->ReceiveToken.Packet.RxData;
  if (data != nullptr && data != &Session->RxData && data->RecycleSignal != nullptr) {
    gBS->SignalEvent(data->RecycleSignal);
  }
  Session->ReceiveToken.Packet.RxData = &Session->RxData;
}

}  // namespace vexo
