#include "toolkit/ToolkitState.h"

#include "gfx/Typeface.h"
#include "toolkit/files/DriverFileIo.h"
#include "toolkit/files/FreeTypeMemory.h"

namespace vexo::toolkit {

ToolkitState gToolkit;

VOID ResetToolkitState() {
  // The device tables were pool blocks of the previous boot's platform: forget them.
  gToolkit.Devices = {};
  gToolkit.Images = {};
  gToolkit.Placeholder.reset();
  InstallFreeTypeMemory();
  InstallDriverFileIo();
  // The default typeface is read again through this boot's file layer.
  gfx::Typeface::SetDefault(nullptr);
}

}  // namespace vexo::toolkit
