// The PPP context of one connection: the phase, the link flag and role, the session template and
// the PPPoE record it runs over, and the LCP and IPCP states the PPPoE timer watches.
#pragma once

#include <uefi/Uefi.h>

#include "update/net/PppoeRecords.h"

namespace vexo {

struct PPPOEService;

// LCP (and IPCP) states, RFC 1661 numbering from 0.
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

struct PppServiceNode;

struct PppContext {
  UINT8 Phase;      // 0 dead, 1 link, 2 authenticate, 3 CHAP, 4 network
  UINT8 LinkFlag;   // set when the PPPoE session opens
  UINT8 Role;       // 1: client
  UINT8 LCPCurrentState;
  UINT8 IPCPCurrentState;
  UINT8 Reserved[3];
  PppoeAddress *Address;  // the session template
  PPPOEService *Pppoe;
  PppoeConfig *Config;
  PppServiceNode *Services;  // PLCP, PPAP, CHAP, IPCP
  UINT16 Protocol;           // of the last packet dispatched
  UINT8 Reserved2[6];
};
static_assert(offsetof(PppContext, Address) == 8);

}  // namespace vexo
