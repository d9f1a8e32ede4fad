// LCP packets as the PPP layer takes them from an accepted session frame, in every LCP state:
// the length checks, the option walks and the replies that echo the packet stay inside the
// frame. The first byte picks the state, the rest is the session payload (protocol and packet)
// after a header whose stated length is the fuzzer's too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Platform.h"
#include "engine/core/EngineGlobals.h"
#include "update/net/NetPppoeProtocol.h"
#include "update/net/PppLink.h"

namespace {

// MNP that completes every transmit at once, so each reply is freed as it is sent.
EFI_STATUS EFIAPI Transmit(EFI_MANAGED_NETWORK_PROTOCOL *, EFI_MANAGED_NETWORK_COMPLETION_TOKEN *Token) {
  Token->Status = EFI_SUCCESS;
  return vexo::gBS->SignalEvent(Token->Event);
}

struct World {
  std::unique_ptr<vexo::host::Platform> platform = std::make_unique<vexo::host::Platform>();
  EFI_MANAGED_NETWORK_PROTOCOL mnp{};
  vexo::PPPOEService service{};
  vexo::PppoeConfig config{};
  vexo::PppoeAddress address{};
  vexo::PppContext context{};
  World() {
    vexo::gST = platform->SystemTable();
    vexo::gBS = platform->BootServices();
    vexo::gRT = platform->RuntimeServices();
    mnp.Transmit = Transmit;
    service.Mnp = &mnp;
    service.Config = &config;
    service.Address = &address;
    service.Ppp = &context;
    config.Mru = 1492;
    config.MruFlag = 1;
    config.LcpRequestLength = 14;
    config.CurrentProtocol = 0xC021;
    context.Role = 1;
    context.Phase = 1;
    context.Address = &address;
    context.Pppoe = &service;
    context.Config = &config;
    if (vexo::InitPppEnvironment(&context) != EFI_SUCCESS) __builtin_trap();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static World world;
  if (size < 3) return 0;
  vexo::LCPService *lcp = vexo::PppLcp(&world.context);
  lcp->LCPCurrentState = (UINT16)(data[0] % 10);
  lcp->MruFlag = 1;
  lcp->MagicFlag = 1;
  lcp->OutputLength = 14;
  lcp->RequestIdentifier = data[1];
  // Header with the stated payload length from the input, then the payload.
  std::vector<UINT8> frame(20, 0);
  frame[12] = 0x88;
  frame[13] = 0x64;
  frame[14] = 0x11;
  frame[18] = data[1];
  frame[19] = data[2];
  frame.insert(frame.end(), data + 3, data + size);
  if (vexo::CheckSessionFrame(frame.data(), frame.size()) != EFI_SUCCESS) return 0;
  // Exactly the frame's bytes, so a read past it is caught.
  std::unique_ptr<UINT8[]> exact(new UINT8[frame.size()]);
  std::memcpy(exact.get(), frame.data(), frame.size());
  vexo::DispatchPppPacket(&world.context, exact.get(), frame.size());
  return 0;
}
