// Messaging device-path nodes beyond the base set of DevicePath.h (UEFI 2.x, section 10.3.4).
#pragma once

#include "DevicePath.h"

#pragma pack(push, 1)
// Followed by the serial number as CHAR16 text (no terminator) to the node's end.
struct USB_WWID_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT16 InterfaceNumber;
  UINT16 VendorId;
  UINT16 ProductId;
};
static_assert(sizeof(USB_WWID_DEVICE_PATH) == 10);

struct IPv4_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
  EFI_IPv4_ADDRESS LocalIpAddress;
  EFI_IPv4_ADDRESS RemoteIpAddress;
  UINT16 LocalPort;
  UINT16 RemotePort;
  UINT16 Protocol;
  BOOLEAN StaticIpAddress;
  EFI_IPv4_ADDRESS GatewayIpAddress;
  EFI_IPv4_ADDRESS SubnetMask;
};
static_assert(sizeof(IPv4_DEVICE_PATH) == 27);

// Followed by the URI as ASCII text (no terminator) to the node's end.
struct URI_DEVICE_PATH {
  EFI_DEVICE_PATH_PROTOCOL Header;
};
#pragma pack(pop)

static_assert(sizeof(MAC_ADDR_DEVICE_PATH) == 37);

inline constexpr UINT16 IP_PROTOCOL_TCP = 6;
inline constexpr UINT16 IP_PROTOCOL_UDP = 17;
