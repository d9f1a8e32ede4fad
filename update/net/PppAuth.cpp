// PAP and CHAP-MD5: the Authenticate-Request, the Response to a Challenge and the input of both.
// The password is copied only into the packet that carries it (PAP) or into the MD5 input, which
// is wiped as soon as the digest is made.
#include "update/net/PppAuth.h"

#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/core/SystemServices.h"
#include "update/net/Md5Digest.h"
#include "update/net/NetBytes.h"
#include "update/net/NetPppoeProtocol.h"

namespace vexo {
namespace {

const UINT8 *Packet(const UINT8 *Frame) { return Frame + kPppPacketOffset; }

// IPCP starts from authentication only once: a repeated Ack or Success (a peer that challenges
// again during the session) leaves a running IPCP where it is.
VOID StartIpcp(PppContext *Context, UINT8 State) {
  IpcpService *ipcp = PppIpcp(Context);
  if (ipcp != nullptr && ipcp->IPCPCurrentState < kPppReqSent) ipcp->IPCPCurrentState = State;
}

}  // namespace

EFI_STATUS PAP_Send_Authentication(PppContext *Context, PapService *Pap) {
  DebugPrint(kDebugInfo, u"PAP Send Authentication");
  const UINTN length = (UINTN)Pap->NameLength + Pap->PasswordLength + 6;
  if (Pap->NameLength > sizeof(Pap->Name) || Pap->PasswordLength > sizeof(Pap->Password)) return EFI_INVALID_PARAMETER;
  UINT8 *frame = NewPppPacket(Context, length, kPppPapProtocol, kPapAuthenticateRequest, ++gPppIdentifier);
  if (frame == nullptr) return EFI_OUT_OF_RESOURCES;
  UINT8 *data = frame + kPppPacketOffset + kPppHeaderSize;
  data[0] = Pap->NameLength;
  std::memcpy(data + 1, Pap->Name, Pap->NameLength);
  data[1 + Pap->NameLength] = Pap->PasswordLength;
  std::memcpy(data + 2 + Pap->NameLength, Pap->Password, Pap->PasswordLength);
  return SendPppFrame(Context, frame);
}

VOID PPP_PAP_Interpret(PppContext *Context, const UINT8 *Frame, UINTN Length) {
  DebugPrint(kDebugInfo, u"PPP_PAP_Interpret");
  PapService *pap = PppPap(Context);
  if (pap == nullptr || !PppPacketFits(Frame, Length)) return;
  switch (Packet(Frame)[0]) {
    case kPapAuthenticateAck:
      DebugPrint(kDebugInfo, u"Authentication Success");
      StartIpcp(Context, kPppReqSent);
      DebugPrint(kDebugInfo, u"IPCP CurrentState set to REQ_SENT");
      break;
    case kPapAuthenticateNak:
      pap->PapState = kPapRefused;
      break;
    default:  // an Authenticate-Request: this side does not authenticate peers
      break;
  }
}

VOID PPP_CHAP_Interpret(PppContext *Context, const UINT8 *Frame, UINTN Length) {
  DebugPrint(kDebugInfo, u"PPP_CHAP_Interpret");
  LCPService *lcp = PppLcp(Context);
  CHAPService *chap = PppChap(Context);
  if (lcp == nullptr || chap == nullptr || lcp->LCPCurrentState != kPppOpened) return;
  if (!PppPacketFits(Frame, Length)) return;
  switch (Packet(Frame)[0]) {
    case kChapChallenge:
      ChapSendResponse(Context, Frame);
      break;
    case kChapSuccess:
      StartIpcp(Context, kPppAckRcvd);
      break;
    case kChapFailure:
      chap->ChapState = kChapRefused;
      break;
    default:
      break;
  }
}

EFI_STATUS ChapSendResponse(PppContext *Context, const UINT8 *Frame) {
  CHAPService *chap = PppChap(Context);
  if (chap == nullptr) return EFI_NOT_READY;
  const UINT8 *packet = Packet(Frame);
  const UINTN packetLength = ReadBigEndian16(packet + 2);
  // Value-Size and the value must lie inside the Challenge.
  if (packetLength < kPppHeaderSize + 1 || kPppHeaderSize + 1 + (UINTN)packet[4] > packetLength) {
    DebugPrint(kDebugError, u"CHAP Challenge value runs past the packet");
    return EFI_ABORTED;
  }
  if (chap->NameLength > sizeof(chap->Name) || chap->PasswordLength > sizeof(chap->Password)) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT8 identifier = packet[1];
  const UINT8 valueSize = packet[4];
  UINT8 *frame = NewPppPacket(Context, 21 + (UINTN)chap->NameLength, kPppChapProtocol, kChapResponse, identifier);
  if (frame == nullptr) return EFI_OUT_OF_RESOURCES;

  // Identifier, secret and challenge value, one after the other (RFC 1994).
  const UINTN inputSize = 1 + (UINTN)chap->PasswordLength + valueSize;
  auto *input = (UINT8 *)AllocateZeroPool(inputSize);
  if (input == nullptr) {
    FreePoolBlock(frame);
    return EFI_OUT_OF_RESOURCES;
  }
  input[0] = identifier;
  std::memcpy(input + 1, chap->Password, chap->PasswordLength);
  std::memcpy(input + 1 + chap->PasswordLength, packet + 5, valueSize);
  UINT8 *data = frame + kPppPacketOffset + kPppHeaderSize;
  const BOOLEAN hashed = Md5Digest(input, data + 1, inputSize);
  WipeMemory(input, inputSize);
  FreePoolBlock(input);
  if (!hashed) {
    FreePoolBlock(frame);
    return EFI_DEVICE_ERROR;
  }
  data[0] = (UINT8)kMd5DigestSize;
  std::memcpy(data + 1 + kMd5DigestSize, chap->Name, chap->NameLength);
  return SendPppFrame(Context, frame);
}

}  // namespace vexo
