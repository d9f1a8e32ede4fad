/*
 * Runs the loader and parser on the engine's global state; the parser finds a blob only after a
 * load has succeeded.
 */
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/SetupDataLoader.h"

namespace vexo {

EFI_STATUS LoadSetupData(EFI_HANDLE ImageHandle) { return LoadSetupDataFrom(gBS, ImageHandle); }

VOID ParseSetupDataHeader() {
  ParseSetupDataBlob(gForms.SetupData, gForms.SetupDataSize);
  if (gForms.PostManagerRecord == nullptr) gForms.PostManagerRecord = AllocateZeroPool(kPostManagerRecordSize);
}

}  // namespace vexo
