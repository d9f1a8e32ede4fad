/*
 * Points five routines of the installed post manager protocol at graphical or do-nothing versions
 * while the setup screen is up, and puts the post manager's own routines back afterwards. The
 * session's ReplacedPostManager holds the changed protocol and also marks that the swap is in
 * force, so each replacement needs a restore before the next one can take effect.
 */
#include "toolkit/session/PostManagerSlots.h"

#include "engine/core/EngineGlobals.h"
#include "pages/PageServices.h"
#include "toolkit/ToolkitState.h"

namespace vexo::toolkit {
namespace {

// The boot screen's progress bar has no place on the setup screen.
EFI_STATUS EFIAPI IgnoreSetupProgressBar(UINT64, UINT64, UINT64, UINT64, UINT64) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI IgnoreStepProgressBar() { return EFI_SUCCESS; }

}  // namespace

VOID ReplacePostManagerRoutines() {
  SessionState &session = gToolkit.Session;
  if (session.ReplacedPostManager != nullptr || gBS == nullptr) return;
  VOID *iface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &iface)) ||
      iface == nullptr) {
    // ReplacedPostManager stays null, which makes the later restore do nothing.
    return;
  }
  auto *post = static_cast<PostManagerProtocol *>(iface);
  post->PostPopupMenu = pages::ShowPopupList;
  post->PostMessageBox = pages::MessageBoxWithTexts;
  post->SetupProgressBar = IgnoreSetupProgressBar;
  post->StepProgressBar = IgnoreStepProgressBar;
  post->PostProgressBox = pages::GraphicalProgressBox;
  session.ReplacedPostManager = post;
}

VOID RestorePostManagerRoutines() {
  SessionState &session = gToolkit.Session;
  PostManagerProtocol *post = session.ReplacedPostManager;
  if (post == nullptr) return;
  // The slots' earlier contents are not saved at replacement; the values written back come from
  // this table.
  const PostManagerProtocol &own = PostManagerOwnRoutines();
  post->PostPopupMenu = own.PostPopupMenu;
  post->PostMessageBox = own.PostMessageBox;
  post->SetupProgressBar = own.SetupProgressBar;
  post->StepProgressBar = own.StepProgressBar;
  post->PostProgressBox = own.PostProgressBox;
  // Cleared last, so that a later session can replace the routines again.
  session.ReplacedPostManager = nullptr;
}

}  // namespace vexo::toolkit
