// The setup screens' start: the engine prepared once per session behind the black backdrop,
// what setup entry keeps of the language and the working copy, the advanced frame shown on its
// first form with the focus on its first row, or the dashboard when "Setup" asks for it.
#include <cstring>
#include <new>

#include "boot/events/SetupVariableAccess.h"
#include "boot/flow/SetupEntryPath.h"
#include "boot/options/BootMenu.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/MainFormSet.h"
#include "lib/Utf16.h"
#include <uefi/GlobalVariable.h>
#include "pages/PageServices.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "toolkit/session/GraphicalSession.h"
#include "toolkit/view/View.h"

namespace vexo::toolkit {
namespace {

constexpr EFI_GUID kBoardItemControlGuid = {0x0024fd50, 0x3bc1, 0x436c, {0xbd, 0xdd, 0x2c, 0x92, 0x51, 0x5c, 0x12, 0x85}};
constexpr EFI_GUID kCheckFavDelAllGuid = {0x4034591c, 0x48ea, 0x4cdc, {0x86, 0x4f, 0xe7, 0xcb, 0x61, 0xcf, 0xd0, 0xf2}};
constexpr UINTN kBoardItemControlSize = 29;
constexpr UINTN kBoardItemFlagByte = 1;
constexpr UINTN kBoardItemControlByte = 9;
constexpr UINTN kDashboardByte = 439;

VOID ReadBoardItemControl() {
  UINT8 bytes[kBoardItemControlSize] = {};
  UINTN size = sizeof(bytes);
  const EFI_STATUS status = gRT->GetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"),
                                             const_cast<EFI_GUID *>(&kBoardItemControlGuid), nullptr, &size, bytes);
  if (EFI_ERROR(status) || size < kBoardItemControlSize) return;
  gToolkit.Session.BoardItemControlByte = bytes[kBoardItemControlByte];
  gToolkit.Session.BoardItemFlag = bytes[kBoardItemFlagByte];
}

VOID KeepEntryLanguage() {
  SessionState &session = gToolkit.Session;
  if (session.EntryLanguageCode[0] != 0) return;
  UINTN size = 0;
  auto *code = static_cast<CHAR16 *>(ReadVariableAlloc(u"PlatformLang", &EFI_GLOBAL_VARIABLE, nullptr, &size));
  if (code == nullptr) return;
  // The variable holds ASCII; the kept code is UTF-16.
  const auto *ascii = reinterpret_cast<const CHAR8 *>(code);
  for (UINTN i = 0; i < sizeof(session.EntryLanguageCode) / sizeof(CHAR16) && i < size && ascii[i] != 0; ++i) {
    session.EntryLanguageCode[i] = (CHAR16)(UINT8)ascii[i];
  }
  gBS->FreePool(code);
}


// The working copy of a setup variable by name and GUID: through the variable-access protocol,
// else straight from the cache.
UINT8 *FindSetupWorkingCopy(const CHAR16 *Name, const EFI_GUID &Guid, UINTN MinSize) {
  UINT8 *bytes = nullptr;
  if (FindWorkingCopy(Name, Guid, MinSize, &bytes)) return bytes;
  const UINT32 count = VariableCount(gForms.Tables);
  for (UINT32 i = 0; i < count && i < gVariableCache.WorkingCount; ++i) {
    const SetupVariable *variable = VariableAt(gForms.Tables, i);
    if (variable == nullptr || !(variable->VariableGuid == Guid)) continue;
    if (StrnCmp16(variable->Name, Name, sizeof(variable->Name) / sizeof(CHAR16)) != 0) continue;
    const VariableCacheEntry &working = gVariableCache.Working[i];
    return working.Bytes != nullptr && working.Size >= MinSize ? working.Bytes : nullptr;
  }
  return nullptr;
}

// Step 3 of a session's first start; FALSE when the forms or the variables could not be had.
BOOLEAN PrepareEngine() {
  gBootMenu.EnterSetupRequest = 0;
  if (EFI_ERROR(PrepareSetupEngineForSession())) return FALSE;
  gToolkit.Session.EnginePrepared = TRUE;
  KeepEntryLanguage();
  KeepEntryValues();
  pages::InitBoardInfo();
  pages::FillDashboardInfo();
  pages::BuildAdvancedFrame();
  UINT8 deleted = 0;
  UINTN size = sizeof(deleted);
  if (EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(u"CheckFavDelAll"), const_cast<EFI_GUID *>(&kCheckFavDelAllGuid),
                                 nullptr, &size, &deleted))) {
    deleted = 0;
  }
  if (deleted == 0) pages::SeedDefaultFavorites();
  pages::LoadFavorites();
  return TRUE;
}

// The frame on screen with the tab of its form (the first tab's at first) focused and its page
// shown.
VOID ShowAdvancedFrame() {
  LayoutNode *frame = pages::AdvancedFrameRoot();
  if (frame == nullptr) return;
  PageState &pages = gToolkit.Pages;
  pages.FrameRoot = frame;
  pages.CurrentPage = frame;
  pages.CurrentFocus = HasDescriptor(frame->Descriptor) ? frame->Descriptor : nullptr;
  const UINT16 formId = pages::CurrentFormId();
  ShowPage(frame, nullptr);
  pages::HideAllFormPages();
  pages::SelectTabByFormId(formId);
  pages::SetPreviousFormId(formId);
}

}  // namespace

VOID KeepEntryValues() {
  SessionState &session = gToolkit.Session;
  if (session.EntryValueCopy != nullptr || gVariableCache.Working == nullptr) return;
  const UINTN count = gVariableCache.WorkingCount;
  auto *copies = static_cast<VariableCacheEntry *>(AllocateZeroPool(count * sizeof(VariableCacheEntry)));
  if (copies == nullptr) return;
  for (UINTN i = 0; i < count; ++i) {
    const VariableCacheEntry &working = gVariableCache.Working[i];
    if (working.Bytes == nullptr || working.Size == 0) continue;
    copies[i].Bytes = static_cast<UINT8 *>(AllocateZeroPool(working.Size));
    if (copies[i].Bytes == nullptr) continue;
    std::memcpy(copies[i].Bytes, working.Bytes, working.Size);
    copies[i].Size = working.Size;
  }
  session.EntryValueCopy = copies;
  session.EntryValueCount = count;
}

VOID StartGraphicalSetup() {
  ReadBoardItemControl();
  ShowPage(&gToolkit.Session.BackdropNode, nullptr);
  if (!gToolkit.Session.EnginePrepared && !PrepareEngine()) return;
  ShowAdvancedFrame();
  const UINT8 *setup = FindSetupWorkingCopy(u"Setup", SETUP_VARIABLE_GUID, kSetupVariableSize);
  if (setup != nullptr && setup[kDashboardByte] != 0) pages::ShowDashboard(0);
}

}  // namespace vexo::toolkit
