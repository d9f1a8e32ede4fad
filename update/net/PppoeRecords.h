// The PPPoE client's records: the connection's configuration, which the update flow fills with
// the account, and the session's addresses, the template of every session frame.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr UINTN kPppoeLoginFieldSize = 41;  // 32 characters at most and the NUL
inline constexpr UINTN kPppLoginMax = 32;          // what the PAP record and its packet hold
inline constexpr UINTN kPppoeMacFieldSize = 32;

// "ConfigPtr" of the logs. The caller allocates it zero-filled and keeps it for the connection;
// Login_Password is a secret: never logged, wiped when the connection ends.
struct PppoeConfig {
  UINT8 *ServiceName;
  UINT32 ServiceNameLength;
  UINT8 *ACName;  // of the accepted offer
  UINT32 ACNameLength;
  UINT8 *ACCookie;  // of the accepted offer
  UINT32 ACCookieLength;
  UINT32 RetryCount;  // PADI or PADR resends so far
  UINT16 CurrentProtocol;
  UINT16 LcpRequestLength;
  UINT16 Mru;
  UINT8 AccmFlag;
  UINT8 MruFlag;
  UINT8 LoginNameLength;
  UINT8 LoginPasswordLength;
  CHAR8 Login_Name[kPppoeLoginFieldSize];
  CHAR8 Login_Password[kPppoeLoginFieldSize];
  EFI_IPv4_ADDRESS IpAddress;
  EFI_IPv4_ADDRESS PrimaryDns;
  EFI_IPv4_ADDRESS SecondaryDns;
};
static_assert(offsetof(PppoeConfig, ACName) == 16);
static_assert(offsetof(PppoeConfig, RetryCount) == 44);
static_assert(offsetof(PppoeConfig, Mru) == 52);
static_assert(offsetof(PppoeConfig, Login_Name) == 58);
static_assert(offsetof(PppoeConfig, Login_Password) == 99);
static_assert(offsetof(PppoeConfig, IpAddress) == 140);
static_assert(sizeof(PppoeConfig) <= 160);  // the update flow's zero-filled 160-byte block

struct PppoeAddress {
  UINT8 ServerAddress[kPppoeMacFieldSize];  // the access concentrator's MAC in the first 6 bytes
  UINT8 ClientAddress[kPppoeMacFieldSize];  // the own MAC
  UINT8 SessionId[2];                       // in network order, as received in PADS
};
static_assert(offsetof(PppoeAddress, SessionId) == 64);

}  // namespace vexo
