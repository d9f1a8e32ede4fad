// IPCP input in every IPCP state: the option walks of the Request, Nak and Reject checks (the
// 6-byte address options included), the Reject list and the replies that echo the packet stay
// inside the frame. Bytes: the state, which DNS servers are asked for, then the stated payload
// length and the packet.
#include "PppFuzzWorld.h"

#include "update/net/PppoeFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static vexo::fuzz::PppWorld world;
  if (size < 4) return 0;
  vexo::LCPService *lcp = vexo::PppLcp(&world.context);
  lcp->LCPCurrentState = vexo::kPppOpened;
  lcp->OutputProtocol = vexo::kPppIpcpProtocol;
  vexo::IpcpService *ipcp = vexo::PppIpcp(&world.context);
  ipcp->IPCPCurrentState = (UINT8)(data[0] % 10);
  ipcp->AskPrimaryDns = data[1] & 1;
  ipcp->AskSecondaryDns = (data[1] >> 1) & 1;
  world.context.Phase = 4;
  size_t length = 0;
  auto frame = vexo::fuzz::FuzzSessionFrame(vexo::kPppIpcpProtocol, data + 2, size - 2, &length);
  if (frame) vexo::DispatchPppPacket(&world.context, frame.get(), length);
  return 0;
}
