// DHCP messages of the host DHCP4 client (RFC 2131/2132): the requests it sends and the bounded
// reading of a server's reply. Every read of a reply stays inside the received bytes; an option
// whose length runs past them ends the walk and the reply is refused.
#pragma once

#include <uefi/BaseTypes.h>

#include <span>
#include <vector>

namespace vexo::host {

enum class DhcpMessageType : UINT8 {
  Discover = 1,
  Offer = 2,
  Request = 3,
  Decline = 4,
  Ack = 5,
  Nak = 6,
  Release = 7,
};

inline constexpr UINT16 kDhcpServerPort = 67;
inline constexpr UINT16 kDhcpClientPort = 68;

struct DhcpRequest {
  DhcpMessageType type = DhcpMessageType::Discover;
  UINT32 xid = 0;
  UINT8 mac[6] = {};
  EFI_IPv4_ADDRESS clientAddress{};     // ciaddr (RELEASE)
  EFI_IPv4_ADDRESS requestedAddress{};  // option 50, when not zero
  EFI_IPv4_ADDRESS serverId{};          // option 54, when not zero
  // Further options as {code, length, data...} records, appended as given (the caller's
  // Parameter Request List among them).
  std::vector<UINT8> extraOptions;
};

struct DhcpReply {
  DhcpMessageType type{};
  UINT32 xid = 0;
  UINT8 mac[6] = {};
  EFI_IPv4_ADDRESS yourAddress{};
  EFI_IPv4_ADDRESS serverId{};
  EFI_IPv4_ADDRESS subnetMask{};
  EFI_IPv4_ADDRESS router{};
  UINT32 leaseSeconds = 0;
};

// A BOOTREQUEST with the broadcast flag set, padded to the 300 bytes BOOTP servers expect.
std::vector<UINT8> BuildDhcpRequest(const DhcpRequest &request);
// False for anything but a well-formed BOOTREPLY with a message type.
bool ParseDhcpReply(std::span<const UINT8> bytes, DhcpReply *reply);

}  // namespace vexo::host
