/*
 * Keeps one array of strap bytes per platform and shows it as an MMIO window. The first call of
 * Of() attaches the object, fills it and maps handlers that refer to it; later calls find the same
 * object. Bus accesses and direct Set and Get calls therefore see the same bytes.
 */
#include "platform/host/board/FchStraps.h"

#include <memory>

#include "BoardModel.h"
#include "Platform.h"

namespace vexo::host {

FchStraps &FchStraps::Of(Platform &platform) {
  if (FchStraps *straps = platform.Find<FchStraps>()) return *straps;
  FchStraps &straps = platform.Attach(std::make_unique<FchStraps>());
  // The array starts as zeros, which would read as active straps, so it is filled before the
  // window is mapped.
  straps.bytes_.fill(kInactive);
  platform.Board().MapMmio(kBase, kSize,
                           {[&straps](UINT64 address, BOARD_BUS_WIDTH width) {
                              UINT64 value = 0;
                              for (UINTN i = 0; i < (UINTN)width; ++i) {
                                const UINT64 at = address + i;
                                // Bytes past the window read as 0xFF: with all straps inactive, a
                                // 32-bit read at 0xFED816FE gives 0xFFFF8181.
                                value |= (UINT64)(at - kBase < kSize ? straps.bytes_[at - kBase] : 0xFF) << (8 * i);
                              }
                              return value;
                            },
                            [&straps](UINT64 address, BOARD_BUS_WIDTH, UINT64 value) { straps.Set(address, (UINT8)value); }});
  return straps;
}

void FchStraps::Set(UINT64 address, UINT8 value) {
  if (address >= kBase && address - kBase < kSize) bytes_[address - kBase] = value;
}

UINT8 FchStraps::Get(UINT64 address) const {
  return address >= kBase && address - kBase < kSize ? bytes_[address - kBase] : 0xFF;
}

}  // namespace vexo::host
