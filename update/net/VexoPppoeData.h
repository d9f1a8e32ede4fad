// The live PPPoE session for the platform's network stack: the MAC addresses, the session id and
// the headers an IP packet needs to go over the session. Installed on the driver's image handle
// when the first session opens; Stop clears its connected byte and a later session updates it.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

inline constexpr EFI_GUID kVexoPppoeDataGuid = {
    0xa9ed37bf, 0x4a20, 0x469b, {0x86, 0xc2, 0xb9, 0x0f, 0xb6, 0xf3, 0xf7, 0xf4}};

struct PppoeData {
  UINT8 Connected;  // 1 while the session is up
  UINT8 ClientAddress[6];
  UINT8 ServerAddress[6];
  UINT8 Reserved;
  UINT16 EtherType;    // 0x8864, host order
  UINT8 VersionType;   // 0x11
  UINT8 Code;          // 0x00
  UINT8 SessionId[2];  // network order, as received
  UINT16 Protocol;     // 0x0021, host order
};
static_assert(sizeof(PppoeData) == 22);
static_assert(offsetof(PppoeData, ClientAddress) == 1);
static_assert(offsetof(PppoeData, ServerAddress) == 7);
static_assert(offsetof(PppoeData, EtherType) == 14);
static_assert(offsetof(PppoeData, VersionType) == 16);
static_assert(offsetof(PppoeData, Code) == 17);
static_assert(offsetof(PppoeData, SessionId) == 18);
static_assert(offsetof(PppoeData, Protocol) == 20);

}  // namespace vexo
