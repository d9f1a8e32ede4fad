// Session: PPP through its phases over the open PPPoE session (LCP, then CHAP, PAP or none, then
// IPCP), each wait bounded by the build setting's limit, and the hand-off of the live session
// to the platform's network stack in VexoPppoeData.
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/core/SystemServices.h"
#include "update/net/Ipcp.h"
#include "update/net/NetPppoeProtocol.h"
#include "update/net/NetWait.h"
#include "update/net/PppAuth.h"
#include "update/net/VexoPppoeData.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo {
namespace {

// Takes a discovered PPPoE session through link setup, authentication and address negotiation,
// then publishes its addressing as a protocol interface. PppoeSession starts a phase by filling
// the shared PPP and config records, and WaitForPhase keeps pausing the service until those
// records show how the phase ended. Fail is the common exit for a phase that did not succeed.
// PppoeSession calls PublishPppoeData only once IPCP is open, and FindPppoeData looks up the
// record installed there.
EFI_GUID gPppoeDataGuid = kVexoPppoeDataGuid;

enum class WaitEnd { Reached, Failed, TimedOut };

// Checks Reached, pauses, checks Failed, until the phase's limit passes.
template <class ReachedFn, class FailedFn>
WaitEnd WaitForPhase(PPPOEService *Service, ReachedFn Reached, FailedFn Failed) {
  // One timer covers the whole phase, however many pauses it takes. The cast makes the product 64
  // bits wide before milliseconds become 100 ns units.
  EFI_EVENT limit = StartWaitLimit((UINT64)GetUpdateBuildSettings().PppPhaseLimitMs * k100nsPerMs);
  // With no timer the loop would have no bound, so the phase counts as timed out at once.
  if (limit == nullptr) return WaitEnd::TimedOut;
  WaitEnd end = WaitEnd::TimedOut;
  for (;;) {
    if (Reached()) {
      end = WaitEnd::Reached;
      break;
    }
    PppoePause(Service);
    // Looked at right after the pause, so when one pause brings both a failure and the wanted
    // state, the failure wins.
    if (Failed()) {
      end = WaitEnd::Failed;
      break;
    }
    if (WaitLimitPassed(limit)) break;
  }
  EndWaitLimit(limit);
  return end;
}

// A phase that did not end well: its failure code and line, and the account wiped.
EFI_STATUS Fail(PPPOEService *Service, WaitEnd End, PppoeFailure Code, const CHAR16 *Line, EFI_STATUS Status) {
  // Status counts only for a refusal: a timeout returns EFI_TIMEOUT whatever the caller passed,
  // while Code is stored in both cases.
  Service->FailureCode = Code;
  DebugPrint(kDebugError, Line);
  WipePppoeAccount(Service);
  return End == WaitEnd::TimedOut ? EFI_TIMEOUT : Status;
}

}  // namespace

// Wipes the login in the configuration and the whole PAP and CHAP records, so their lengths and
// states go too. Another attempt needs the account filled in again.
VOID WipePppoeAccount(PPPOEService *Service) {
  if (PppoeConfig *config = Service->Config) {
    WipeMemory(config->Login_Name, sizeof(config->Login_Name));
    WipeMemory(config->Login_Password, sizeof(config->Login_Password));
    config->LoginNameLength = 0;
    config->LoginPasswordLength = 0;
  }
  WipeMemory(PppPap(Service->Ppp), sizeof(PapService));
  WipeMemory(PppChap(Service->Ppp), sizeof(CHAPService));
}

// Returns the installed record itself, not a copy, or null when none has been published.
PppoeData *FindPppoeData() {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&gPppoeDataGuid, nullptr, &interface))) return nullptr;
  return (PppoeData *)interface;
}

// Reuses the record an earlier session installed, so at most one is created here; only
// EFI_NOT_FOUND leads to a new one, and another lookup error is returned unchanged.
EFI_STATUS PublishPppoeData(PPPOEService *Service) {
  PppoeData *data = nullptr;
  EFI_STATUS status = gBS->LocateProtocol(&gPppoeDataGuid, nullptr, (VOID **)&data);
  if (status == EFI_NOT_FOUND) {
    data = (PppoeData *)AllocateZeroPool(sizeof(PppoeData));
    if (data == nullptr) return EFI_OUT_OF_RESOURCES;
    data->Connected = 0;
    // InstallProtocolInterface takes the handle by address and stores a new one there if it is
    // null; the local copy keeps Service->ImageHandle unchanged.
    EFI_HANDLE handle = Service->ImageHandle;
    status = gBS->InstallProtocolInterface(&handle, &gPppoeDataGuid, EFI_NATIVE_INTERFACE, data);
    DebugPrint(kDebugInfo, u"VexoPppoeData InstallProtocolInterface Status=%r", status);
    if (EFI_ERROR(status)) {
      // Freed only because the install failed. Once installed, the protocol database points at
      // this block, so it has to stay allocated.
      FreePoolBlock(data);
      return status;
    }
  } else if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"VexoPppoeData LocateProtocol fail Status=%r", status);
    return status;
  }
  const PppoeAddress *address = Service->Address;
  // The fixed fields of a PPPoE session frame carrying IP: code 0 marks session data, as opposed
  // to the discovery codes.
  data->EtherType = kPppoeSessionType;
  data->VersionType = kPppoeVersionType;
  data->Code = 0;
  std::memcpy(data->SessionId, address->SessionId, sizeof(data->SessionId));
  data->Protocol = kPppIpProtocol;
  std::memcpy(data->ClientAddress, address->ClientAddress, sizeof(data->ClientAddress));
  std::memcpy(data->ServerAddress, address->ServerAddress, sizeof(data->ServerAddress));
  // Set after the addresses and session id, so a new record does not read as connected while its
  // fields are still empty.
  data->Connected = 1;
  const UINT8 *c = data->ClientAddress, *s = data->ServerAddress;
  DebugPrint(kDebugInfo, u"IpConfigPtr->ClientAddress = %X %X %X %X %X %X", (UINTN)c[0], (UINTN)c[1], (UINTN)c[2],
             (UINTN)c[3], (UINTN)c[4], (UINTN)c[5]);
  DebugPrint(kDebugInfo, u"IpConfigPtr->ServerAddress = %X %X %X %X %X %X", (UINTN)s[0], (UINTN)s[1], (UINTN)s[2],
             (UINTN)s[3], (UINTN)s[4], (UINTN)s[5]);
  return status;
}

EFI_STATUS EFIAPI PppoeSession(NetPppoeProtocol *This, PPPOEService *Service, EFI_IPv4_ADDRESS *LocalAddress,
                               EFI_IPv4_ADDRESS *DnsAddress) {
  DebugPrint(kDebugInfo, u"PPPOE Session Phase start");
  if (Service == nullptr || LocalAddress == nullptr || DnsAddress == nullptr) return EFI_INVALID_PARAMETER;
  if (Service->PPPOEState != kPppoeSession) return EFI_NOT_READY;
  PppContext *ppp = Service->Ppp;
  PppoeConfig *config = Service->Config;
  LCPService *lcp = PppLcp(ppp);
  IpcpService *ipcp = PppIpcp(ppp);
  PapService *pap = PppPap(ppp);
  CHAPService *chap = PppChap(ppp);
  if (lcp == nullptr || ipcp == nullptr || pap == nullptr || chap == nullptr) return EFI_NOT_READY;
  // Both helpers build a predicate that rereads the live state on each poll. The inner lambda
  // copies Code or State because the helper's parameter is gone by the time the wait calls it.
  auto failure = [Service](PppoeFailure Code) { return [Service, Code] { return Service->FailureCode == Code; }; };
  auto ipcpIs = [ipcp](UINT8 State) { return [ipcp, State] { return ipcp->IPCPCurrentState == State; }; };

  DebugPrint(kDebugInfo, u"!!PPP LCP Configure Request!!");
  // Both protocol fields are set before CheckPppOutput, which is handed only the context and a
  // flag.
  config->CurrentProtocol = kPppLcpProtocol;
  lcp->OutputProtocol = kPppLcpProtocol;
  CheckPppOutput(ppp, 1);
  WaitEnd end = WaitForPhase(Service, [lcp] { return lcp->LCPCurrentState == kPppOpened; }, failure(kPppoeLcpFailed));
  if (end != WaitEnd::Reached) return Fail(Service, end, kPppoeLcpFailed, u"LCP_FAIL", EFI_UNSUPPORTED);

  // Read only after LCP has opened: 1 selects CHAP, 2 selects PAP, and another value skips
  // authentication.
  if (PppAuthMethod == 1) {
    DebugPrint(kDebugInfo, u"!!PPP CHAP Configure Request!!");
    // No output is triggered in this branch, because in CHAP the peer speaks first with its
    // Challenge.
    config->CurrentProtocol = kPppChapProtocol;
    ppp->Phase = 3;
    // Success puts IPCP to Ack-Rcvd; the peer's IPCP request may already have moved it on.
    auto refused = [chap] { return chap->ChapState == kChapRefused; };
    end = WaitForPhase(Service, [ipcp] { return ipcp->IPCPCurrentState >= kPppAckRcvd; }, refused);
    if (end == WaitEnd::Reached) {
      ppp->Phase = 4;
      // A second wait with a fresh limit, so this branch can last up to two phase limits. A
      // failure here is still reported as a CHAP failure.
      end = WaitForPhase(Service, ipcpIs(kPppOpened), refused);
    }
    if (end != WaitEnd::Reached) return Fail(Service, end, kPppoeChapFailed, u"CHAP_FAIL", EFI_INVALID_PARAMETER);
    DebugPrint(kDebugInfo, u"IPCPCurrentState = %d", (UINTN)ipcp->IPCPCurrentState);
    // Steps back from Opened, otherwise the IPCP wait below could succeed on its first check,
    // before the request sent there is answered.
    ipcp->IPCPCurrentState = kPppAckSent;
  } else if (PppAuthMethod == 2) {
    DebugPrint(kDebugInfo, u"!!PPP PAP Configure Request!!");
    config->CurrentProtocol = kPppPapProtocol;
    pap->Protocol = kPppPapProtocol;
    // The 6 is the PAP header of code, identifier and a two-byte length, plus one length byte each
    // for name and password. A 5-byte name and an 8-byte password give 19.
    pap->RequestLength = (UINT16)(pap->NameLength + pap->PasswordLength + 6);
    ppp->Phase = 2;
    CheckPppOutput(ppp, 0);
    // Success is read from the IPCP state, refusal from the PAP record.
    end = WaitForPhase(Service, ipcpIs(kPppAckSent), [pap] { return pap->PapState == kPapRefused; });
    if (end != WaitEnd::Reached) return Fail(Service, end, kPppoePapFailed, u"PAP_FAIL", EFI_INVALID_PARAMETER);
  } else {
    // No authentication: IPCP starts as an Authenticate-Ack would start it.
    ipcp->IPCPCurrentState = kPppReqSent;
  }

  DebugPrint(kDebugInfo, u"!!PPP IPCP Configure Request!!");
  config->CurrentProtocol = kPppIpcpProtocol;
  lcp->OutputProtocol = kPppIpcpProtocol;
  // The length comes from the IPCP record as it stands now, so it is taken just before the output
  // is triggered.
  lcp->OutputLength = IpcpRequestLength(ipcp);
  ppp->Phase = 4;
  CheckPppOutput(ppp, 0);
  end = WaitForPhase(Service, ipcpIs(kPppOpened), failure(kPppoeIpcpFailed));
  if (end != WaitEnd::Reached) return Fail(Service, end, kPppoeIpcpFailed, u"IPCP_FAIL", EFI_UNSUPPORTED);

  *LocalAddress = ipcp->IpAddress;
  *DnsAddress = ipcp->PrimaryDns;
  DebugPrint(kDebugInfo, u"!!PPP Connect IpConfig!!");
  // Both output addresses are already written here, so a caller must go by the status and not by
  // whether they are filled. Earlier failures leave them untouched.
  const EFI_STATUS status = PublishPppoeData(Service);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Init_MnpConfig = %r", status);
  return status;
}

}  // namespace vexo
