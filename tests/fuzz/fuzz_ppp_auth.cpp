// PAP and CHAP input as the dispatcher hands it over, with LCP Opened or not: a Challenge's
// Value-Size and value stay inside the packet, and every answer is built within its frame.
// Bytes: LCP opened or not (low bit), PAP (even) or CHAP (odd) in the second, then the stated
// payload length and the packet.
#include "PppFuzzWorld.h"

#include "update/net/PppoeFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static vexo::fuzz::PppWorld world;
  if (size < 4) return 0;
  vexo::PppLcp(&world.context)->LCPCurrentState = (data[0] & 1) ? vexo::kPppOpened : vexo::kPppReqSent;
  vexo::PppIpcp(&world.context)->IPCPCurrentState = vexo::kPppInitial;
  const UINT16 protocol = (data[1] & 1) ? vexo::kPppChapProtocol : vexo::kPppPapProtocol;
  size_t length = 0;
  auto frame = vexo::fuzz::FuzzSessionFrame(protocol, data + 2, size - 2, &length);
  if (frame) vexo::DispatchPppPacket(&world.context, frame.get(), length);
  return 0;
}
