// The demo board's network build settings: the update servers' host names and the public
// resolver the cable (DHCP) connection asks. They name only the project's own network: in
// vexo-sim's namespace (--net ns) dnsmasq sits at the resolver's address and answers for the
// hosts with its own address.
#pragma once

#include <uefi/BaseTypes.h>

namespace vexo::board {

inline constexpr const char *kBoardUpdateHosts[] = {"update1.vexo.test", "update2.vexo.test"};
inline constexpr EFI_IPv4_ADDRESS kBoardPublicResolver = {{10, 77, 0, 1}};

}  // namespace vexo::board
