// LCP input: the option checks of a received Configure-Request, -Nak and -Reject, and the
// handlers of LcpStateTable. Option walks stay inside the packet: an option shorter than its
// header or running past the packet drops the packet (EFI_ABORTED, no reply, no state change).
#include <cstring>

#include "engine/core/SystemServices.h"
#include "update/net/NetBytes.h"
#include "update/net/NetPppoeProtocol.h"
#include "update/net/PppLink.h"

namespace vexo {
namespace {

// Skips the headers in front of the packet: code at 0, identifier at 1, a big-endian length at 2
// and 3, then the options.
const UINT8 *Packet(const UINT8 *Frame) { return Frame + kPppPacketOffset; }

using OptionWalk = PppOptionWalk;
OptionWalk Options(const LCPService *Lcp, const UINT8 *Frame) { return PppOptions(Lcp, Frame); }

// Appends an option to a reply list of the record's MRU bytes; FALSE when it would not fit.
BOOLEAN AddTo(UINT8 *List, UINT16 *Used, UINT16 Capacity, const UINT8 *Option, UINTN Length) {
  // The sum is formed in UINTN, so it cannot wrap before the comparison. A refused option leaves
  // the list and its length unchanged.
  if ((UINTN)*Used + Length > Capacity) return FALSE;
  std::memcpy(List + *Used, Option, Length);
  *Used = (UINT16)(*Used + Length);
  return TRUE;
}

// The answer to a request for an authentication we will not do: CHAP with MD5.
constexpr UINT8 kChapMd5Option[5] = {kLcpOptionAuthentication, 5, 0xC2, 0x23, kChapMd5};

// Whether a reply answers our latest request. An Ack, Nak or Reject with an older identifier
// speaks of options that may have changed since.
BOOLEAN ForUs(const LCPService *Lcp) { return Lcp->ReceiveIdentifier == Lcp->RequestIdentifier; }

}  // namespace

// The walk runs from behind the header to the packet's own length, not to the end of the frame, so
// padding is not read as options. A ReceivedLength of 10 leaves 6 bytes of options; one of 4 gives
// an empty walk. TakePppPacket must have stored the length of this very frame first.
PppOptionWalk PppOptions(const LCPService *Lcp, const UINT8 *Frame) {
  const UINT8 *packet = Packet(Frame);
  return {packet + kPppHeaderSize, packet + Lcp->ReceivedLength};
}

// Sorts the peer's options into accepted, Nak and Reject and sends the one reply that follows.
// EFI_SUCCESS means an Ack went out, EFI_ABORTED that the packet was dropped; other errors mean
// that the request was not acknowledged, which the handlers treat as a refusal.
EFI_STATUS LCP_Configure_Req_Check(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  DebugPrint(kDebugInfo, u"LCP_Configure_Req_Check");
  Lcp->ReplyFlags = 0;
  Lcp->NakLength = 0;
  Lcp->RejectLength = 0;
  OptionWalk walk = Options(Lcp, Frame);
  BOOLEAN fits = TRUE;
  // The authentication method and the peer's MRU are held back in locals until the whole packet
  // has proved well formed.
  UINT8 auth = PppAuthMethod;
  UINT16 peerMru = Lcp->PeerMru;
  while (const UINT8 *option = walk.Next()) {
    const UINT8 length = option[1];
    switch (option[0]) {
      case kLcpOptionMru:
        if (length >= 4) peerMru = ReadBigEndian16(option + 2);
        break;
      case kLcpOptionAccm:
      case kLcpOptionPfc:
      case kLcpOptionAcfc:
      case kLcpOptionFcs:
        break;
      case kLcpOptionAuthentication: {
        // An option too short to hold a protocol number counts as protocol 0, which is neither
        // CHAP nor PAP and so gets the Nak.
        const UINT16 protocol = length >= 4 ? ReadBigEndian16(option + 2) : 0;
        // CHAP needs a fifth byte for its algorithm, after type, length and the two protocol
        // bytes. CHAP with anything but MD5 falls through to the Nak.
        if (protocol == kPppChapProtocol && length >= 5 && option[4] == kChapMd5) {
          DebugPrint(kDebugInfo, u"PPP_CHAP_PROTOCOL");
          auth = 1;
        } else if (protocol == kPppPapProtocol) {
          DebugPrint(kDebugInfo, u"PPP_PAP_PROTOCOL");
          auth = 2;
        } else {
          // The Nak names what we would accept, so that the peer can ask for CHAP with MD5 in its
          // next request.
          fits = fits && AddTo(Lcp->NakBuffer, &Lcp->NakLength, Lcp->Mru, kChapMd5Option, sizeof(kChapMd5Option));
          Lcp->ReplyFlags |= kLcpReplyNak;
        }
        break;
      }
      case kLcpOptionMagic:
        // The peer using our own number suggests that we are hearing ourselves on a looped-back
        // link. The Nak proposes a fresh number; ours stays as it is here and changes in
        // LCP_Configure_Nak_Check.
        if (length == 6 && ReadBigEndian32(option + 2) == Lcp->MagicNumber) {
          UINT8 nak[6] = {kLcpOptionMagic, 6};
          WriteBigEndian32(nak + 2, NewPppMagic());
          fits = fits && AddTo(Lcp->NakBuffer, &Lcp->NakLength, Lcp->Mru, nak, sizeof(nak));
          Lcp->ReplyFlags |= kLcpReplyNak;
        }
        break;
      default:
        // An unknown option goes back whole, type and length included, since a Reject has to show
        // the peer exactly what was refused.
        fits = fits && AddTo(Lcp->RejectBuffer, &Lcp->RejectLength, Lcp->Mru, option, length);
        Lcp->ReplyFlags |= kLcpReplyReject;
        break;
    }
  }
  // Decided before any reply is sent: a list cut short for lack of room would misstate what is
  // wrong with the request.
  if (walk.Broken || !fits) {
    DebugPrint(kDebugError, u"LCP options run past the packet");
    Lcp->NakLength = Lcp->RejectLength = 0;
    Lcp->ReplyFlags = 0;
    return EFI_ABORTED;
  }
  // Kept even if the reply is a Nak or Reject because of some other option.
  PppAuthMethod = auth;
  Lcp->PeerMru = peerMru;
  // One request gets one reply. With entries in both lists the Nak goes out and the Reject list is
  // emptied below, so an unknown option is refused when a later request brings it without anything
  // to Nak.
  if (Lcp->NakLength != 0) {
    LCP_Send_Nak(Context, Lcp, Frame);
  } else if (Lcp->RejectLength != 0) {
    LCP_Send_Reject(Context, Lcp, Frame);
  } else {
    // The send's status is passed on, so an Ack that could not be sent does not move the state
    // forward.
    return LCP_Send_Ack(Context, Lcp, Frame);
  }
  Lcp->NakLength = Lcp->RejectLength = 0;
  return EFI_UNSUPPORTED;
}

// Looks for our own Magic-Number among the peer's proposals; its other proposals have no effect on
// the next request. Sending that request is left to the caller.
EFI_STATUS LCP_Configure_Nak_Check(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  Lcp->ReplyFlags = 0;
  Lcp->NakLength = 0;
  if (!ForUs(Lcp)) return EFI_ABORTED;
  OptionWalk walk = Options(Lcp, Frame);
  BOOLEAN collided = FALSE;
  while (const UINT8 *option = walk.Next()) {
    if (option[0] == kLcpOptionMagic && option[1] == 6 && ReadBigEndian32(option + 2) == Lcp->MagicNumber) {
      collided = TRUE;
    }
  }
  // Checked before the number is replaced, so a malformed Nak changes nothing.
  if (walk.Broken) return EFI_ABORTED;
  // A looped-back link or a colliding peer: this side takes a new Magic-Number for the next request.
  if (collided) Lcp->MagicNumber = NewPppMagic();
  return EFI_SUCCESS;
}

// Drops the refused options from the next request by clearing their flags. A refused option other
// than MRU or Magic-Number is passed over.
EFI_STATUS LCP_Configure_Reject_Check(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  Lcp->ReplyFlags = 0;
  if (!ForUs(Lcp)) return EFI_ABORTED;
  OptionWalk walk = Options(Lcp, Frame);
  BOOLEAN mru = FALSE, magic = FALSE;
  while (const UINT8 *option = walk.Next()) {
    if (option[0] == kLcpOptionMru) mru = TRUE;
    if (option[0] == kLcpOptionMagic) magic = TRUE;
  }
  if (walk.Broken) return EFI_ABORTED;
  // The next request goes without what the peer refused.
  if (mru && Lcp->MruFlag) {
    // The request's length must shrink together with the flag: an MRU option takes 4 bytes, type,
    // length and a 16-bit value. Testing the flag first keeps a repeated Reject from subtracting
    // them twice.
    Lcp->MruFlag = 0;
    Lcp->OutputLength = (UINT16)(Lcp->OutputLength - 4);
  }
  if (magic && Lcp->MagicFlag) {
    // A Magic-Number option takes 6 bytes, with its 32-bit value. If both options are refused, the
    // request becomes 10 bytes shorter.
    Lcp->MagicFlag = 0;
    Lcp->OutputLength = (UINT16)(Lcp->OutputLength - 6);
  }
  return EFI_SUCCESS;
}

namespace {

using LcpHandler = VOID (*)(PppContext *, LCPService *, const UINT8 *);

VOID SetState(LCPService *Lcp, UINT8 State) { Lcp->LCPCurrentState = State; }

// What every state but Opened does with codes the table does not name per state.
VOID Common(PppContext *Context, LCPService *Lcp, const UINT8 *Frame, UINT8 Code, BOOLEAN Live) {
  switch (Code) {
    case kLcpEchoRequest:
      // Live is TRUE while the link is being negotiated and FALSE while it is being closed.
      if (Live) LCP_Send_Echo_Reply(Context, Lcp, Frame);
      break;
    case kLcpDiscardRequest:
      break;
    default:  // Echo-Reply, Protocol-Reject and unknown codes
      LCP_Send_Code_Reject(Context, Lcp, Frame);
      break;
  }
}

// Closing (4) and Stopping (5): only the end of the link matters.
VOID Ending(PppContext *Context, LCPService *Lcp, const UINT8 *Frame, UINT8 After) {
  // After is the state that completes the shutdown: Closed when called from LcpClosing, Stopped
  // from LcpStopping. Negotiation packets and Echo-Requests are ignored, so a late
  // Configure-Request cannot revive the link.
  const UINT8 code = Packet(Frame)[0];
  switch (code) {
    case kLcpConfigureRequest:
    case kLcpConfigureAck:
    case kLcpConfigureNak:
    case kLcpConfigureReject:
    case kLcpEchoRequest:
      break;
    case kLcpTerminateRequest:
      // In Stopping the acknowledged request leads to Starting. In Closing the Ack goes out but
      // the state stays, and a Terminate-Ack or Code-Reject is still needed to reach Closed.
      if (!EFI_ERROR(LCP_Send_Terminate_Ack(Context, Lcp, Frame)) && After == kPppStopped) SetState(Lcp, kPppStarting);
      break;
    case kLcpTerminateAck:
    // A Code-Reject ends the wait just as a Terminate-Ack does, so the machine does not hang on a
    // peer that refuses the code.
    case kLcpCodeReject:
      SetState(Lcp, After);
      break;
    default:
      Common(Context, Lcp, Frame, code, FALSE);
      break;
  }
}

VOID LcpClosing(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) { Ending(Context, Lcp, Frame, kPppClosed); }
VOID LcpStopping(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) { Ending(Context, Lcp, Frame, kPppStopped); }

// Req-Sent (6), Ack-Rcvd (7), Ack-Sent (8).
VOID Negotiating(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  // Compared below in place of the record, which SetState changes on the way. Otherwise one Ack in
  // Req-Sent would set Ack-Rcvd and then match the Ack-Rcvd line as well.
  const UINT8 state = (UINT8)Lcp->LCPCurrentState;
  const UINT8 code = Packet(Frame)[0];
  switch (code) {
    case kLcpConfigureRequest: {
      const EFI_STATUS status = LCP_Configure_Req_Check(Context, Lcp, Frame);
      // No reply was sent, so the state must not move.
      if (status == EFI_ABORTED) break;
      const BOOLEAN acked = !EFI_ERROR(status);
      if (state == kPppReqSent && acked) SetState(Lcp, kPppAckSent);
      // Each side has now acknowledged the other: theirs came first, ours has just gone out.
      if (state == kPppAckRcvd && acked) SetState(Lcp, kPppOpened);
      if (state == kPppAckSent && !acked) SetState(Lcp, kPppReqSent);
      break;
    }
    case kLcpConfigureAck:
      if (!ForUs(Lcp)) break;
      if (state == kPppReqSent) SetState(Lcp, kPppAckRcvd);
      // A second Ack was not expected, so negotiation restarts with a new request. If that cannot
      // be sent, the state stays at Ack-Rcvd.
      if (state == kPppAckRcvd && !EFI_ERROR(LCP_Send_Config_Req(Context, Lcp))) SetState(Lcp, kPppReqSent);
      if (state == kPppAckSent) {
        DebugPrint(kDebugInfo, u"Set LCPCurrentState to OPEND");
        SetState(Lcp, kPppOpened);
      }
      break;
    case kLcpConfigureNak:
    case kLcpConfigureReject: {
      const EFI_STATUS status = code == kLcpConfigureNak ? LCP_Configure_Nak_Check(Context, Lcp, Frame)
                                                         : LCP_Configure_Reject_Check(Context, Lcp, Frame);
      if (EFI_ERROR(status)) break;
      // A new request voids an Ack already received, so Ack-Rcvd goes back to Req-Sent. In
      // Ack-Sent our Ack to the peer still stands and the state is kept.
      if (!EFI_ERROR(LCP_Send_Config_Req(Context, Lcp)) && state == kPppAckRcvd) SetState(Lcp, kPppReqSent);
      break;
    }
    case kLcpTerminateRequest:
      if (!EFI_ERROR(LCP_Send_Terminate_Ack(Context, Lcp, Frame)) && state != kPppReqSent) SetState(Lcp, kPppReqSent);
      break;
    case kLcpTerminateAck:
      if (state == kPppAckRcvd) SetState(Lcp, kPppReqSent);
      break;
    case kLcpCodeReject:
      // The peer does not understand a code that LCP cannot do without, so negotiating further has
      // no point.
      SetState(Lcp, kPppStopped);
      break;
    default:
      Common(Context, Lcp, Frame, code, TRUE);
      break;
  }
}

// Packets that belong to negotiation take an open link back into it, to Req-Sent or Ack-Sent. Echo
// and Discard traffic leaves the state alone.
VOID LcpOpened(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  const UINT8 code = Packet(Frame)[0];
  DebugPrint(kDebugInfo, u"LCP Open State");
  DebugPrint(kDebugInfo, u"received LCP code is %d", (UINTN)code);
  switch (code) {
    case kLcpConfigureRequest: {
      // The peer renegotiates: this side's request goes first, then the answer to the peer's.
      LCP_Send_Config_Req(Context, Lcp);
      const EFI_STATUS status = LCP_Configure_Req_Check(Context, Lcp, Frame);
      // Opened is not kept even when the peer's request is acknowledged, as our new request still
      // waits for its own Ack.
      if (status != EFI_ABORTED) SetState(Lcp, EFI_ERROR(status) ? kPppReqSent : kPppAckSent);
      break;
    }
    case kLcpConfigureAck:
      if (ForUs(Lcp) && !EFI_ERROR(LCP_Send_Config_Req(Context, Lcp))) SetState(Lcp, kPppReqSent);
      break;
    case kLcpConfigureNak:
    case kLcpConfigureReject: {
      const EFI_STATUS status = code == kLcpConfigureNak ? LCP_Configure_Nak_Check(Context, Lcp, Frame)
                                                         : LCP_Configure_Reject_Check(Context, Lcp, Frame);
      if (!EFI_ERROR(status) && !EFI_ERROR(LCP_Send_Config_Req(Context, Lcp))) SetState(Lcp, kPppReqSent);
      break;
    }
    case kLcpTerminateRequest:
      // The state changes before the Ack is sent and whatever its result, so the next packet is
      // already handled by LcpStopping.
      SetState(Lcp, kPppStopping);
      LCP_Send_Terminate_Ack(Context, Lcp, Frame);
      break;
    case kLcpTerminateAck:
      if (!EFI_ERROR(LCP_Send_Config_Req(Context, Lcp))) SetState(Lcp, kPppReqSent);
      break;
    case kLcpCodeReject:
      // Stopping is entered only once the Terminate-Request is out; after a failed send the link
      // remains Opened.
      if (!EFI_ERROR(LCP_Send_Terminate_Req(Context, Lcp))) SetState(Lcp, kPppStopping);
      break;
    case kLcpEchoRequest:
      LCP_Send_Echo_Reply(Context, Lcp, Frame);
      break;
    // An Echo-Reply is legitimate on an open link. In the other states with a handler it ends in
    // Common and is answered with a Code-Reject.
    case kLcpEchoReply:
    case kLcpDiscardRequest:
      break;
    default:
      LCP_Send_Code_Reject(Context, Lcp, Frame);
      break;
  }
}

// Ties a state to the function that handles its packets. A null Handler drops them.
struct LcpStateRow {
  UINT8 State;
  LcpHandler Handler;
};

// States 1, 3 and 2 have no handler: a packet there is dropped.
constexpr LcpStateRow LcpStateTable[] = {
    {kPppStarting, nullptr},     {kPppStopped, nullptr},    {kPppClosed, nullptr},
    {kPppClosing, LcpClosing},   {kPppStopping, LcpStopping}, {kPppReqSent, Negotiating},
    {kPppAckRcvd, Negotiating},  {kPppAckSent, Negotiating}, {kPppOpened, LcpOpened},
    {0xFF, nullptr},
};

}  // namespace

// The common entry check of LCP and IPCP. It fills the receive fields of the LCP record that the
// identifier test and the option walks depend on, so it has to run once for every frame, before
// its handler. After FALSE the fields still describe the previous packet.
BOOLEAN TakePppPacket(LCPService *Lcp, const UINT8 *Frame, UINTN Length) {
  // A packet whose length field is under its header or beyond the session payload is dropped.
  if (!PppPacketFits(Frame, Length)) {
    DebugPrint(kDebugError, u"PPP packet length does not fit the frame");
    return FALSE;
  }
  const UINT8 *packet = Packet(Frame);
  Lcp->ReceivedProtocol = ReadBigEndian16(Frame + kPppoeHeaderSize);
  Lcp->ReceiveIdentifier = packet[1];
  // The length counts the 4-byte header too: the bytes 00 0E mean 14, that is 10 bytes of options.
  Lcp->ReceivedLength = ReadBigEndian16(packet + 2);
  return TRUE;
}

VOID PPP_LCP_Interpret(PppContext *Context, const UINT8 *Frame, UINTN Length) {
  LCPService *lcp = PppLcp(Context);
  if (lcp == nullptr || !TakePppPacket(lcp, Frame, Length)) return;
  DebugPrint(kDebugInfo, u"LCPCurrentState = %x", (UINTN)lcp->LCPCurrentState);
  DebugPrint(kDebugInfo, u"PPP_LCP_Interpret");
  // The state is read after the packet was accepted, and the row found for it picks the handler. A
  // state without a row or without a handler drops the packet, and no reply is sent.
  const LcpStateRow *row = FindPppStateRow(LcpStateTable, lcp->LCPCurrentState);
  if (row != nullptr && row->Handler != nullptr) row->Handler(Context, lcp, Frame);
}

}  // namespace vexo
