/*
 * Finds the graphical popup provider, keeps its pointer in gPostManager and gives it the addresses
 * of engine variables. Callers run LocatePostUiProvider first and use PostUiProvider only after it
 * succeeds. The search stops once a provider is kept, but the sharing and the call to Start happen
 * on every successful lookup.
 */
#include "boot/flow/PostUiProvider.h"

#include "boot/flow/BootFlowState.h"
#include "boot/options/BootOptionLists.h"
#include "boot/screen/BootLogoTable.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

// Indexes of the engine variables handed to the provider.
enum class SharedVariable : UINT32 {
  // The values go to the provider as plain numbers, so they are part of the interface and must not
  // be renumbered to close the gaps.
  OwnHiiHandle = 0,
  Languages = 3,
  GraphicsOutput = 4,
  PostState = 5,
  QuietBoot = 6,
  ProviderWord = 7,
  BootDisabledMarker = 8,
  DriverDisabledMarker = 9,
  BootLogoTable = 12,
  BootLogoKey = 13,
};

EFI_STATUS Share(PostUiProviderProtocol *provider, SharedVariable index, VOID *address, VOID *extra = nullptr) {
  if (provider->ShareVariable == nullptr) return EFI_UNSUPPORTED;
  return provider->ShareVariable(static_cast<UINT32>(index), TRUE, address, extra);
}

}  // namespace

PostUiProviderProtocol *PostUiProvider() { return gPostManager.Provider; }

EFI_STATUS LocatePostUiProvider() {
  PostManagerState &state = gPostManager;
  if (state.Provider == nullptr) {
    if (gBS == nullptr) return EFI_NOT_READY;
    VOID *interface = nullptr;
    EFI_STATUS status =
        gBS->LocateProtocol(const_cast<EFI_GUID *>(&POST_UI_PROVIDER_PROTOCOL_GUID), nullptr, &interface);
    // A lookup that succeeds with a null interface counts as not found, so a null provider is
    // never kept.
    if (!EFI_ERROR(status) && interface == nullptr) status = EFI_NOT_FOUND;
    if (EFI_ERROR(status)) {
      state.Provider = nullptr;
      return status;
    }
    state.Provider = static_cast<PostUiProviderProtocol *>(interface);
  }
  PostUiProviderProtocol *provider = state.Provider;
  Share(provider, SharedVariable::OwnHiiHandle, &gStartup.OwnHiiHandle);
  Share(provider, SharedVariable::Languages, &gHiiStrings.Languages);
  Share(provider, SharedVariable::GraphicsOutput, &gTextScreen.GraphicsOutput);
  Share(provider, SharedVariable::PostState, &gPostState);
  Share(provider, SharedVariable::QuietBoot, &state.QuietBoot);
  Share(provider, SharedVariable::ProviderWord, &state.ProviderWord);
  // The disabled-option markers of the two lists, and the boot-logo table with its ACPI key:
  // the addresses, so the provider reads what is current.
  Share(provider, SharedVariable::BootDisabledMarker, &gBootOptions.BootMarker);
  Share(provider, SharedVariable::DriverDisabledMarker, &gBootOptions.DriverMarker);
  Share(provider, SharedVariable::BootLogoTable, &gBootLogoTable.Table);
  // This is the only sharing result that is returned. A provider without ShareVariable, or one
  // that refuses this index, stays kept, yet callers see an error and use their text routines.
  const EFI_STATUS status = Share(provider, SharedVariable::BootLogoKey, &gBootLogoTable.TableKey);
  // Start comes after the sharing, so the provider has been offered the addresses by then; its
  // status is ignored.
  if (provider->Start != nullptr) provider->Start(gImageHandle, gST);
  return status;
}

}  // namespace vexo
