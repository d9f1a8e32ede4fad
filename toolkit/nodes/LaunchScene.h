// What a launch from setup leaves behind it and takes back: the screen saved, the pointer
// paused and the graphics mode kept before it; after it the pointer resumed, the mode and the
// screen restored, the shown page's values read again and the page shown again.
#pragma once

#include <uefi/Uefi.h>

namespace vexo::toolkit {

struct LaunchScene {
  UINT32 Mode = 0;
  BOOLEAN HasMode = FALSE;
};

LaunchScene BeforeLaunch();
VOID AfterLaunch(const LaunchScene &Scene);

}  // namespace vexo::toolkit
