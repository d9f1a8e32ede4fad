// DNS replies as the DNS client reads them off the wire, checked against a fixed query: every
// read stays inside the datagram. The first byte picks the check or the query builder, which
// takes the rest as a host name.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "update/net/DnsMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  UINT8 query[vexo::kDnsQueryBufferSize];
  UINTN length = 0;
  UINTN nameLength = 0;
  if (data[0] & 1) {
    const std::string name(reinterpret_cast<const char *>(data + 1), size - 1);
    if (vexo::BuildDnsQuery(0x5A17, name.c_str(), query, &length, &nameLength) == EFI_SUCCESS &&
        (length > sizeof(query) || length != nameLength + 17)) {
      __builtin_trap();
    }
    return 0;
  }
  if (vexo::BuildDnsQuery(0x5A17, "update1.vexo.test", query, &length, &nameLength) != EFI_SUCCESS) __builtin_trap();
  EFI_IPv4_ADDRESS address{};
  vexo::CheckDnsAnswer(query, nameLength, data + 1, size - 1, &address);
  return 0;
}
