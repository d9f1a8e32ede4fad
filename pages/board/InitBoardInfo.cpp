// The board readouts' preparation at every start of the graphical setup.
#include "pages/PageServices.h"
#include "pages/board/BoardInfoNeeds.h"
#include "pages/board/BoardInfoState.h"
#include "pages/board/StoragePorts.h"

namespace vexo::pages {

VOID InitBoardInfo() {
  if (gBoardInfo.Access == nullptr) gBoardInfo.Access = LocateSetupVariableAccess();
  if (gBoardInfo.Access == nullptr) return;
  gBoardInfo.MemoryProfile = static_cast<MEMORY_PROFILE_PROTOCOL *>(LocateBoardProtocol(MEMORY_PROFILE_PROTOCOL_GUID));
  LoadFanSettings();
  BuildStorageDeviceList();
}

}  // namespace vexo::pages
