// The PPP environment of a connection (the service list and its four records), the dispatcher
// of accepted session frames and the output trigger of the current phase.
#include <cstring>

#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/core/SystemServices.h"
#include "update/net/Ipcp.h"
#include "update/net/NetBytes.h"
#include "update/net/NetPppoeProtocol.h"
#include "update/net/PppAuth.h"
#include "update/net/PppLink.h"
#include "update/net/Udp4Session.h"

namespace vexo {

// Builds, looks up and tears down the PPP state of one connection, routes received session frames
// by protocol number and starts the exchange of the current phase. InitPppEnvironment has to run
// first: it copies the settings from Context->Config into four records and links them into
// Context->Services, where the dispatcher and the output trigger find them by id. Each node owns
// its record, so FreePppEnvironment releases everything by walking the list. A new environment
// clears PppAuthMethod but lets gPppIdentifier run on.
UINT8 PppAuthMethod = 0;
UINT8 gPppIdentifier = 0;
PppContext *gPppContext = nullptr;

namespace {

// Appends a node; FALSE without pool.
BOOLEAN AppendNode(PppContext *Context, const CHAR8 (&Tag)[5], UINT16 Id, VOID *Record, LCPService *Lcp) {
  auto *node = (PppServiceNode *)AllocateZeroPool(sizeof(PppServiceNode));
  if (node == nullptr) return FALSE;
  // The array reference in the signature takes a four-letter literal with its zero; the node keeps
  // the four letters alone, so Tag is not a C string.
  std::memcpy(node->Tag, Tag, sizeof(node->Tag));
  node->Id = Id;
  node->Record = Record;
  node->Lcp = Lcp;
  PppServiceNode **at = &Context->Services;
  while (*at != nullptr) at = &(*at)->Next;
  *at = node;
  return TRUE;
}

// Zero is not a legal LCP Magic-Number, so a zero is drawn again up to eight times, and a fixed
// non-zero constant stands in if the source keeps returning zero.
UINT32 NonZeroRandom() {
  UINT32 value = GetTimeRandom32();
  for (UINTN i = 0; value == 0 && i < 8; ++i) value = GetTimeRandom32();
  return value != 0 ? value : 0x5650504Fu;
}

}  // namespace

UINT32 NewPppMagic() { return NonZeroRandom(); }

PppServiceNode *FindPppService(PppContext *Context, UINT16 Id) {
  if (Context == nullptr) return nullptr;
  for (PppServiceNode *node = Context->Services; node != nullptr; node = node->Next) {
    if (node->Id == Id) return node;
  }
  return nullptr;
}

namespace {
// The cast is unchecked: Id must be the one InitPppEnvironment stored with a record of this type.
// A null Context or an empty list gives null, so every caller has to test the result.
template <class Record>
Record *RecordOf(PppContext *Context, UINT16 Id) {
  PppServiceNode *node = FindPppService(Context, Id);
  return node != nullptr ? (Record *)node->Record : nullptr;
}
}  // namespace

LCPService *PppLcp(PppContext *Context) { return RecordOf<LCPService>(Context, 1); }
PapService *PppPap(PppContext *Context) { return RecordOf<PapService>(Context, 2); }
CHAPService *PppChap(PppContext *Context) { return RecordOf<CHAPService>(Context, 3); }
IpcpService *PppIpcp(PppContext *Context) { return RecordOf<IpcpService>(Context, 4); }

EFI_STATUS InitPppEnvironment(PppContext *Context) {
  DebugPrint(kDebugInfo, u"PPP Environment Init");
  if (Context == nullptr || Context->Config == nullptr) return EFI_INVALID_PARAMETER;
  gPppContext = Context;
  // The old list head is dropped without being freed, so a context that already has services must
  // pass through FreePppEnvironment before it comes here again.
  Context->Services = nullptr;
  PppAuthMethod = 0;  // what this connection's peer asks for is learnt anew
  const PppoeConfig *config = Context->Config;

  auto *lcp = (LCPService *)AllocateZeroPool(sizeof(LCPService));
  auto *pap = (PapService *)AllocateZeroPool(sizeof(PapService));
  auto *chap = (CHAPService *)AllocateZeroPool(sizeof(CHAPService));
  auto *ipcp = (IpcpService *)AllocateZeroPool(sizeof(IpcpService));
  BOOLEAN ok = lcp != nullptr && pap != nullptr && chap != nullptr && ipcp != nullptr;
  if (ok) {
    lcp->AccmFlag = config->AccmFlag;
    lcp->MruFlag = config->MruFlag;
    lcp->OutputLength = config->LcpRequestLength;
    // Mru is settled before the two buffers are allocated because it is also their size; a
    // configured zero falls back to kPppoeMru.
    lcp->Mru = config->Mru != 0 ? config->Mru : kPppoeMru;
    lcp->OutputProtocol = config->CurrentProtocol;
    lcp->NakBuffer = (UINT8 *)AllocateZeroPool(lcp->Mru);
    lcp->RejectBuffer = (UINT8 *)AllocateZeroPool(lcp->Mru);
    lcp->MagicNumber = NonZeroRandom();
    lcp->MagicFlag = 1;
    lcp->AuthProtocol = kPppChapProtocol;
    ok = lcp->NakBuffer != nullptr && lcp->RejectBuffer != nullptr;
  }
  if (ok) {
    // The PAP record holds 32 bytes of each: the configuration's filler refuses longer ones.
    pap->NameLength = config->LoginNameLength <= 32 ? config->LoginNameLength : 32;
    pap->PasswordLength = config->LoginPasswordLength <= 32 ? config->LoginPasswordLength : 32;
    std::memcpy(pap->Name, config->Login_Name, pap->NameLength);
    std::memcpy(pap->Password, config->Login_Password, pap->PasswordLength);
    chap->NameLength = config->LoginNameLength;
    chap->PasswordLength = config->LoginPasswordLength;
    std::memcpy(chap->Name, config->Login_Name, sizeof(chap->Name));
    std::memcpy(chap->Password, config->Login_Password, sizeof(chap->Password));
    ipcp->PrimaryDns = config->PrimaryDns;
    ipcp->SecondaryDns = config->SecondaryDns;
    ipcp->AskPrimaryDns = 1;
    ipcp->AskSecondaryDns = 1;
    ok = AppendNode(Context, "PLCP", 1, lcp, lcp) && AppendNode(Context, "PPAP", 2, pap, lcp) &&
         AppendNode(Context, "CHAP", 3, chap, lcp) && AppendNode(Context, "IPCP", 4, ipcp, lcp);
  }
  if (!ok) {
    DebugPrint(kDebugError, u"EFI OUT OF RESOURCES");
    // Ownership is split at the point of failure: a record whose node was appended belongs to the
    // list, the others are still loose. If the third AppendNode fails, ids 1 and 2 are found and
    // left to FreePppEnvironment, while chap and ipcp are freed here. Freeing a listed record here
    // too would free it twice.
    if (FindPppService(Context, 1) == nullptr) {  // the records not yet in the list go here
      if (lcp != nullptr) {
        FreePoolBlock(lcp->NakBuffer);
        FreePoolBlock(lcp->RejectBuffer);
      }
      FreePoolBlock(lcp);
    }
    if (FindPppService(Context, 2) == nullptr) FreePoolBlock(pap);
    if (FindPppService(Context, 3) == nullptr) FreePoolBlock(chap);
    if (FindPppService(Context, 4) == nullptr) FreePoolBlock(ipcp);
    FreePppEnvironment(Context);
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

VOID FreePppEnvironment(PppContext *Context) {
  if (Context == nullptr) return;
  while (PppServiceNode *node = Context->Services) {
    Context->Services = node->Next;
    if (node->Id == 1) {
      auto *lcp = (LCPService *)node->Record;
      FreePoolBlock(lcp->NakBuffer);
      FreePoolBlock(lcp->RejectBuffer);
    }
    // The PAP and CHAP records hold the password.
    if (node->Id == 2) WipeMemory(node->Record, sizeof(PapService));
    if (node->Id == 3) WipeMemory(node->Record, sizeof(CHAPService));
    FreePoolBlock(node->Record);
    FreePoolBlock(node);
  }
  // The context itself stays with the caller. The global is cleared only when it names this
  // context, so freeing an older one does not unhook a newer one.
  if (gPppContext == Context) gPppContext = nullptr;
}

BOOLEAN PppPacketFits(const UINT8 *Frame, UINTN Length) {
  // This test covers the fixed fields read below, the last of them at bytes 24 and 25. The payload
  // length counts the two protocol bytes before the packet: a payload of 10 leaves 8, so a packet
  // length of 8 passes and 9 is refused. Length may exceed the payload, as short Ethernet frames
  // are padded.
  if (Length < kPppPacketOffset + kPppHeaderSize) return FALSE;
  const UINTN payload = ReadBigEndian16(Frame + 18);
  if (payload < 2 || kPppoeHeaderSize + payload > Length) return FALSE;
  const UINTN packet = ReadBigEndian16(Frame + kPppPacketOffset + 2);
  return packet >= kPppHeaderSize && packet <= payload - 2;
}

EFI_STATUS DispatchPppPacket(PppContext *Context, const UINT8 *Frame, UINTN Length) {
  if (Length < kPppPacketOffset) return EFI_SUCCESS;
  const UINT16 protocol = ReadBigEndian16(Frame + kPppoeHeaderSize);
  // A first byte of 0x21 is the IP protocol number in PPP's compressed one-byte form; the second
  // test catches the full form, 00 21.
  if (Frame[kPppoeHeaderSize] == 0x21 || protocol == kPppIpProtocol) {
    Context->Protocol = 0x21;  // IP data: not used here
    return EFI_SUCCESS;
  }
  Context->Protocol = protocol;
  switch (protocol) {
    case kPppLcpProtocol:
      PPP_LCP_Interpret(Context, Frame, Length);
      break;
    case kPppPapProtocol:
      PPP_PAP_Interpret(Context, Frame, Length);
      break;
    case kPppChapProtocol:
      PPP_CHAP_Interpret(Context, Frame, Length);
      break;
    case kPppIpcpProtocol:
      PPP_NCP_IP_Interpret(Context, Frame, Length);
      break;
    default:
      if (LCPService *lcp = PppLcp(Context)) LCP_Send_Protocol_Reject(Context, lcp, Frame, Length);
      break;
  }
  return EFI_SUCCESS;
}

EFI_STATUS SendLcpByEvent(PppContext *Context, UINT8 Event) {
  LCPService *lcp = PppLcp(Context);
  if (lcp == nullptr) return EFI_NOT_READY;
  if (Event == 1) return LCP_Send_Config_Req(Context, lcp);
  if (Event == 5) return LCP_Send_Terminate_Req(Context, lcp);
  return EFI_SUCCESS;
}

// Event matters only in phase 1. Phases 2 to 4 are refused until LCP is Opened, and any other
// phase, 0 included, is an invalid parameter.
EFI_STATUS CheckPppOutput(PppContext *Context, UINT8 Event) {
  DebugPrint(kDebugInfo, u"Check PPP Output");
  LCPService *lcp = PppLcp(Context);
  if (lcp == nullptr) return EFI_NOT_READY;
  const BOOLEAN opened = lcp->LCPCurrentState == kPppOpened;
  switch (Context->Phase) {
    case 1: {
      EFI_STATUS status = EFI_SUCCESS;
      if (lcp->LCPCurrentState == kPppClosed || opened) status = SendLcpByEvent(Context, Event);
      if (Context->LinkFlag == 1) status = SendLcpByEvent(Context, Event);
      return status;
    }
    case 2: {
      PapService *pap = PppPap(Context);
      if (!opened || pap == nullptr) return EFI_INVALID_PARAMETER;
      const EFI_STATUS status = PAP_Send_Authentication(Context, pap);
      // The record moves on only when the send reported no error, so a failed send leaves the
      // earlier state in place.
      if (!EFI_ERROR(status)) pap->PapState = kPapRequestSent;
      return status;
    }
    case 3:
      return opened ? EFI_SUCCESS : EFI_INVALID_PARAMETER;  // the peer challenges
    case 4: {
      IpcpService *ipcp = PppIpcp(Context);
      if (!opened || ipcp == nullptr) return EFI_INVALID_PARAMETER;
      return NCP_IP_Send_Config_Req(Context, ipcp);
    }
    default:
      return EFI_INVALID_PARAMETER;
  }
}

}  // namespace vexo
