#include "console/Edid.h"

namespace vexo::host {

std::array<UINT8, EDID_BLOCK_SIZE> BuildEdid(UINT32 nativeWidth, UINT32 nativeHeight) {
  std::array<UINT8, EDID_BLOCK_SIZE> e{};
  constexpr UINT8 header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  for (int i = 0; i < 8; ++i) e[i] = header[i];
  e[8] = 0x5A;  // maker "VXO" in the packed 5-bit letters
  e[9] = 0xEF;
  e[10] = 0x01;  // product code
  e[16] = 1;     // week and year of manufacture (2026)
  e[17] = 2026 - 1990;
  e[18] = 1;  // EDID version 1.3
  e[19] = 3;
  e[20] = 0x80;  // digital input
  e[21] = 52;    // screen size in cm
  e[22] = 29;
  e[23] = 120;   // gamma 2.2
  e[EDID_FEATURE_SUPPORT] = 0x0A | EDID_PREFERRED_TIMING_MODE;

  // First detailed timing: 60 Hz-ish blanking; only the active sizes are read by the firmware.
  UINT8 *d = &e[EDID_DETAILED_TIMING_1];
  const UINT32 hBlank = 160, vBlank = 30;
  const UINT32 clock10kHz = (nativeWidth + hBlank) * (nativeHeight + vBlank) * 60 / 10000;
  d[0] = static_cast<UINT8>(clock10kHz & 0xFF);
  d[1] = static_cast<UINT8>(clock10kHz >> 8);
  d[2] = static_cast<UINT8>(nativeWidth & 0xFF);
  d[3] = static_cast<UINT8>(hBlank & 0xFF);
  d[4] = static_cast<UINT8>(((nativeWidth >> 8) & 0x0F) << 4 | ((hBlank >> 8) & 0x0F));
  d[5] = static_cast<UINT8>(nativeHeight & 0xFF);
  d[6] = static_cast<UINT8>(vBlank & 0xFF);
  d[7] = static_cast<UINT8>(((nativeHeight >> 8) & 0x0F) << 4 | ((vBlank >> 8) & 0x0F));
  d[8] = 48;
  d[9] = 32;
  d[10] = 0x35;
  d[17] = 0x1E;  // digital separate sync

  // Second descriptor: the monitor name.
  UINT8 *n = &e[EDID_DETAILED_TIMING_1 + 18];
  n[3] = 0xFC;
  const char name[] = "VEXO PANEL\n  ";
  for (int i = 0; i < 13; ++i) n[5 + i] = static_cast<UINT8>(name[i]);
  e[EDID_DETAILED_TIMING_1 + 36 + 3] = 0x10;  // unused descriptors
  e[EDID_DETAILED_TIMING_1 + 54 + 3] = 0x10;

  UINT8 sum = 0;
  for (UINTN i = 0; i + 1 < EDID_BLOCK_SIZE; ++i) sum = static_cast<UINT8>(sum + e[i]);
  e[EDID_BLOCK_SIZE - 1] = static_cast<UINT8>(0x100 - sum);
  return e;
}

}  // namespace vexo::host
