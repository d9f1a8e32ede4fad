// The download's progress box: opened through the post manager's progress routine (the
// graphical box while the setup runs) and fed every 100 ms from the download's counters.
#include "boot/flow/PostManagerProtocol.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "update/UpdateState.h"
#include "update/internet/InternetUpdateFlow.h"

namespace vexo::update {
namespace {

constexpr UINT64 kProgressPeriod = 1'000'000;  // 100 ms in 100 ns units
constexpr UINTN kOpen = 1, kUpdate = 2, kClose = 3;

// Looked up anew on each call; null tells the caller that no post manager is installed.
PostManagerProtocol *PostManager() {
  VOID *found = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &found))) return nullptr;
  return static_cast<PostManagerProtocol *>(found);
}

}  // namespace

EFI_STATUS ShowDownloadProgress(BOOLEAN Open, CHAR16 *Title, CHAR16 *Message) {
  InternetUpdateState &flow = gUpdate.Internet;
  // The timer event doubles as the open flag, so opening twice or closing a closed box is refused.
  const BOOLEAN isOpen = flow.ProgressTimer != nullptr;
  if (Open == isOpen) return EFI_INVALID_PARAMETER;
  PostManagerProtocol *post = PostManager();
  if (!Open) {
    // Without a post manager the box cannot be told to close, but the event is still released and
    // the state reset.
    if (post != nullptr) post->PostProgressBox(kClose, nullptr, nullptr, nullptr, 100, &flow.ProgressBox, nullptr);
    gBS->CloseEvent(flow.ProgressTimer);
    flow.ProgressTimer = nullptr;
    flow.ProgressBox = nullptr;
    return EFI_SUCCESS;
  }
  if (post == nullptr) return EFI_NOT_FOUND;
  // Reset so that the first ticks show 0 instead of the last download's figure while the total is
  // unknown.
  flow.ProgressPercent = 0;
  EFI_STATUS status = post->PostProgressBox(kOpen, Title, Message, nullptr, 0, &flow.ProgressBox, nullptr);
  if (EFI_ERROR(status)) return status;
  status = gBS->CreateEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnDownloadProgressTimer, nullptr,
                            &flow.ProgressTimer);
  if (EFI_ERROR(status)) {
    // A null timer marks the box as closed again; the box itself was already opened and has to be
    // taken down.
    flow.ProgressTimer = nullptr;
    post->PostProgressBox(kClose, nullptr, nullptr, nullptr, 0, &flow.ProgressBox, nullptr);
    return status;
  }
  return gBS->SetTimer(flow.ProgressTimer, TimerPeriodic, kProgressPeriod);
}

VOID EFIAPI OnDownloadProgressTimer(EFI_EVENT, VOID *) {
  InternetUpdateState &flow = gUpdate.Internet;
  if (flow.Download == nullptr) return;
  UINT64 expected = 0, received = 0;
  if (EFI_ERROR(flow.Download->GetDownloadProgress(flow.Download, &expected, &received))) return;
  // Rounds down: 1,999 of 2,000 bytes gives 99. While the total is still 0 the division is skipped
  // and the previous percentage is shown again.
  if (expected != 0) flow.ProgressPercent = (UINTN)(received * 100 / expected);
  if (PostManagerProtocol *post = PostManager()) {
    post->PostProgressBox(kUpdate, nullptr, nullptr, nullptr, flow.ProgressPercent, &flow.ProgressBox, nullptr);
  }
}

}  // namespace vexo::update
