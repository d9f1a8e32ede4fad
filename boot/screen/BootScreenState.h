// The boot screen's module state: the logo area collected while the quiet-boot logo is laid
// out, the logo scale mode and the sizes the post-manager routines read back.
#pragma once

#include <uefi/Uefi.h>

namespace vexo {

// Counter 0: not collecting; 1: the next blit replaces the box; 2 and above: blits grow it.
struct LogoAreaBox {
  INT64 Left = 0;
  INT64 Top = 0;
  INT64 Right = 0;
  INT64 Bottom = 0;
  UINT8 Counter = 0;
};

struct BootScreenState {
  LogoAreaBox LogoArea;
  UINT8 LogoScaleMode = 1;
  UINT64 SavedScreenWidth = 0;
  UINT64 SavedScreenHeight = 0;
  UINT64 LastLogoWidth = 0;
  UINT64 LastLogoHeight = 0;
};
extern BootScreenState gBootScreen;

// Returns the boot screen and the boot-logo table state to their values at driver load.
VOID ResetBootScreenState();

}  // namespace vexo
