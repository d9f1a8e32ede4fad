// The nine LCP packet builders: each builds one session frame with AllocPppPacket, fills the
// PPP packet at offset 22 and sends it with PPPOE_Send_Frame. A packet that answers another
// copies from it only what lies inside it (its length field, held to the frame on input).
#include <cstring>

#include "engine/core/SystemServices.h"
#include "update/net/NetBytes.h"
#include "update/net/NetPppoeProtocol.h"
#include "update/net/PppLink.h"

namespace vexo {
namespace {

constexpr UINTN kMaxPacket = 0xFFFF - 2;  // a session payload holds the protocol and the packet

UINT8 *NewPacket(PppContext *Context, UINTN Length, UINT16 Protocol, UINT8 Code, UINT8 Identifier) {
  return NewPppPacket(Context, Length, Protocol, Code, Identifier);
}
EFI_STATUS Send(PppContext *Context, UINT8 *Frame) { return SendPppFrame(Context, Frame); }

const UINT8 *Packet(const UINT8 *Frame) { return Frame + kPppPacketOffset; }

// Terminate-Ack and Code-Reject move the phase back to the protocol they answer.
VOID PhaseOf(PppContext *Context, UINT16 Protocol) {
  if (Protocol == kPppLcpProtocol) Context->Phase = 1;
  if (Protocol == kPppIpcpProtocol) Context->Phase = 4;
}

// A reply with the received identifier and protocol carrying Length bytes of Data.
EFI_STATUS SendList(PppContext *Context, LCPService *Lcp, UINT8 Code, const UINT8 *Data, UINTN Length) {
  UINT8 *frame = NewPacket(Context, kPppHeaderSize + Length, Lcp->ReceivedProtocol, Code, Lcp->ReceiveIdentifier);
  if (frame != nullptr && Length != 0) std::memcpy(frame + kPppPacketOffset + kPppHeaderSize, Data, Length);
  return Send(Context, frame);
}

}  // namespace

UINT8 *NewPppPacket(PppContext *Context, UINTN Length, UINT16 Protocol, UINT8 Code, UINT8 Identifier) {
  if (Length > kMaxPacket || Length < kPppHeaderSize) return nullptr;
  UINT8 *frame = AllocPppPacket(Context, (UINT16)Length, Protocol);
  if (frame == nullptr) return nullptr;
  auto &header = *(LCP_PACKET *)(frame + kPppPacketOffset);
  header.Code = Code;
  header.Identifier = Identifier;
  WriteBigEndian16(header.Length, (UINT16)Length);
  return frame;
}

EFI_STATUS SendPppFrame(PppContext *Context, UINT8 *Frame) {
  if (Frame == nullptr) return EFI_OUT_OF_RESOURCES;
  return PPPOE_Send_Frame(Context->Pppoe, Context->Config, Frame);
}

EFI_STATUS LCP_Send_Config_Req(PppContext *Context, LCPService *Lcp) {
  DebugPrint(kDebugInfo, u"LCP Send Config Req");
  UINT8 options[10] = {};
  UINTN used = 0;
  if (Lcp->MruFlag) {
    options[used] = kLcpOptionMru;
    options[used + 1] = 4;
    WriteBigEndian16(options + used + 2, Lcp->Mru);
    used += 4;
  }
  if (Lcp->MagicFlag && Lcp->MagicNumber != 0) {
    options[used] = kLcpOptionMagic;
    options[used + 1] = 6;
    WriteBigEndian32(options + used + 2, Lcp->MagicNumber);
    used += 6;
  }
  if (kPppHeaderSize + used != Lcp->OutputLength) return EFI_INVALID_PARAMETER;
  const UINT8 id = ++gPppIdentifier;
  UINT8 *frame = NewPacket(Context, Lcp->OutputLength, Lcp->OutputProtocol, kLcpConfigureRequest, id);
  if (frame == nullptr) return EFI_OUT_OF_RESOURCES;
  std::memcpy(frame + kPppPacketOffset + kPppHeaderSize, options, used);
  Lcp->RequestIdentifier = id;
  return Send(Context, frame);
}

EFI_STATUS LCP_Send_Terminate_Req(PppContext *Context, LCPService *Lcp) {
  return Send(Context, NewPacket(Context, kPppHeaderSize, Lcp->OutputProtocol, kLcpTerminateRequest, ++gPppIdentifier));
}

EFI_STATUS LCP_Send_Terminate_Ack(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  PhaseOf(Context, Lcp->ReceivedProtocol);
  return SendList(Context, Lcp, kLcpTerminateAck, Packet(Frame) + kPppHeaderSize, Lcp->ReceivedLength - kPppHeaderSize);
}

EFI_STATUS LCP_Send_Code_Reject(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  PhaseOf(Context, Lcp->ReceivedProtocol);
  return SendList(Context, Lcp, kLcpCodeReject, Packet(Frame), Lcp->ReceivedLength);
}

EFI_STATUS LCP_Send_Protocol_Reject(PppContext *Context, LCPService *Lcp, const UINT8 *Frame, UINTN Length) {
  // The rejected packet is whatever the session payload carried after its protocol.
  const UINTN payload = ReadBigEndian16(Frame + 18);
  const UINTN carried = kPppoeHeaderSize + payload <= Length && payload >= 2 ? payload - 2 : 0;
  const UINT8 id = carried >= 2 ? Packet(Frame)[1] : 0;
  UINT8 *frame = NewPacket(Context, kPppHeaderSize + 2 + carried, kPppLcpProtocol, kLcpProtocolReject, id);
  if (frame != nullptr) {
    std::memcpy(frame + kPppPacketOffset + kPppHeaderSize, Frame + kPppoeHeaderSize, 2);
    if (carried != 0) std::memcpy(frame + kPppPacketOffset + kPppHeaderSize + 2, Packet(Frame), carried);
  }
  return Send(Context, frame);
}

EFI_STATUS LCP_Send_Echo_Reply(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  DebugPrint(kDebugInfo, u"LCP Send Echo Reply");
  // No magic of our own, or no room for one in the request: no reply.
  if (Lcp->MagicNumber == 0 || Lcp->ReceivedLength < kPppHeaderSize + 4) return EFI_ABORTED;
  UINT8 *frame = NewPacket(Context, Lcp->ReceivedLength, Lcp->ReceivedProtocol, kLcpEchoReply, Lcp->ReceiveIdentifier);
  if (frame == nullptr) return EFI_OUT_OF_RESOURCES;
  UINT8 *data = frame + kPppPacketOffset + kPppHeaderSize;
  std::memcpy(data, Packet(Frame) + kPppHeaderSize, Lcp->ReceivedLength - kPppHeaderSize);
  WriteBigEndian32(data, Lcp->MagicNumber);
  return Send(Context, frame);
}

EFI_STATUS LCP_Send_Ack(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  DebugPrint(kDebugInfo, u"LCP Send ACK Message");
  return SendList(Context, Lcp, kLcpConfigureAck, Packet(Frame) + kPppHeaderSize, Lcp->ReceivedLength - kPppHeaderSize);
}

EFI_STATUS LCP_Send_Nak(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  DebugPrint(kDebugInfo, u"LCP Send NACK Message");
  return SendList(Context, Lcp, kLcpConfigureNak, Lcp->NakBuffer, Lcp->NakLength);
}

EFI_STATUS LCP_Send_Reject(PppContext *Context, LCPService *Lcp, const UINT8 *Frame) {
  return SendList(Context, Lcp, kLcpConfigureReject, Lcp->RejectBuffer, Lcp->RejectLength);
}

}  // namespace vexo
