// The random source of the network client: the real-time clock folded into 32 bits.
#include "engine/core/EngineGlobals.h"
#include "update/net/Udp4Session.h"

namespace vexo {

UINT32 GetTimeRandom32() {
  EFI_TIME time = {};
  if (EFI_ERROR(gRT->GetTime(&time, nullptr))) time = {};  // a failed read counts as all zero
  UINT32 value = ((UINT32)(255 - time.Hour) << 24) | ((UINT32)time.Day << 16) | ((UINT32)time.Minute << 8) |
                 (UINT32)time.Second;
  value ^= (UINT32)time.Year << 7;
  value ^= time.Nanosecond;
  return value;
}

}  // namespace vexo
