// Turning the platform's network stack on: "NetworkStackVar" byte 0 and the "Setup" bytes the
// board's network items read, then a cold reset after which the update utility opens once.
#include "engine/core/EngineGlobals.h"
#include "engine/core/UpdateRequestVariable.h"
#include "engine/core/Memory.h"
#include "engine/core/SystemServices.h"
#include "engine/forms/MainFormSet.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/nodes/NodeWidgets.h"
#include "update/InternetUpdate.h"
#include "update/browser/PageMessages.h"

namespace vexo::update {
namespace {

constexpr EFI_GUID kNetworkStackGuid = {0xd1405d16, 0x7afc, 0x4695, {0xbb, 0x12, 0x41, 0x45, 0x9d, 0x36, 0x95, 0xa2}};
constexpr UINTN kNetworkStackSize = 8;
constexpr UINTN kStackModeByte = 432, kStackModeOn = 6;
constexpr UINTN kStackItemByte = 426;
constexpr UINT32 kDefaultAttributes = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr EFI_STRING_ID kAskTitle = 636, kAskText = 637;

struct StoredVariable {
  const CHAR16 *Name;
  const EFI_GUID *Guid;
  UINT8 *Bytes;
  UINTN Size;
  UINT32 Attributes;
  BOOLEAN Read;
};

VOID ReadStored(StoredVariable *Variable) {
  UINTN size = Variable->Size;
  const EFI_STATUS status = gRT->GetVariable(const_cast<CHAR16 *>(Variable->Name), const_cast<EFI_GUID *>(Variable->Guid),
                                             &Variable->Attributes, &size, Variable->Bytes);
  Variable->Read = !EFI_ERROR(status) && size == Variable->Size;
}

EFI_STATUS WriteStored(const StoredVariable &Variable) {
  return gRT->SetVariable(const_cast<CHAR16 *>(Variable.Name), const_cast<EFI_GUID *>(Variable.Guid),
                          Variable.Attributes, Variable.Size, Variable.Bytes);
}

}  // namespace

BOOLEAN EnsureNetworkStackEnabled() {
  UINT8 stack[kNetworkStackSize] = {};
  auto *setup = static_cast<UINT8 *>(AllocateZeroPool(kSetupVariableSize));
  if (setup == nullptr) return FALSE;
  StoredVariable stackVar = {u"NetworkStackVar", &kNetworkStackGuid, stack, sizeof(stack), 0, FALSE};
  StoredVariable setupVar = {u"Setup", &SETUP_VARIABLE_GUID, setup, kSetupVariableSize, 0, FALSE};
  ReadStored(&stackVar);
  ReadStored(&setupVar);
  const BOOLEAN setupAsksAgain = setupVar.Read && setup[kStackModeByte] != kStackModeOn && setup[kStackItemByte] == 1;
  if (stackVar.Read && setupVar.Read && stack[0] == 1 && !setupAsksAgain) {
    FreeAndClear(&setup);
    return TRUE;
  }
  toolkit::LayoutNode *shown = toolkit::gToolkit.Pages.ShownRoot;
  if (!AskYesNo(kAskTitle, kAskText)) {
    FreeAndClear(&setup);
    // Declined: back on the page the question was asked from.
    if (shown != nullptr) toolkit::ShowPage(shown, nullptr);
    return FALSE;
  }
  // A variable that could not be read has no attributes to keep: written with attributes 0 it
  // would be deleted and the question asked on every boot, so it gets the usual ones.
  if (!stackVar.Read) {
    for (UINT8 &b : stack) b = 0;
    stackVar.Attributes = kDefaultAttributes;
  }
  stack[0] = 1;
  EFI_STATUS status = WriteStored(stackVar);
  // An unreadable "Setup" is never written: it would replace every setting with zeros.
  if (!EFI_ERROR(status) && setupVar.Read) {
    setup[kStackModeByte] = kStackModeOn;
    status = WriteStored(setupVar);
  }
  FreeAndClear(&setup);
  UINT8 enter = 1;
  if (!EFI_ERROR(status)) {
    status = gRT->SetVariable(const_cast<CHAR16 *>(u"EnterGlimUpdate"), const_cast<EFI_GUID *>(&kEnterGlimUpdateGuid),
                              kDefaultAttributes, sizeof(enter), &enter);
  }
  // Without the switch stored, a reboot would only bring the question back.
  if (EFI_ERROR(status)) {
    DebugPrint(kDebugError, u"Network stack not enabled: SetVariable = %r\n", status);
    if (shown != nullptr) toolkit::ShowPage(shown, nullptr);
    return FALSE;
  }
  gRT->ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  for (;;) {
  }
}

}  // namespace vexo::update
