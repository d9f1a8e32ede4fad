// The harness on the demo board: its image dispatched, and setup entered through the driver's
// own road with the test's steps inside the session.
#include <uefi/GlobalVariable.h>

#include "GuiHarness.h"
#include "board/data/BoardGuids.h"
#include "board/driver/BoardImageDispatch.h"
#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "platform/host/fv/HostEntryRegistry.h"

namespace vexo::test {

// A failed ASSERT here returns from this function only; the caller carries on unless it checks for
// the failure itself.
void GuiHarness::BootDemoBoard(const std::vector<UINT8> &image) {
  host::RegisterHostEntryPoint(board::kFrontEndEntryName, ModuleEntry);
  board::BoardDispatchResult result;
  ASSERT_EQ(board::DispatchBoardImage(platform(), image, true, &result), EFI_SUCCESS);
  ASSERT_EQ(result.frontEndStatus, EFI_SUCCESS);
  RestartSession();
  EFI_GUID global = EFI_GLOBAL_VARIABLE;
  // The size of 6 is the five characters of en-US and the closing null.
  ASSERT_EQ(rt()->SetVariable(const_cast<CHAR16 *>(u"PlatformLang"), &global,
                              EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                              6, const_cast<char *>("en-US")),
            EFI_SUCCESS);
}

void GuiHarness::RebootDemoBoard(const std::vector<UINT8> &image) {
  ResetDriverState();
  current_ = nullptr;
  Reboot();
  AttachScreen();
  BootDemoBoard(image);
}

// Runs one step after each pass, then asks the loop to quit: with three steps, the fourth pass
// sets QuitFlag. While there is no manager, the quit waits for a later pass.
EFI_STATUS GuiHarness::EnterSetup(std::vector<std::function<void()>> steps) {
  SetPostState(PostState::Setup);
  size_t next = 0;
  AfterEachPass([&] {
    if (next < steps.size()) {
      // The index moves on before the step runs, so a pass made inside a step would not run that
      // step again.
      steps[next++]();
    } else if (manager_ != nullptr) {
      manager_->QuitFlag = TRUE;
    }
  });
  const EFI_STATUS status = EnterGraphicalSetup();
  // The hook refers to the locals steps and next, so it must be cleared before they go out of
  // scope.
  AfterEachPass({});
  return status;
}

}  // namespace vexo::test
