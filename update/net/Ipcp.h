// IPCP (RFC 1332, with the DNS server options of RFC 1877): this side asks for an address and
// the DNS servers and takes what the peer names in its Naks.
#pragma once

#include <uefi/Uefi.h>

#include "update/net/PppLink.h"

namespace vexo {

enum IpcpOption : UINT8 {
  kIpcpOptionAddress = 3,
  kIpcpOptionPrimaryDns = 129,
  kIpcpOptionSecondaryDns = 131,
};
inline constexpr UINT8 kIpcpAddressOptionSize = 6;  // type, length and an IPv4 address

// The Configure-Request's length: 10, and 6 more for each DNS server asked for.
UINT16 IpcpRequestLength(const IpcpService *Ipcp);

// IPCP input from the dispatcher: the handler of IPCPCurrentState.
VOID PPP_NCP_IP_Interpret(PppContext *Context, const UINT8 *Frame, UINTN Length);
// The Configure-Request: IP-Address, then the DNS options still asked for.
EFI_STATUS NCP_IP_Send_Config_Req(PppContext *Context, IpcpService *Ipcp);
// The option checks: 0 when all was accepted; EFI_UNSUPPORTED when they answered with a Reject
// (or, for a Reject, when our address was refused); EFI_ABORTED for a malformed packet, which
// is dropped without a reply.
EFI_STATUS NCP_Configure_Req_Check(PppContext *Context, IpcpService *Ipcp, const UINT8 *Frame);
EFI_STATUS NCP_Configure_Nak_Check(PppContext *Context, IpcpService *Ipcp, const UINT8 *Frame);
EFI_STATUS NCP_IP_Configure_Reject_Check(PppContext *Context, IpcpService *Ipcp, const UINT8 *Frame);

}  // namespace vexo
