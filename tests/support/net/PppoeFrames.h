// PPPoE discovery for the tests that meet pppoe-server: the EtherType, the PADI they send, and
// the tags of the answer.
#pragma once

#include <uefi/ManagedNetwork.h>

#include <algorithm>

#include <string>
#include <utility>
#include <vector>

namespace vexo::test {

inline constexpr UINT16 kPppoeDiscovery = 0x8863;

// PADI: version/type 0x11, code 0x09, session 0, Service-Name "BIOS", Host-Uniq 1 2 3 4.
inline const std::vector<UINT8> kPadiBios = {0x11, 0x09, 0x00, 0x00, 0x00, 0x10, 0x01, 0x01, 0x00, 0x04, 'B',
                                             'I',  'O',  'S',  0x01, 0x03, 0x00, 0x04, 1,    2,    3,    4};

// MNP configured as a PPPoE client's discovery: its EtherType, unicast and broadcast.
inline EFI_MANAGED_NETWORK_CONFIG_DATA PppoeDiscoveryConfig() {
  EFI_MANAGED_NETWORK_CONFIG_DATA config{};
  config.ProtocolTypeFilter = kPppoeDiscovery;
  config.EnableUnicastReceive = TRUE;
  config.EnableBroadcastReceive = TRUE;
  return config;
}

// kPadiBios to the broadcast address as MNP transmit data (which points into it: kept in place).
struct BroadcastPadi {
  EFI_MAC_ADDRESS broadcast{};
  EFI_MANAGED_NETWORK_TRANSMIT_DATA data{};
  BroadcastPadi() {
    std::fill(broadcast.Addr, broadcast.Addr + 6, 0xFF);
    data = {&broadcast, nullptr, kPppoeDiscovery, (UINT32)kPadiBios.size(), 0, 1,
            {{(UINT32)kPadiBios.size(), (VOID *)kPadiBios.data()}}};
  }
  BroadcastPadi(const BroadcastPadi &) = delete;
  BroadcastPadi &operator=(const BroadcastPadi &) = delete;
};

// The tags of a PPPoE discovery payload after its 6-byte header, as {type, value}.
inline std::vector<std::pair<UINT16, std::string>> PppoeTags(const UINT8 *payload, UINT32 size) {
  std::vector<std::pair<UINT16, std::string>> tags;
  for (UINT32 at = 6; at + 4 <= size;) {
    UINT16 type = (UINT16)(payload[at] << 8 | payload[at + 1]);
    UINT16 length = (UINT16)(payload[at + 2] << 8 | payload[at + 3]);
    if (at + 4 + length > size) break;
    tags.emplace_back(type, std::string(reinterpret_cast<const char *>(payload + at + 4), length));
    at += 4 + length;
  }
  return tags;
}

}  // namespace vexo::test
