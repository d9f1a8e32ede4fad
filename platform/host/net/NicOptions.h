// What a simulated network device is: its MAC, its link, and the two backends chosen apart,
// the host sockets its TCP4 and UDP4 children use and the wire its frames (MNP) travel on.
#pragma once

#include <uefi/BaseTypes.h>

#include <memory>

namespace vexo::host {

class InProcessWire;
class NetNamespace;

enum class SocketBackendKind {
  Loopback,   // host sockets on 127.0.0.0/8 through the PortMap
  Namespace,  // sockets made inside a NetNamespace of the project's own
};

enum class FrameBackendKind {
  None,    // no raw frames: no MNP, no DHCP4
  Wire,    // an InProcessWire to which a test or the simulator plugs a peer
  Packet,  // AF_PACKET on vx0 inside the NetNamespace
};

struct NicOptions {
  UINT8 mac[6] = {0x02, 0x56, 0x58, 0x4F, 0x00, 0x01};  // locally administered
  bool linkUp = true;
  SocketBackendKind sockets = SocketBackendKind::Loopback;
  FrameBackendKind frames = FrameBackendKind::None;
  std::shared_ptr<InProcessWire> wire;  // the wire of FrameBackendKind::Wire
  std::shared_ptr<NetNamespace> ns;     // the namespace of SocketBackendKind::Namespace
  // The address the IP4 Config protocol reports and default-address children use; zero: none.
  EFI_IPv4_ADDRESS stationAddress{};
  EFI_IPv4_ADDRESS subnetMask{};
  EFI_IPv4_ADDRESS gateway{};
  // Tests of a driver's "completed before I looked" path: a TCP4, UDP4 or MNP transmit completes
  // inside Transmit instead of at the next Poll.
  bool transmitCompletesAtOnce = false;
};

// Settings of the whole network of one Platform.
struct NetworkOptions {
  // While an exchange is outstanding virtual time runs at most this many times ahead of real time.
  UINT32 paceFactor = 50;
  // A token the stand-in cannot complete ends with EFI_TIMEOUT after this much clock time.
  UINT64 tokenLimitMicros = 60'000'000;
};

}  // namespace vexo::host
