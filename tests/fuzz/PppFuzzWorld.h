// The PPP layer of one connection for the PPP fuzz targets: an MNP whose transmits complete at
// once (each reply is freed as it is sent), the PPPoE and PPP records, and a session frame made
// from an input: its stated payload length from the input too, in a buffer of exactly its bytes
// so that a read past it is caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "FuzzPlatform.h"
#include "update/net/NetPppoeProtocol.h"
#include "update/net/PppLink.h"

namespace vexo::fuzz {

inline EFI_STATUS EFIAPI CompleteTransmit(EFI_MANAGED_NETWORK_PROTOCOL *, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token) {
  Token->Status = EFI_SUCCESS;
  return gBS->SignalEvent(Token->Event);
}

struct PppWorld {
  EFI_MANAGED_NETWORK_PROTOCOL mnp{};
  PPPOEService service{};
  PppoeConfig config{};
  PppoeAddress address{};
  PppContext context{};
  PppWorld() {
    FuzzPlatform();
    mnp.Transmit = CompleteTransmit;
    service.Mnp = &mnp;
    service.Config = &config;
    service.Address = &address;
    service.Ppp = &context;
    config.Mru = 1492;
    config.MruFlag = 1;
    config.LcpRequestLength = 14;
    config.CurrentProtocol = 0xC021;
    std::memcpy(config.Login_Name, "user@isp", 8);
    std::memcpy(config.Login_Password, "s3cr3t-pw", 9);
    config.LoginNameLength = 8;
    config.LoginPasswordLength = 9;
    context.Role = 1;
    context.Phase = 1;
    context.Address = &address;
    context.Pppoe = &service;
    context.Config = &config;
    if (InitPppEnvironment(&context) != EFI_SUCCESS) __builtin_trap();
  }
};

// A session frame for Protocol whose stated payload length is Data[0..1] and whose packet (after
// the protocol) is the rest; null when the header check refuses it.
inline std::unique_ptr<UINT8[]> FuzzSessionFrame(UINT16 Protocol, const uint8_t *Data, size_t Size, size_t *Length) {
  if (Size < 2) return nullptr;
  std::vector<UINT8> frame(22, 0);
  frame[12] = 0x88;
  frame[13] = 0x64;
  frame[14] = 0x11;
  frame[18] = Data[0];
  frame[19] = Data[1];
  frame[20] = (UINT8)(Protocol >> 8);
  frame[21] = (UINT8)Protocol;
  frame.insert(frame.end(), Data + 2, Data + Size);
  if (CheckSessionFrame(frame.data(), frame.size()) != EFI_SUCCESS) return nullptr;
  std::unique_ptr<UINT8[]> exact(new UINT8[frame.size()]);
  std::memcpy(exact.get(), frame.data(), frame.size());
  *Length = frame.size();
  return exact;
}

}  // namespace vexo::fuzz
