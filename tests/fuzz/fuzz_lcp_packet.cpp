// LCP packets as the PPP layer takes them from an accepted session frame, in every LCP state:
// the length checks, the option walks and the replies that echo the packet stay inside the
// frame. Bytes: the state, the identifier of our last request, the PPP protocol (anything but
// LCP gets a Protocol-Reject), then the stated payload length and the packet.
#include "PppFuzzWorld.h"

#include "update/net/PppoeFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static vexo::fuzz::PppWorld world;
  if (size < 6) return 0;
  vexo::LCPService *lcp = vexo::PppLcp(&world.context);
  lcp->LCPCurrentState = (UINT16)(data[0] % 10);
  lcp->MruFlag = 1;
  lcp->MagicFlag = 1;
  lcp->OutputLength = 14;
  lcp->RequestIdentifier = data[1];
  size_t length = 0;
  auto frame = vexo::fuzz::FuzzSessionFrame((UINT16)(data[2] << 8 | data[3]), data + 4, size - 4, &length);
  if (frame) vexo::DispatchPppPacket(&world.context, frame.get(), length);
  return 0;
}
