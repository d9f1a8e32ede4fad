// The PPP layer above the PPPoE session: the connection's context, its list of protocol services
// ("PLCP", "PPAP", "CHAP", "IPCP") and their records, the dispatcher of received PPP packets, the
// output trigger and the Link Control Protocol with its state machine and packet builders. This
// side is the client: it negotiates its MRU and Magic-Number, accepts the peer's options and
// learns which authentication the peer wants.
#pragma once

#include <uefi/Uefi.h>

#include "update/net/PppoeFrame.h"
#include "update/net/PppoeRecords.h"

namespace vexo {

struct PPPOEService;

inline constexpr UINT16 kPppLcpProtocol = 0xC021;
inline constexpr UINT16 kPppPapProtocol = 0xC023;
inline constexpr UINT16 kPppChapProtocol = 0xC223;
inline constexpr UINT16 kPppIpcpProtocol = 0x8021;
inline constexpr UINT16 kPppIpProtocol = 0x0021;
inline constexpr UINT8 kChapMd5 = 5;
inline constexpr UINTN kPppPacketOffset = 22;  // in a session frame
inline constexpr UINTN kPppHeaderSize = 4;     // code, identifier, length

// LCP (and IPCP) states, RFC 1661 numbering.
enum PppState : UINT8 {
  kPppInitial = 0,
  kPppStarting = 1,
  kPppClosed = 2,
  kPppStopped = 3,
  kPppClosing = 4,
  kPppStopping = 5,
  kPppReqSent = 6,
  kPppAckRcvd = 7,
  kPppAckSent = 8,
  kPppOpened = 9,
};

enum LcpCode : UINT8 {
  kLcpConfigureRequest = 1,
  kLcpConfigureAck = 2,
  kLcpConfigureNak = 3,
  kLcpConfigureReject = 4,
  kLcpTerminateRequest = 5,
  kLcpTerminateAck = 6,
  kLcpCodeReject = 7,
  kLcpProtocolReject = 8,
  kLcpEchoRequest = 9,
  kLcpEchoReply = 10,
  kLcpDiscardRequest = 11,
};

enum LcpOption : UINT8 {
  kLcpOptionMru = 1,
  kLcpOptionAccm = 2,
  kLcpOptionAuthentication = 3,
  kLcpOptionQuality = 4,
  kLcpOptionMagic = 5,
  kLcpOptionPfc = 7,
  kLcpOptionAcfc = 8,
  kLcpOptionFcs = 9,
};

#pragma pack(push, 1)
struct LCP_PACKET {
  UINT8 Code;
  UINT8 Identifier;
  UINT8 Length[2];  // big-endian, with this header
};
#pragma pack(pop)
static_assert(sizeof(LCP_PACKET) == kPppHeaderSize);

inline constexpr UINT8 kLcpReplyReject = 0x01;
inline constexpr UINT8 kLcpReplyNak = 0x02;

struct LCPService {
  UINT8 ReplyFlags;
  volatile UINT16 LCPCurrentState;
  UINT16 Mru;
  UINT16 NakLength;
  UINT16 RejectLength;
  UINT16 OutputProtocol;
  UINT16 OutputLength;
  UINT16 PeerMru;
  UINT16 ReceivedProtocol;
  UINT16 ReceivedLength;
  UINT8 ReceiveIdentifier;
  UINT32 MagicNumber;  // this side's, as last sent
  UINT16 AuthProtocol;  // offered to a peer that asks for something we cannot do
  UINT8 PfcFlag;
  UINT8 AcfcFlag;
  UINT8 AccmFlag;
  UINT8 MruFlag;
  UINT8 *NakBuffer;     // Mru bytes
  UINT8 *RejectBuffer;  // Mru bytes, also the Reject list of IPCP
  UINT8 RequestIdentifier;  // of the last Configure-Request sent
  UINT8 MagicFlag;          // 0 once the peer rejected the Magic-Number
};

enum PapState : UINT8 { kPapIdle = 0, kPapRequestSent = 1, kPapRefused = 3 };
inline constexpr UINT16 kChapRefused = 4;

struct PapService {
  UINT8 PapState;
  UINT8 NameLength;
  UINT8 PasswordLength;
  UINT16 RequestLength;
  UINT16 Protocol;
  CHAR8 Name[32];
  CHAR8 Password[32];
};

struct CHAPService {
  UINT16 ChapState;
  UINT16 NameLength;
  UINT16 PasswordLength;
  CHAR8 Name[kPppoeLoginFieldSize];
  CHAR8 Password[kPppoeLoginFieldSize];
};

struct IpcpService {
  UINT8 ReplyFlags;
  UINT8 AskPrimaryDns;
  UINT8 AskSecondaryDns;
  volatile UINT8 IPCPCurrentState;
  EFI_IPv4_ADDRESS IpAddress;
  EFI_IPv4_ADDRESS PrimaryDns;
  EFI_IPv4_ADDRESS SecondaryDns;
};

struct PppServiceNode {
  CHAR8 Tag[4];  // "PLCP", "PPAP", "CHAP", "IPCP"
  PppServiceNode *Next;
  UINT16 Id;     // 1 LCP, 2 PAP, 3 CHAP, 4 IPCP
  VOID *Record;
  LCPService *Lcp;
};

struct PppContext {
  UINT16 Phase;     // 0 none, 1 LCP, 2 PAP, 3 CHAP, 4 IPCP
  UINT16 LinkFlag;  // set when PADS opens the session
  UINT16 Role;      // 1: client
  UINT16 Protocol;  // of the packet in dispatch
  PppServiceNode *Services;
  PppoeAddress *Address;  // the session template
  PPPOEService *Pppoe;
  PppoeConfig *Config;
};

// 0 none, 1 CHAP, 2 PAP: what the peer's Configure-Request asked for; 0 for a new connection.
extern UINT8 PppAuthMethod;
// Incremented before each Configure-Request, Terminate-Request and Authenticate-Request.
extern UINT8 gPppIdentifier;
extern PppContext *gPppContext;

// A Magic-Number for this side: never 0.
UINT32 NewPppMagic();

// The node of a protocol id, or null.
PppServiceNode *FindPppService(PppContext *Context, UINT16 Id);
LCPService *PppLcp(PppContext *Context);
PapService *PppPap(PppContext *Context);
CHAPService *PppChap(PppContext *Context);
IpcpService *PppIpcp(PppContext *Context);

// Starts the current phase's exchange (Session calls it).
EFI_STATUS CheckPppOutput(PppContext *Context, UINT8 Event);
// 1: Configure-Request, 5: Terminate-Request, anything else nothing.
EFI_STATUS SendLcpByEvent(PppContext *Context, UINT8 Event);
// LCP input: the handler of the current state. Frame is the whole session frame.
VOID PPP_LCP_Interpret(PppContext *Context, const UINT8 *Frame, UINTN Length);

// The builders: one session frame each, sent with PPPOE_Send_Frame.
EFI_STATUS LCP_Send_Config_Req(PppContext *Context, LCPService *Lcp);
EFI_STATUS LCP_Send_Terminate_Req(PppContext *Context, LCPService *Lcp);
EFI_STATUS LCP_Send_Terminate_Ack(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);
EFI_STATUS LCP_Send_Code_Reject(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);
EFI_STATUS LCP_Send_Protocol_Reject(PppContext *Context, LCPService *Lcp, const UINT8 *Frame, UINTN Length);
EFI_STATUS LCP_Send_Echo_Reply(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);
EFI_STATUS LCP_Send_Ack(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);
EFI_STATUS LCP_Send_Nak(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);
EFI_STATUS LCP_Send_Reject(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);

// The option checks: 0, or EFI_UNSUPPORTED when they answered (or the packet is malformed).
EFI_STATUS LCP_Configure_Req_Check(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);
EFI_STATUS LCP_Configure_Nak_Check(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);
EFI_STATUS LCP_Configure_Reject_Check(PppContext *Context, LCPService *Lcp, const UINT8 *Frame);

// The PPP packet of a session frame inside the frame: TRUE when its length field is at least 4
// and within the session payload (the packet may then be read to that length).
BOOLEAN PppPacketFits(const UINT8 *Frame, UINTN Length);
// A received control packet taken in: its protocol, identifier and length kept in the LCP
// record for the checks and replies; FALSE (logged, nothing kept) when it does not fit.
BOOLEAN TakePppPacket(LCPService *Lcp, const UINT8 *Frame, UINTN Length);

// The row of a state table ({State, Handler} rows ended by state 0xFF) for State, or null.
template <class Row>
const Row *FindPppStateRow(const Row *Table, UINTN State) {
  for (const Row *row = Table; row->State != 0xFF; ++row) {
    if (row->State == State) return row;
  }
  return nullptr;
}

// A session frame for a control packet of Length bytes (code, identifier and length written),
// null without pool or when the length cannot be carried; sent and freed by SendPppFrame.
UINT8 *NewPppPacket(PppContext *Context, UINTN Length, UINT16 Protocol, UINT8 Code, UINT8 Identifier);
// EFI_OUT_OF_RESOURCES for a null frame, else PPPOE_Send_Frame's status.
EFI_STATUS SendPppFrame(PppContext *Context, UINT8 *Frame);

// The options of a received control packet (type, length, data), one at a time.
struct PppOptionWalk {
  const UINT8 *At;
  const UINT8 *End;
  BOOLEAN Broken = FALSE;
  // The next option, or null at the end (Broken when the rest is not a whole option).
  const UINT8 *Next() {
    if (At == End) return nullptr;
    if (End - At < 2 || At[1] < 2 || At[1] > End - At) {
      Broken = TRUE;
      return nullptr;
    }
    const UINT8 *option = At;
    At += option[1];
    return option;
  }
};
// The options of the packet the record last took in (its ReceivedLength).
PppOptionWalk PppOptions(const LCPService *Lcp, const UINT8 *Frame);

}  // namespace vexo
