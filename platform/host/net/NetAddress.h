// IPv4 endpoints as the driver sees them ({address, port}) and their host socket form, with the
// one test that decides what a host socket may talk to: 127.0.0.0/8.
#pragma once

#include <uefi/BaseTypes.h>

#include <netinet/in.h>

#include <cstring>
#include <string>

namespace vexo::host {

struct NetEndpoint {
  EFI_IPv4_ADDRESS address{};
  UINT16 port = 0;  // host byte order
};

inline bool operator==(const NetEndpoint &a, const NetEndpoint &b) {
  return std::memcmp(a.address.Addr, b.address.Addr, 4) == 0 && a.port == b.port;
}
inline bool operator<(const NetEndpoint &a, const NetEndpoint &b) {
  int order = std::memcmp(a.address.Addr, b.address.Addr, 4);
  return order != 0 ? order < 0 : a.port < b.port;
}

inline EFI_IPv4_ADDRESS Ipv4(UINT8 a, UINT8 b, UINT8 c, UINT8 d) { return EFI_IPv4_ADDRESS{{a, b, c, d}}; }
inline bool IsZeroIpv4(const EFI_IPv4_ADDRESS &a) { return (a.Addr[0] | a.Addr[1] | a.Addr[2] | a.Addr[3]) == 0; }
inline bool SameIpv4(const EFI_IPv4_ADDRESS &a, const EFI_IPv4_ADDRESS &b) {
  return std::memcmp(a.Addr, b.Addr, 4) == 0;
}
inline bool IsLoopbackIpv4(const EFI_IPv4_ADDRESS &a) { return a.Addr[0] == 127; }
// A subnet mask is ones followed by zeros.
bool IsValidSubnetMask(const EFI_IPv4_ADDRESS &mask);

// Host socket address of an endpoint, and back.
sockaddr_in ToSockaddr(const NetEndpoint &endpoint);
NetEndpoint FromSockaddr(const sockaddr_in &address);
bool IsLoopbackSockaddr(const sockaddr_in &address);

// "a.b.c.d:port" for log lines.
std::string EndpointText(const NetEndpoint &endpoint);

}  // namespace vexo::host
