// The PPPoE client's frames in and out: the received frame rebuilt inside what MNP delivered,
// the discovery and session dispatchers, the PADO check and the PADS handling, the discovery
// senders, the session frame builder and the sender.
#include <cstring>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/core/SystemServices.h"
#include "update/net/NetBytes.h"
#include "update/net/NetDebug.h"
#include "update/net/NetPppoeProtocol.h"
#include "update/net/PppoeFrame.h"

namespace vexo {
namespace {

constexpr UINT8 kBroadcast[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr UINTN kMac = 6;
constexpr UINTN kEthernetHeader = 14;
constexpr UINTN kPppoeFieldsSize = kPppoeHeaderSize - kEthernetHeader;  // version/type to length
constexpr UINTN kDumpBytes = 30;

const PppoeHeader &Header(const UINT8 *Frame) { return *(const PppoeHeader *)Frame; }
BOOLEAN IsBroadcast(const UINT8 *Mac) { return std::memcmp(Mac, kBroadcast, kMac) == 0; }

// One pool block per frame in flight. MNP uses the token and the transmit data after Transmit has
// returned, so neither may live on the sender's stack. Data ends in a one-entry fragment table
// with Frame directly behind it, so filling in a second fragment would overwrite Frame.
struct SendRecord {
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN Token;
  EFI_MANAGED_NETWORK_TRANSMIT_DATA Data;
  UINT8 *Frame;
};

// A sent frame may carry the account (PAP): its bytes are cleared before the pool takes it back.
VOID FreeSentFrame(UINT8 *Frame, UINTN Length) {
  // Length has to cover the whole frame, header included. Both callers pass the payload length
  // plus 20.
  WipeMemory(Frame, Length);
  FreePoolBlock(Frame);
}

// Releases everything belonging to a frame that Transmit accepted; MNP signals the event once it
// is done with the frame, sent or not. The frame goes first because its length is read from the
// record, and the record goes last because it also holds the event handle.
VOID EFIAPI OnSent(EFI_EVENT Event, VOID *Context) {
  auto *record = (SendRecord *)Context;
  FreeSentFrame(record->Frame, record->Data.FragmentTable[0].FragmentLength);
  gBS->CloseEvent(record->Token.Event);
  FreePoolBlock(record);
}

// With equal lengths of 0 the comparison ends before memcmp, so neither pointer is read for an
// empty value.
BOOLEAN SameBytes(const UINT8 *Kept, UINT32 KeptLength, const PppoeTag &Tag) {
  return KeptLength == Tag.Length && (Tag.Length == 0 || std::memcmp(Kept, Tag.Value, Tag.Length) == 0);
}

// A copy of the tag's value into *Kept, or a comparison with the copy kept from an earlier offer.
BOOLEAN KeepOrMatch(UINT8 **Kept, UINT32 *KeptLength, const PppoeTag &Tag, const CHAR16 *Different) {
  // The pointer, not the length, tells whether a value is already kept. From then on an offer must
  // repeat the same bytes, and a different one leaves the kept copy as it was.
  if (*Kept != nullptr) {
    if (SameBytes(*Kept, *KeptLength, Tag)) return TRUE;
    DebugPrint(kDebugError, Different);
    return FALSE;
  }
  // Tag.Value points into the received frame, which DispatchDiscoveryFrame releases, so the value
  // needs its own block. The extra byte means an empty tag still asks for one byte and leaves
  // *Kept non-null, which both the test above and BuildPadr's cookie test depend on.
  auto *copy = (UINT8 *)AllocateZeroPool(Tag.Length + 1);
  if (copy == nullptr) {
    DebugPrint(kDebugError, u"EFI OUT OF RESOURCES");
    return FALSE;
  }
  if (Tag.Length != 0) std::memcpy(copy, Tag.Value, Tag.Length);
  *Kept = copy;
  *KeptLength = Tag.Length;
  return TRUE;
}

// Collects the tags in one walk and judges them afterwards, so their order in the offer does not
// matter. An offer refused before the first KeepOrMatch has changed nothing in the service or its
// configuration, and the state stays kPppoePadiSent for another offer.
VOID CheckPado(PPPOEService *Service, const UINT8 *Frame, UINTN Length) {
  DebugPrint(kDebugInfo, u"PPPOE Receive PADO");
  PppoeConfig *config = Service->Config;
  PppoeTag tag = {};
  const PppoeTag *acName = nullptr, *acCookie = nullptr;
  PppoeTag nameTag = {}, cookieTag = {};
  BOOLEAN haveUniq = FALSE, serviceMatch = FALSE, error = FALSE;
  UINT8 uniq = 0;
  for (BOOLEAN more = FirstPppoeTag(Frame, Length, &tag); more; more = NextPppoeTag(Frame, Length, &tag)) {
    switch ((PppoeTagType)tag.Type) {
      case PppoeTagType::ServiceName:
        // An offer may list several services and one exact match is enough. With a configured
        // length of 0, only an empty Service-Name tag matches.
        if (!serviceMatch && tag.Length == config->ServiceNameLength &&
            (tag.Length == 0 || std::memcmp(tag.Value, config->ServiceName, tag.Length) == 0)) {
          serviceMatch = TRUE;
        }
        break;
      case PppoeTagType::AcName:
        // The walk overwrites tag on its next step, so the tag is copied out. If the tag is
        // repeated, the last one counts.
        nameTag = tag;
        acName = &nameTag;
        break;
      case PppoeTagType::HostUniq:
        // The length is checked before Value[0] is read, since an empty tag has no first byte.
        // HostUniqBytes puts the low byte first: counter 0x0102 travels as 02 01 00 00, and the 02
        // is what gets compared below.
        if (tag.Length != 4) {
          DebugPrint(kDebugError, u"Host-Uniq tag has wrong length: %x", (UINTN)tag.Length);
          return;
        }
        haveUniq = TRUE;
        uniq = tag.Value[0];
        break;
      case PppoeTagType::AcCookie:
        cookieTag = tag;
        acCookie = &cookieTag;
        break;
      case PppoeTagType::ServiceNameError:
      case PppoeTagType::AcSystemError:
      case PppoeTagType::GenericError:
        error = TRUE;
        break;
      default:
        break;
    }
  }
  if (!haveUniq) {
    DebugPrint(kDebugError, u"HaveHostUniq = 0");
    return;
  }
  if (acName == nullptr) {
    DebugPrint(kDebugError, u"ACName == NULL");
    return;
  }
  if (error) {
    DebugPrint(kDebugError, u"ERROR Type");
    return;
  }
  // SendPADI raises the counter for each PADI, so an answer to an earlier one no longer fits: an
  // offer echoing 4 is refused once the counter stands at 5.
  if (uniq != (UINT8)Service->PPPOEHostUniq) {
    DebugPrint(kDebugError, u"HostUniq = %x PPPOEService->PPPOEHostUniq = %x", (UINTN)uniq,
               (UINTN)Service->PPPOEHostUniq);
    return;
  }
  if (!serviceMatch) {
    DebugPrint(kDebugError, u"CheckPassFlag = %x", (UINTN)serviceMatch);
    return;
  }
  if (!KeepOrMatch(&config->ACName, &config->ACNameLength, *acName, u"AC Name different with earlier record")) return;
  if (acCookie != nullptr &&
      !KeepOrMatch(&config->ACCookie, &config->ACCookieLength, *acCookie, u"AC Cookie different with earlier record")) {
    return;
  }
  // This must be stored before SendPADR, because BuildPadr takes its destination from here.
  // DispatchSessionFrame later accepts session frames from this MAC alone.
  std::memcpy(Service->Address->ServerAddress, Header(Frame).Source, kMac);
  // The state moves on first, so that the PADS answering this PADR finds kPppoePadrSent in
  // DispatchDiscoveryFrame. Further offers are then refused by the same state test, and the resend
  // count starts over for the PADR.
  Service->PPPOEState = kPppoePadrSent;
  config->RetryCount = 0;
  SendPADR(Service);
}

// HandlePads calls this for the three error tags alone, so the default case stands for
// GenericError.
const CHAR16 *ErrorName(UINT16 Type) {
  switch ((PppoeTagType)Type) {
    case PppoeTagType::ServiceNameError:
      return u"Service-Name-Error";
    case PppoeTagType::AcSystemError:
      return u"AC-System-Error";
    default:
      return u"Generic-Error";
  }
}

// A PADS ends in one of three ways: it is ignored and the state stays kPppoePadrSent, it is
// answered with a PADT and the connection is terminated, or it opens the session and moves MNP to
// the session EtherType.
VOID HandlePads(PPPOEService *Service, const UINT8 *Frame, UINTN Length) {
  DebugPrint(kDebugInfo, u"PPPOE Receive PADS");
  PppoeConfig *config = Service->Config;
  PppoeTag tag = {}, service = {};
  BOOLEAN haveService = FALSE, haveUniq = FALSE;
  const CHAR16 *error = nullptr;
  UINT8 uniq = 0;
  for (BOOLEAN more = FirstPppoeTag(Frame, Length, &tag); more; more = NextPppoeTag(Frame, Length, &tag)) {
    switch ((PppoeTagType)tag.Type) {
      case PppoeTagType::ServiceName:
        if (haveService) DebugPrint(kDebugInfo, u"more than one service name received");
        service = tag;
        haveService = TRUE;
        break;
      case PppoeTagType::HostUniq:
        if (tag.Length != 4) {
          DebugPrint(kDebugError, u"Host-Uniq tag has wrong length: %d", (UINTN)tag.Length);
          return;
        }
        haveUniq = TRUE;
        uniq = tag.Value[0];
        break;
      case PppoeTagType::ServiceNameError:
      case PppoeTagType::AcSystemError:
      case PppoeTagType::GenericError:
        error = ErrorName(tag.Type);
        break;
      default:
        break;
    }
  }
  const UINT16 session = ReadBigEndian16(Header(Frame).SessionId);
  // An error tag together with a nonzero session id is dropped without a log line. With session id
  // 0 the frame goes on to the tests below, where the error's name is logged.
  if (!haveUniq || !haveService || (error != nullptr && session != 0)) return;
  // SendPADR raised the counter again after the PADI, so the PADS has to echo the PADR's value and
  // not the one the offer carried.
  if (uniq != (UINT8)Service->PPPOEHostUniq) {
    DebugPrint(kDebugError, u"wrong Host-Uniq: 0x%x", (UINTN)uniq);
    return;
  }
  if (error) {
    DebugPrint(kDebugError, u"ErrorType: %s", error);
    return;
  }
  // Unlike CheckPado, an empty configured name accepts whatever service the PADS names. Otherwise
  // the concentrator has opened a session for a different service, which has to be closed on its
  // side too.
  if (config->ServiceNameLength != 0 && !SameBytes(config->ServiceName, config->ServiceNameLength, service)) {
    // BuildPadt reads the session id and the destination from Service->Address, so both are stored
    // before SendPADT.
    std::memcpy(Service->Address->SessionId, Header(Frame).SessionId, 2);
    std::memcpy(Service->Address->ServerAddress, Header(Frame).Source, kMac);
    SendPADT(Service);
    Service->FailureCode = kPppoeDiscoveryFailed;
    PPPOETerminate(Service);
    return;
  }
  // Kept in network order without conversion: NewFrame copies these two bytes into outgoing
  // headers, and DispatchSessionFrame compares them raw with incoming ones.
  std::memcpy(Service->Address->SessionId, Header(Frame).SessionId, 2);
  Service->PPPOEState = kPppoeSession;
  Service->Ppp->Phase = 1;
  Service->Ppp->LinkFlag = 1;
  const EFI_STATUS status = ConfigurePppoeMnp(Service, kPppoeSessionType);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Mnp Configuration Data Fail = %r", status);
  if (LCPService *lcp = PppLcp(Service->Ppp)) lcp->LCPCurrentState = kPppReqSent;
}

// Hands the frame's ownership on to PPPOE_Send_Frame. Frame is nullptr when the pool is exhausted,
// and also when the builder refused tags that do not fit.
VOID SendDiscovery(PPPOEService *Service, UINT8 *Frame, const CHAR16 *NoPool) {
  if (Frame == nullptr) {
    DebugPrint(kDebugError, NoPool);
    return;
  }
  PPPOE_Send_Frame(Service, Service->Config, Frame);
}

}  // namespace

VOID SendPADI(PPPOEService *Service) {
  DebugPrint(kDebugInfo, u"PPPOE PADI");
  UINTN length = 0;
  // Raised before the frame is built, so that the value in the tag and the value CheckPado
  // compares with are the same.
  ++Service->PPPOEHostUniq;
  SendDiscovery(Service, BuildPadi(Service->Config, Service->Address, Service->PPPOEHostUniq, &length),
                u"EFI OUT OF RESOURCES");
}

VOID SendPADR(PPPOEService *Service) {
  DebugPrint(kDebugInfo, u"PPPOE PADR");
  UINTN length = 0;
  ++Service->PPPOEHostUniq;
  SendDiscovery(Service, BuildPadr(Service->Config, Service->Address, Service->PPPOEHostUniq, &length),
                u"EFI_OUT_OF_RESOURCES");
}

// Service->Address must already hold the concentrator's MAC and the session id. The counter stays
// as it is, since a PADT carries no Host-Uniq tag.
VOID SendPADT(PPPOEService *Service) {
  DebugPrint(kDebugInfo, u"PPPOE PADT");
  UINTN length = 0;
  SendDiscovery(Service, BuildPadt(Service->Address, &length), u"EFI_OUT_OF_RESOURCES");
}

// Returns nullptr without pool or when PacketLength exceeds 0xFFFD. The caller owns the block and
// writes its packet behind the protocol field.
UINT8 *AllocPppPacket(PppContext *Context, UINT16 PacketLength, UINT16 Protocol) {
  return BuildPppSessionFrame(Context->Address, PacketLength, Protocol);
}

// Takes ownership of Frame: it is released here on every failure and by OnSent after a successful
// Transmit, so a caller must not touch it afterwards. The length to send comes from the header's
// payload length, which must therefore be final by now.
EFI_STATUS PPPOE_Send_Frame(PPPOEService *Service, PppoeConfig *Config, UINT8 *Frame) {
  const PppoeHeader &header = Header(Frame);
  const UINTN payload = ReadBigEndian16(header.PayloadLength);
  const UINT16 type = ReadBigEndian16(header.EtherType);
  DebugPrint(kDebugInfo, u"PPPOE_Send_Frame: Protocol Type=%x, VersionType=%x, code=%02x, Session ID=%04x, Length=%04x",
             (UINTN)type, (UINTN)header.VersionType, (UINTN)header.Code, (UINTN)ReadBigEndian16(header.SessionId),
             payload);
  // PAP and CHAP carry the account: their bytes stay out of the log.
  const UINT16 protocol = payload >= 2 ? ReadBigEndian16(Frame + kPppoeHeaderSize) : 0;
  // A payload shorter than two bytes has no protocol field; it reads as 0 above, which counts as
  // not secret.
  const BOOLEAN secret = type == kPppoeSessionType && (protocol == kPppPapProtocol || protocol == kPppChapProtocol);
  if (!secret) DebugDumpBytes(Frame + kPppoeHeaderSize, payload < kDumpBytes ? payload : kDumpBytes);

  auto *record = (SendRecord *)AllocateZeroPool(sizeof(SendRecord));
  if (record == nullptr) {
    DebugPrint(kDebugError, u"EFI OUT OF RESOURCES1");
    FreePoolBlock(Frame);
    return EFI_OUT_OF_RESOURCES;
  }
  record->Frame = Frame;
  EFI_STATUS status = gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnSent, record, &record->Token.Event);
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Create Event Fail");
    FreePoolBlock(Frame);
    FreePoolBlock(record);
    return status;
  }
  // HeaderLength and DataLength must add up to the fragment's length, or MNP rejects the token. A
  // PADT without payload gives a total of 20, split into 14 header bytes and 6 data bytes.
  const UINTN total = payload + kPppoeHeaderSize;
  record->Data.HeaderLength = kEthernetHeader;
  record->Data.DataLength = (UINT32)(total - kEthernetHeader);
  record->Data.FragmentCount = 1;
  record->Data.FragmentTable[0].FragmentLength = (UINT32)total;
  record->Data.FragmentTable[0].FragmentBuffer = Frame;
  record->Token.Packet.TxData = &record->Data;
  record->Token.Status = EFI_NOT_READY;
  status = Service->Mnp->Transmit(Service->Mnp, &record->Token);
  // A rejected token is not signalled, so OnSent will not run and its cleanup is done here. The
  // event is closed before the record that serves as its context is freed.
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Mnp Transmit Fail");
    gBS->CloseEvent(record->Token.Event);
    FreeSentFrame(Frame, total);
    FreePoolBlock(record);
  }
  return status;
}

VOID Receive_PPPOE_Frame(PppoeReceiveContext *Context) {
  DebugPrint(kDebugInfo, u"PPPOE Input Frame");
  PPPOEService *service = Context->Service;
  EFI_MANAGED_NETWORK_COMPLETION_TOKEN &token = Context->Token;
  // An aborted receive brings no data to read, and the token is not issued again.
  if (token.Status == EFI_ABORTED) {
    DebugPrint(kDebugError, u"Frame Status Fail");
    return;
  }
  const EFI_MANAGED_NETWORK_RECEIVE_DATA *rx = token.Packet.RxData;
  const auto *data = (const UINT8 *)rx->PacketData;
  // The stated payload must lie inside what MNP delivered; a frame that claims more is dropped.
  UINTN total = 0;
  // PacketData begins behind the Ethernet header, so the version byte is data[0] and the payload
  // length is data[4] and data[5], offsets 18 and 19 of the rebuilt frame. All 6 PPPoE bytes must
  // be present before they are read. A total left at 0 marks a dropped frame; an accepted one is
  // at least 20.
  if (data != nullptr && rx->DataLength >= kPppoeFieldsSize && rx->AddressLength >= kMac) {
    const UINTN stated = (UINTN)data[4] << 8 | data[5];
    // Ethernet padding is cut off here. With 46 bytes delivered and 12 stated, 6 + 12 fits into 46
    // and total becomes 32, so the 28 padding bytes are not copied.
    if (kPppoeFieldsSize + stated <= rx->DataLength) total = stated + kPppoeHeaderSize;
    else DebugPrint(kDebugError, u"Wrong Length: %d", stated);
  }
  UINT8 *frame = total != 0 ? (UINT8 *)AllocateZeroPool(total) : nullptr;
  if (total != 0 && frame == nullptr) {
    DebugPrint(kDebugError, u"EFI OUT OF RESOURCES");
    gBS->SignalEvent(rx->RecycleEvent);
    return;
  }
  // Read now because rx belongs to MNP again once the recycle event is signalled, and the dispatch
  // below still needs the type.
  const UINT16 etherType = rx->ProtocolType;
  if (frame != nullptr) {
    auto &header = *(PppoeHeader *)frame;
    std::memcpy(header.Destination, rx->DestinationAddress, kMac);
    std::memcpy(header.Source, rx->SourceAddress, kMac);
    WriteBigEndian16(header.EtherType, etherType);
    std::memcpy(frame + kEthernetHeader, data, total - kEthernetHeader);
  }
  // Signalled for dropped frames as well, so that MNP gets its buffer back. Nothing may read rx or
  // data after this line.
  gBS->SignalEvent(rx->RecycleEvent);
  if (frame != nullptr) {
    if (etherType == kPppoeDiscoveryType) DispatchDiscoveryFrame(service, frame, total);
    else DispatchSessionFrame(service, frame, total);
  }
  // The dispatch can reach ConfigurePppoeMnp or PPPOETerminate, so the token is issued again only
  // while this context is still the service's current one. The test uses the local service pointer
  // and does not read through Context.
  if (service->Receive == Context) {
    token.Status = EFI_NOT_READY;
    const EFI_STATUS status = service->Mnp->Receive(service->Mnp, &token);
    if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Mnp error, Status=%r.", status);
  }
}

// Takes ownership of Frame and holds it in Service->DiscoveryFrame while it is handled. The checks
// run in a fixed order: CheckSessionFrame proves the header and the stated payload, which
// ValidatePppoeTags requires, and only then are the code and the tags looked at.
VOID DispatchDiscoveryFrame(PPPOEService *Service, UINT8 *Frame, UINTN Length) {
  FreeAndClear(&Service->DiscoveryFrame);
  Service->DiscoveryFrame = Frame;
  DebugPrint(kDebugInfo, u"Receive Discovery Session");
  if (Length < kPppoeHeaderSize) {
    DebugPrint(kDebugError, u"Receive Discovery Packet Size Error");
  } else if (EFI_ERROR(CheckSessionFrame(Frame, Length))) {
    DebugPrint(kDebugError, u"Packet is Invalid");
  } else if (ValidatePppoeTags(Frame, Length)) {
    const PppoeHeader &header = Header(Frame);
    const UINT16 session = ReadBigEndian16(header.SessionId);
    switch ((PppoeCode)header.Code) {
      case PppoeCode::Pado:
        if (session != 0) {
          DebugPrint(kDebugError, u"PADO with nonzero session id");
        } else if (IsBroadcast(header.Destination)) {
          DebugPrint(kDebugError, u"PADO Destion is broadcast address");
        } else if (Service->PPPOEState != kPppoePadiSent) {
          DebugPrint(kDebugError, u"State Error: %d", (UINTN)Service->PPPOEState);
        } else {
          // The resend count restarts only with an accepted offer (in CheckPado): an access
          // concentrator answering every PADI with a refused offer must not hold discovery open.
          CheckPado(Service, Frame, Length);
        }
        break;
      case PppoeCode::Pads:
        if (IsBroadcast(header.Destination)) {
          DebugPrint(kDebugError, u"PADO Destion is broadcast address");
        } else if (Service->PPPOEState != kPppoePadrSent) {
          DebugPrint(kDebugError, u"State Error: %d", (UINTN)Service->PPPOEState);
        } else {
          HandlePads(Service, Frame, Length);
        }
        break;
      case PppoeCode::Padt:
        if (IsBroadcast(header.Destination)) {
          DebugPrint(kDebugError, u"PADT Destion is broadcast address");
        } else if (session == 0) {
          DebugPrint(kDebugError, u"PADT with 0 session id");
        } else if (Service->PPPOEState != kPppoeSession) {
          DebugPrint(kDebugError, u"State Error: %d", (UINTN)Service->PPPOEState);
        } else {
          Service->Config->RetryCount = 0;
          DebugPrint(kDebugInfo, u"PPPOEReceivePADT");
          // Only a PADT naming the current session ends it; another session id leaves the state as
          // it is.
          if (std::memcmp(header.SessionId, Service->Address->SessionId, 2) == 0) {
            Service->PPPOEState = kPppoePadtReceived;
            Service->FailureCode = kPppoeDiscoveryFailed;
          }
        }
        break;
      default:
        DebugPrint(kDebugError, u"PPPOE Debug Message: unkown packet code 0x%x", (UINTN)header.Code);
        break;
    }
  }
  // Handled or refused, the frame's copy is released here.
  FreeAndClear(&Service->DiscoveryFrame);
}

// Takes ownership of Frame. A frame reaches the PPP layer only if its session id, the
// concentrator's MAC and the own MAC all match what discovery stored.
VOID DispatchSessionFrame(PPPOEService *Service, UINT8 *Frame, UINTN Length) {
  DebugPrint(kDebugInfo, u"Receive Session Phase");
  PppContext *ppp = Service->Ppp;
  // Set before the dispatch because AllocPppPacket builds PPP frames from ppp->Address.
  ppp->Pppoe = Service;
  ppp->Address = Service->Address;
  const PppoeHeader &header = Header(Frame);
  if (Length < kPppoeHeaderSize) {
    DebugPrint(kDebugError, u"Receive Discovery Packet Size Error");
  } else if (EFI_ERROR(CheckSessionFrame(Frame, Length))) {
    DebugPrint(kDebugError, u"Packet is Invalid");
  } else if (header.Code != 0) {
    DebugPrint(kDebugError, u"Session stage packet with non-0 code");
  } else if (std::memcmp(header.SessionId, Service->Address->SessionId, 2) != 0) {
    DebugPrint(kDebugError, u"Session id is no match");
  } else if (std::memcmp(header.Source, Service->Address->ServerAddress, kMac) != 0) {
    DebugPrint(kDebugError, u"Packet not from expected server");
  } else if (std::memcmp(header.Destination, Service->Address->ClientAddress, kMac) != 0) {
    DebugPrint(kDebugError, u"Packet is not directly for us");
  } else {
    // The frame is only lent: it is freed as soon as this returns, so a PPP handler has to copy
    // whatever it wants to keep.
    DispatchPppPacket(ppp, Frame, Length);
  }
  FreePoolBlock(Frame);
}

}  // namespace vexo
