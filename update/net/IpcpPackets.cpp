// IPCP's Configure-Request and the checks of the peer's Configure-Request, -Nak and -Reject.
// The address options are 6 bytes long; one that is not, or any option that runs past the
// packet, ends the walk and drops the packet.
#include <cstring>

#include "engine/core/SystemServices.h"
#include "update/net/Ipcp.h"
#include "update/net/NetBytes.h"
#include "update/net/NetPppoeProtocol.h"

namespace vexo {
namespace {

// Types 3, 129 and 131. Other types are not held to 6 bytes; the checks below put them on the
// Reject list or, for a received Reject, ignore them.
BOOLEAN IsAddressOption(UINT8 Type) {
  return Type == kIpcpOptionAddress || Type == kIpcpOptionPrimaryDns || Type == kIpcpOptionSecondaryDns;
}

// The next option of the walk; an address option must be exactly 6 bytes.
const UINT8 *NextOption(PppOptionWalk &Walk) {
  // Returning null ends the caller's loop just as the real end of the options does. Broken tells
  // the two apart, so each caller must test it after its loop and before it uses what it gathered.
  const UINT8 *option = Walk.Next();
  if (option != nullptr && IsAddressOption(option[0]) && option[1] != kIpcpAddressOptionSize) {
    Walk.Broken = TRUE;
    return nullptr;
  }
  return option;
}

BOOLEAN IsZero(const UINT8 *Address) { return ReadBigEndian32(Address) == 0; }

VOID LogAddress(const CHAR16 *Format, const UINT8 *Address) {
  DebugPrint(kDebugInfo, Format, (UINTN)Address[0], (UINTN)Address[1], (UINTN)Address[2], (UINTN)Address[3]);
}

// Appends an option to the Reject list (the LCP record's buffer of MRU bytes).
BOOLEAN AddToReject(LCPService *Lcp, const UINT8 *Option) {
  // Added up as UINTN so that the sum cannot wrap at 16 bits. With an Mru of 1492 and 1490 bytes
  // used, a 6-byte option gives 1496 and is refused, and the list stays as it was.
  if ((UINTN)Lcp->RejectLength + Option[1] > Lcp->Mru) return FALSE;
  std::memcpy(Lcp->RejectBuffer + Lcp->RejectLength, Option, Option[1]);
  Lcp->RejectLength = (UINT16)(Lcp->RejectLength + Option[1]);
  Lcp->ReplyFlags |= kLcpReplyReject;
  return TRUE;
}

// IPCP borrows the LCP record's reply lists, so whatever an earlier packet of either protocol left
// there has to go before a new check starts and after a Reject has been sent.
VOID ClearLists(LCPService *Lcp, IpcpService *Ipcp) {
  Ipcp->ReplyFlags = 0;
  Lcp->ReplyFlags = 0;
  Lcp->NakLength = 0;
  Lcp->RejectLength = 0;
}

// The collected Reject goes out; EFI_UNSUPPORTED either way (the packet was not all accepted).
EFI_STATUS SendCollectedReject(PppContext *Context, LCPService *Lcp, IpcpService *Ipcp) {
  LCP_Send_Reject(Context, Lcp, nullptr);
  ClearLists(Lcp, Ipcp);
  return EFI_UNSUPPORTED;
}

}  // namespace

// With both DNS servers asked for this is 4 + 6 * 3 = 22; with one refused, 16; with both refused,
// 10. The options written by NCP_IP_Send_Config_Req depend on the same two flags and must stay in
// step with this sum, or they would not match the packet's size.
UINT16 IpcpRequestLength(const IpcpService *Ipcp) {
  return (UINT16)(kPppHeaderSize + kIpcpAddressOptionSize * (1 + (Ipcp->AskPrimaryDns ? 1 : 0) +
                                                             (Ipcp->AskSecondaryDns ? 1 : 0)));
}

EFI_STATUS NCP_IP_Send_Config_Req(PppContext *Context, IpcpService *Ipcp) {
  DebugPrint(kDebugInfo, u"NCP_IP_Send_Config_Req");
  LCPService *lcp = PppLcp(Context);
  if (lcp == nullptr) return EFI_NOT_READY;
  const UINT16 length = IpcpRequestLength(Ipcp);
  lcp->OutputLength = length;
  // Each request takes a new identifier from the global counter, which moves on even if no packet
  // can be had.
  UINT8 *frame = NewPppPacket(Context, length, kPppIpcpProtocol, kLcpConfigureRequest, ++gPppIdentifier);
  if (frame == nullptr) return EFI_OUT_OF_RESOURCES;
  UINT8 *option = frame + kPppPacketOffset + kPppHeaderSize;
  // Writes one 6-byte option and moves on to the place of the next. The reference capture is what
  // carries the position from one call to the next.
  auto put = [&option](UINT8 Type, const EFI_IPv4_ADDRESS &Address) {
    option[0] = Type;
    option[1] = kIpcpAddressOptionSize;
    std::memcpy(option + 2, Address.Addr, sizeof(Address.Addr));
    option += kIpcpAddressOptionSize;
  };
  // These are the record's current values, so after a Nak the request repeats exactly what the
  // peer proposed.
  put(kIpcpOptionAddress, Ipcp->IpAddress);
  if (Ipcp->AskPrimaryDns) put(kIpcpOptionPrimaryDns, Ipcp->PrimaryDns);
  if (Ipcp->AskSecondaryDns) put(kIpcpOptionSecondaryDns, Ipcp->SecondaryDns);
  return SendPppFrame(Context, frame);
}

EFI_STATUS NCP_Configure_Req_Check(PppContext *Context, IpcpService *Ipcp, const UINT8 *Frame) {
  DebugPrint(kDebugInfo, u"NCP_Configure_Req_Check");
  LCPService *lcp = PppLcp(Context);
  if (lcp == nullptr) return EFI_ABORTED;
  ClearLists(lcp, Ipcp);
  PppOptionWalk walk = PppOptions(lcp, Frame);
  // A request without options has nothing to refuse and is acknowledged at once.
  if (walk.At == walk.End) return LCP_Send_Ack(Context, lcp, Frame);
  // Working copies: a packet that breaks off in a later option must not leave half of its values
  // in the record.
  EFI_IPv4_ADDRESS primary = Ipcp->PrimaryDns, secondary = Ipcp->SecondaryDns;
  BOOLEAN fits = TRUE;
  while (const UINT8 *option = NextOption(walk)) {
    const UINT8 *value = option + 2;
    switch (option[0]) {
      case kIpcpOptionAddress:
        // The peer's own address: accepted, and not the one this side asks for.
        LogAddress(u"PPPoE NCP_IP_ADDRESS IP = %d.%d.%d.%d", value);
        break;
      case kIpcpOptionPrimaryDns:
      case kIpcpOptionSecondaryDns: {
        const BOOLEAN first = option[0] == kIpcpOptionPrimaryDns;
        LogAddress(first ? u"PPPoE NCP_PRIMARY_DNS_ADDRESS IP = %d.%d.%d.%d"
                         : u"PPPoE NCP_SECONDARY_DNS_ADDRESS IP = %d.%d.%d.%d",
                   value);
        // A zero address means that the peer wants a DNS server from us. There is none to give, so
        // the option is refused; any other value is kept as a server we can use.
        if (IsZero(value)) {
          fits = fits && AddToReject(lcp, option);
        } else {
          std::memcpy((first ? primary : secondary).Addr, value, 4);
        }
        break;
      }
      default:
        // Once an option did not fit, the && keeps later ones from being appended, and the packet
        // is dropped after the loop.
        fits = fits && AddToReject(lcp, option);
        break;
    }
  }
  // Nothing has been sent or stored up to here, so clearing the lists is enough to forget the
  // packet.
  if (walk.Broken || !fits) {
    DebugPrint(kDebugError, u"IPCP options run past the packet");
    ClearLists(lcp, Ipcp);
    return EFI_ABORTED;
  }
  // Stored even when another option leads to a Reject: a request with a real primary server and an
  // unknown option keeps the server and refuses the rest.
  Ipcp->PrimaryDns = primary;
  Ipcp->SecondaryDns = secondary;
  if (lcp->RejectLength != 0) {
    Ipcp->ReplyFlags |= kLcpReplyReject;
    return SendCollectedReject(Context, lcp, Ipcp);
  }
  return LCP_Send_Ack(Context, lcp, Frame);
}

// Takes the values the peer proposes, but sends no new request: that is the state machine's step
// after EFI_SUCCESS. Options the Nak does not mention keep their present value.
EFI_STATUS NCP_Configure_Nak_Check(PppContext *Context, IpcpService *Ipcp, const UINT8 *Frame) {
  DebugPrint(kDebugInfo, u"NCP_Configure_Nak_Check");
  LCPService *lcp = PppLcp(Context);
  if (lcp == nullptr) return EFI_ABORTED;
  ClearLists(lcp, Ipcp);
  PppOptionWalk walk = PppOptions(lcp, Frame);
  EFI_IPv4_ADDRESS address = Ipcp->IpAddress, primary = Ipcp->PrimaryDns, secondary = Ipcp->SecondaryDns;
  BOOLEAN fits = TRUE;
  while (const UINT8 *option = NextOption(walk)) {
    switch (option[0]) {
      case kIpcpOptionAddress: std::memcpy(address.Addr, option + 2, 4); break;
      case kIpcpOptionPrimaryDns: std::memcpy(primary.Addr, option + 2, 4); break;
      case kIpcpOptionSecondaryDns: std::memcpy(secondary.Addr, option + 2, 4); break;
      default: fits = fits && AddToReject(lcp, option); break;
    }
  }
  if (walk.Broken || !fits) {
    ClearLists(lcp, Ipcp);
    return EFI_ABORTED;
  }
  Ipcp->IpAddress = address;
  Ipcp->PrimaryDns = primary;
  Ipcp->SecondaryDns = secondary;
  // The proposed addresses are already stored at this point, so the next request uses them
  // although this packet is answered with a Reject.
  if (lcp->RejectLength != 0) return SendCollectedReject(Context, lcp, Ipcp);
  return EFI_SUCCESS;
}

// Sends nothing and so leaves the reply lists alone. It works through the two Ask flags, which
// decide the length and content of the next request.
EFI_STATUS NCP_IP_Configure_Reject_Check(PppContext *Context, IpcpService *Ipcp, const UINT8 *Frame) {
  DebugPrint(kDebugInfo, u"NCP_IP_Configure_Reject_Check");
  LCPService *lcp = PppLcp(Context);
  if (lcp == nullptr) return EFI_ABORTED;
  PppOptionWalk walk = PppOptions(lcp, Frame);
  BOOLEAN address = FALSE, primary = FALSE, secondary = FALSE;
  while (const UINT8 *option = NextOption(walk)) {
    DebugPrint(kDebugInfo, u"Rejected option %d, %d bytes left", (UINTN)option[0], (UINTN)(walk.End - walk.At));
    address = address || option[0] == kIpcpOptionAddress;
    primary = primary || option[0] == kIpcpOptionPrimaryDns;
    secondary = secondary || option[0] == kIpcpOptionSecondaryDns;
  }
  // The refusals were only noted so far; a malformed Reject therefore changes no flag.
  if (walk.Broken) return EFI_ABORTED;
  if (primary) Ipcp->AskPrimaryDns = 0;
  if (secondary) Ipcp->AskSecondaryDns = 0;
  // The DNS servers can be done without, the address cannot, so its refusal is the one reported as
  // an error.
  const EFI_STATUS status = address ? EFI_UNSUPPORTED : EFI_SUCCESS;
  DebugPrint(kDebugInfo, u"[NCP_IP_Configure_Reject_Check] Status = %x", (UINTN)status);
  return status;
}

}  // namespace vexo
