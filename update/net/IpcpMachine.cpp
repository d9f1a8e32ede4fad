// IPCP input: IpcpStateTable and its handlers. States without a handler drop the packet. A
// Reject that does not refuse our address is answered with a new request without what it
// refused, in every negotiating state (RFC 1661's receive-Nak/Reject event).
#include "engine/core/SystemServices.h"
#include "update/net/Ipcp.h"
#include "update/net/NetPppoeProtocol.h"

namespace vexo {
namespace {

using IpcpHandler = VOID (*)(PppContext *, LCPService *, IpcpService *, const UINT8 *);

// The code byte is first in the packet, so the handlers switch on element 0 of what this returns.
const UINT8 *Packet(const UINT8 *Frame) { return Frame + kPppPacketOffset; }
VOID SetState(IpcpService *Ipcp, UINT8 State) { Ipcp->IPCPCurrentState = State; }
// FALSE when the request could not be built or sent. The handlers change state only after TRUE, so
// a failed send leaves the machine where it was and a later packet can trigger another try.
BOOLEAN Sent(PppContext *Context, IpcpService *Ipcp) { return !EFI_ERROR(NCP_IP_Send_Config_Req(Context, Ipcp)); }

// Our address refused: IPCP and LCP stop, which the PPPoE timer reports as failure 5.
VOID StopBoth(LCPService *Lcp, IpcpService *Ipcp) {
  SetState(Ipcp, kPppStopped);
  Lcp->LCPCurrentState = kPppStopped;
}

// Reached after IpcpOpened has set Stopping. Requests, Acks and Naks are dropped here because
// negotiation is over. A Terminate-Request moves both records to Starting, a Terminate-Ack moves
// both to Stopped.
VOID IpcpStopping(PppContext *Context, LCPService *Lcp, IpcpService *Ipcp, const UINT8 *Frame) {
  switch (Packet(Frame)[0]) {
    case kLcpConfigureRequest:
    case kLcpConfigureAck:
    case kLcpConfigureNak:
    case kLcpEchoReply:
      break;
    case kLcpConfigureReject: {
      const EFI_STATUS status = NCP_IP_Configure_Reject_Check(Context, Ipcp, Frame);
      if (status == EFI_SUCCESS) StopBoth(Lcp, Ipcp);
      break;
    }
    case kLcpTerminateRequest:
      LCP_Send_Terminate_Ack(Context, Lcp, Frame);
      SetState(Ipcp, kPppStarting);
      Lcp->LCPCurrentState = kPppStarting;
      break;
    case kLcpTerminateAck:
      StopBoth(Lcp, Ipcp);
      break;
    default:
      LCP_Send_Code_Reject(Context, Lcp, Frame);
      break;
  }
}

// Req-Sent (6), Ack-Rcvd (7) and Ack-Sent (8).
VOID IpcpNegotiating(PppContext *Context, LCPService *Lcp, IpcpService *Ipcp, const UINT8 *Frame) {
  // The state as the packet found it. The tests below compare this copy, not the record: an Ack in
  // Req-Sent sets Ack-Rcvd, and a fresh read on the next line would take that same Ack for a
  // second one and send another request.
  const UINT8 state = Ipcp->IPCPCurrentState;
  switch (Packet(Frame)[0]) {
    case kLcpConfigureRequest: {
      // The check sends the Ack or Reject itself, so what is left here is the state change.
      const EFI_STATUS status = NCP_Configure_Req_Check(Context, Ipcp, Frame);
      // A malformed packet got no reply, so it must not count as a refusal either: Ack-Sent would
      // otherwise fall back to Req-Sent.
      if (status == EFI_ABORTED) break;
      const BOOLEAN accepted = !EFI_ERROR(status);
      if (state == kPppReqSent && accepted) SetState(Ipcp, kPppAckSent);
      // Both directions are now agreed: the peer acknowledged our request earlier and we have just
      // acknowledged its request.
      if (state == kPppAckRcvd && accepted) SetState(Ipcp, kPppOpened);
      if (state == kPppAckSent && !accepted) SetState(Ipcp, kPppReqSent);
      break;
    }
    case kLcpConfigureAck:
      if (state == kPppReqSent) SetState(Ipcp, kPppAckRcvd);
      // An Ack was already taken, so a second one is unexpected. Negotiation starts again with a
      // new request, and the earlier Ack no longer counts.
      if (state == kPppAckRcvd && Sent(Context, Ipcp)) SetState(Ipcp, kPppReqSent);
      if (state == kPppAckSent) {
        DebugPrint(kDebugInfo, u"IPCP Current State = OPENED");
        SetState(Ipcp, kPppOpened);
      }
      break;
    case kLcpConfigureNak:
      // EFI_UNSUPPORTED also ends here: the Nak carried options IPCP does not know and the check
      // has already answered with a Reject.
      if (NCP_Configure_Nak_Check(Context, Ipcp, Frame) != EFI_SUCCESS) break;
      // The new request carries the addresses the check has just stored. It makes an earlier Ack
      // from the peer obsolete, hence Ack-Rcvd falls back to Req-Sent, while Ack-Sent stays
      // because our Ack to the peer still holds.
      if (Sent(Context, Ipcp) && state == kPppAckRcvd) SetState(Ipcp, kPppReqSent);
      break;
    case kLcpConfigureReject: {
      const EFI_STATUS status = NCP_IP_Configure_Reject_Check(Context, Ipcp, Frame);
      if (status == EFI_ABORTED) break;
      if (status == EFI_UNSUPPORTED) {
        StopBoth(Lcp, Ipcp);
        break;
      }
      // The check has cleared the flags of the refused DNS options, so this request is shorter
      // than the last one.
      if (Sent(Context, Ipcp) && state == kPppAckRcvd) SetState(Ipcp, kPppReqSent);
      break;
    }
    case kLcpTerminateRequest:
      LCP_Send_Terminate_Ack(Context, Lcp, Frame);
      if (state != kPppReqSent) SetState(Ipcp, kPppReqSent);
      break;
    case kLcpTerminateAck:
      if (state == kPppAckRcvd) SetState(Ipcp, kPppReqSent);
      break;
    default:  // Echo-Reply and codes IPCP does not have
      LCP_Send_Code_Reject(Context, Lcp, Frame);
      break;
  }
}

VOID IpcpOpened(PppContext *Context, LCPService *Lcp, IpcpService *Ipcp, const UINT8 *Frame) {
  switch (Packet(Frame)[0]) {
    case kLcpConfigureRequest: {
      // The peer renegotiates: our request first, then the answer to the peer's.
      if (!Sent(Context, Ipcp)) break;
      const EFI_STATUS status = NCP_Configure_Req_Check(Context, Ipcp, Frame);
      // Our own request is outstanding again, so even an accepted request from the peer leads to
      // Ack-Sent and not straight back to Opened.
      if (status != EFI_ABORTED) SetState(Ipcp, EFI_ERROR(status) ? kPppReqSent : kPppAckSent);
      break;
    }
    case kLcpConfigureAck:
    case kLcpTerminateAck:
      if (Sent(Context, Ipcp)) SetState(Ipcp, kPppReqSent);
      break;
    case kLcpConfigureNak:
      // Unlike the negotiating states, EFI_UNSUPPORTED does not stop here: after the Reject a new
      // request still goes out.
      if (NCP_Configure_Nak_Check(Context, Ipcp, Frame) == EFI_ABORTED) break;
      if (Sent(Context, Ipcp)) SetState(Ipcp, kPppReqSent);
      break;
    case kLcpConfigureReject: {
      const EFI_STATUS status = NCP_IP_Configure_Reject_Check(Context, Ipcp, Frame);
      if (status == EFI_ABORTED) break;
      if (status == EFI_UNSUPPORTED) {
        // Without an address IPCP cannot go on, so the whole link is asked to terminate. IPCP
        // waits in Stopping for the answer, which IpcpStopping handles.
        if (!EFI_ERROR(LCP_Send_Terminate_Req(Context, Lcp))) SetState(Ipcp, kPppStopping);
      } else if (Sent(Context, Ipcp)) {
        SetState(Ipcp, kPppReqSent);
      }
      break;
    }
    case kLcpTerminateRequest:
      // Set before the Ack goes out, so the connection counts as ending even if that send fails.
      SetState(Ipcp, kPppStopping);
      LCP_Send_Terminate_Ack(Context, Lcp, Frame);
      break;
    default:
      LCP_Send_Code_Reject(Context, Lcp, Frame);
      break;
  }
}

// One row for each IPCP state. A null Handler means that packets in that state are dropped.
struct IpcpStateRow {
  UINT8 State;
  IpcpHandler Handler;
};

// States 0 to 4 have no handler: a packet there is dropped.
constexpr IpcpStateRow IpcpStateTable[] = {
    {kPppInitial, nullptr},        {kPppStarting, nullptr},       {kPppClosed, nullptr},
    {kPppStopped, nullptr},        {kPppClosing, nullptr},        {kPppStopping, IpcpStopping},
    {kPppReqSent, IpcpNegotiating}, {kPppAckRcvd, IpcpNegotiating}, {kPppAckSent, IpcpNegotiating},
    {kPppOpened, IpcpOpened},      {0xFF, nullptr},
};
// Ten states, 0 to 9, and the closing 0xFF row. A state added or removed without its row stops the
// build.
static_assert(sizeof(IpcpStateTable) / sizeof(IpcpStateTable[0]) == 11);

}  // namespace

// TakePppPacket has to succeed before a handler runs: it checks the length and writes the received
// identifier and length into the LCP record, where the IPCP option checks read them too.
VOID PPP_NCP_IP_Interpret(PppContext *Context, const UINT8 *Frame, UINTN Length) {
  DebugPrint(kDebugInfo, u"PPP NCP IP Interpret");
  LCPService *lcp = PppLcp(Context);
  IpcpService *ipcp = PppIpcp(Context);
  if (lcp == nullptr || ipcp == nullptr || !TakePppPacket(lcp, Frame, Length)) return;
  const IpcpStateRow *row = FindPppStateRow(IpcpStateTable, ipcp->IPCPCurrentState);
  if (row != nullptr && row->Handler != nullptr) row->Handler(Context, lcp, ipcp, Frame);
}

}  // namespace vexo
