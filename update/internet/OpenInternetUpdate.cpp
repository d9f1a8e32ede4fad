// Opening the internet update: the network stack, the server by "FTMActiveFlag", new entry
// buffers, the network page on its type panel, and the index check at once when connected.
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "update/InternetUpdate.h"
#include "update/UpdateState.h"
#include "update/internet/InternetUpdateFlow.h"
#include "update/internet/NetworkPageLayout.h"
#include "update/settings/UpdateBuildSettings.h"

namespace vexo::update {
namespace {

constexpr EFI_GUID kFtmActiveFlagGuid = {0x4034591c, 0x48ea, 0x4cdc, {0x86, 0x4f, 0xe7, 0xcb, 0x61, 0xcf, 0xd0, 0xf2}};

// Absent (or unreadable) and 1 choose the first server.
VOID ChooseServer() {
  UINT8 flag = 1;
  UINTN size = sizeof(flag);
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"FTMActiveFlag"), const_cast<EFI_GUID *>(&kFtmActiveFlagGuid),
                                 nullptr, &size, &flag))) {
    flag = 1;
  }
  const UpdateBuildSettings &settings = GetUpdateBuildSettings();
  InternetUpdateState &flow = gUpdate.Internet;
  flow.ServerHost = flag == 1 ? settings.UpdateServerHost1 : settings.UpdateServerHost2;
  flow.IndexFolder = flag == 1 ? "/AM4/private/" : "/Z2/";
}

}  // namespace

EFI_STATUS OpenInternetUpdate() {
  if (!EnsureNetworkStackEnabled()) return EFI_SUCCESS;
  ChooseServer();
  InternetUpdateState &flow = gUpdate.Internet;
  // A rebuild drops the old page and its entries (wiped first).
  ReleaseNetworkPage();
  flow.Account = static_cast<CHAR16 *>(AllocateZeroPool(kEntryBufferBytes));
  flow.Password = static_cast<CHAR16 *>(AllocateZeroPool(kEntryBufferBytes));
  if (flow.Account == nullptr || flow.Password == nullptr || EFI_ERROR(BuildNetworkPage())) {
    ReleaseNetworkPage();
    return EFI_SUCCESS;
  }
  flow.ArmedButton = ConnectionType::None;
  flow.CurrentPanel = 0;
  ShowOnlyNetworkPanel(kTypePanelKey, kDhcpButtonKey);
  if (flow.Connected != 0) CheckOnlineUpdate();
  return EFI_SUCCESS;
}

}  // namespace vexo::update
