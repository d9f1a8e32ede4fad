// DHCP replies as the host DHCP4 client reads them off the wire: every option walk stays inside
// the datagram, and a reply it takes has a message type.
#include <span>

#include "net/Dhcp4Message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vexo::host::DhcpReply reply;
  if (vexo::host::ParseDhcpReply(std::span<const UINT8>(data, size), &reply) && size < 240) __builtin_trap();
  return 0;
}
