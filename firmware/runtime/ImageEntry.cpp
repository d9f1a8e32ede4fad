// The image entry of the firmware build: keeps the system table for the runtime, runs the
// constructors of the driver's globals (nothing else runs them in a UEFI image), then enters the
// driver as the firmware's dispatcher would.
#include "engine/core/DriverEntry.h"
#include "firmware/runtime/FirmwareRuntime.h"

extern "C" {
// Bounds of the constructor table, set by the image layout (firmware/image.lds).
extern void (*__vexo_init_array_start[])();
extern void (*__vexo_init_array_end[])();
}

namespace {

void RunConstructors() {
  for (void (**ctor)() = __vexo_init_array_start; ctor < __vexo_init_array_end; ++ctor) (*ctor)();
}

}  // namespace

// gnu-efi's start code relocates the image and calls this with the System V convention.
extern "C" EFI_STATUS efi_main(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  vexo::firmware::gRuntimeSystemTable = SystemTable;
  RunConstructors();
  vexo::firmware::WriteDebugLine("front-end driver image entered");
  return ModuleEntry(ImageHandle, SystemTable);
}
