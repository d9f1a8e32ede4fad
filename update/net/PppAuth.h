// PPP authentication of this side to the access concentrator: PAP (RFC 1334) sends the account,
// CHAP with MD5 (RFC 1994) answers the peer's challenges. This side never asks the peer to
// authenticate. The outcome shows in the records' states and in IPCP's state.
#pragma once

#include <uefi/Uefi.h>

#include "update/net/PppLink.h"

namespace vexo {

inline constexpr UINT8 kPapAuthenticateRequest = 1;
inline constexpr UINT8 kPapAuthenticateAck = 2;
inline constexpr UINT8 kPapAuthenticateNak = 3;
inline constexpr UINT8 kChapChallenge = 1;
inline constexpr UINT8 kChapResponse = 2;
inline constexpr UINT8 kChapSuccess = 3;
inline constexpr UINT8 kChapFailure = 4;

// The Authenticate-Request: Peer-ID and password of the record, a new identifier.
EFI_STATUS PAP_Send_Authentication(PppContext *Context, PapService *Pap);
// PAP input: Ack puts IPCP to Req-Sent, Nak marks the record refused; requests are ignored.
VOID PPP_PAP_Interpret(PppContext *Context, const UINT8 *Frame, UINTN Length);
// CHAP input while LCP is Opened: a Challenge is answered, Success puts IPCP to Ack-Rcvd,
// Failure marks the record refused.
VOID PPP_CHAP_Interpret(PppContext *Context, const UINT8 *Frame, UINTN Length);
// The Response to the Challenge in Frame (whose value lies inside the packet).
EFI_STATUS ChapSendResponse(PppContext *Context, const UINT8 *Frame);

}  // namespace vexo
