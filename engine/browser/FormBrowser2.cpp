/*
 * Provides the form browser protocol on top of the setup engine. SendForm narrows a setup session
 * to the form packages of the caller's handles and runs it; gMerge and gForms carry that choice
 * and are cleared again afterwards. BrowserCallback lets a driver read or change a varstore's
 * working copy, but only while the engine is inside a driver callback or a config call.
 * gBrowser.SetupRunning spans the session and keeps SendForm from being nested.
 */
#include "engine/browser/FormBrowser2.h"

#include <uefi/HiiConfig.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot/flow/BootFlowNeeds.h"
#include "boot/flow/BootFlowState.h"
#include "boot/flow/PostConsole.h"
#include "boot/flow/PostManagerProtocol.h"
#include "boot/legacy/LegacyState.h"
#include "engine/browser/DriverHealth.h"
#include "engine/cache/VarStoreConfig.h"
#include "engine/cache/VariableCache.h"
#include "engine/callbacks/CallbackContext.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/merge/HiiMerge.h"
#include "engine/merge/MergeState.h"
#include "engine/merge/PackageNotifications.h"
#include "lib/ConfigString.h"

namespace vexo {

BrowserState gBrowser;

VOID ResetBrowserState() {
  gBrowser = BrowserState{};
  ResetDriverHealthState();
}

namespace {

EFI_FORM_BROWSER2_PROTOCOL gFormBrowser2 = {SendForm, BrowserCallback};

constexpr UINT8 kOkBox = 1;
constexpr UINTN kEndOfPathSize = 4;

// The box is a courtesy: if the post manager cannot be found, the caller still gets its error
// status.
VOID ShowNestedRefusal() {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&POST_MANAGER_PROTOCOL_GUID), nullptr, &interface)) ||
      interface == nullptr) {
    return;
  }
  auto *post = static_cast<PostManagerProtocol *>(interface);
  UINT8 result = 0;
  post->PostMessageBox(const_cast<CHAR16 *>(u"SendForm Unsupported"),
                       const_cast<CHAR16 *>(u"SendForm Not suppored Nestedly or from Valid Setup Context!"), kOkBox,
                       &result);
}

// Runs the session over the accepted package lists; the merge takes only these.
EFI_STATUS RunSession(const std::vector<UINT64> &Accepted, const EFI_GUID *FormSetGuid) {
  // The selection must be in place before the session starts, since the session receives no
  // arguments, and it is withdrawn afterwards so that a later setup is not limited to these
  // packages.
  gMerge.BrowserRunning = true;
  gMerge.BrowserHandles = Accepted;
  gForms.BrowserShowsFormSet = TRUE;
  gForms.BrowserFormSetGuid = FormSetGuid ? *FormSetGuid : EFI_GUID{};
  // Restored after the session, so whatever request it leaves behind does not reach the boot flow
  // that called the browser.
  const UINT8 savedRequest = gBootFlow.SetupRequest;
  // The pointer is cleared only when the event was really closed, so a failed close does not lose
  // the handle.
  if (gBootFlow.PendingPostTimer != nullptr && !EFI_ERROR(gBS->CloseEvent(gBootFlow.PendingPostTimer))) {
    gBootFlow.PendingPostTimer = nullptr;
  }
  gBrowser.SetupRunning = TRUE;
  // A session set in gBrowser replaces the graphical setup; without one the normal entry is used.
  const EFI_STATUS status = gBrowser.Session ? gBrowser.Session() : EnterGraphicalSetup();
  gBrowser.SetupRunning = FALSE;
  gBootFlow.SetupRequest = savedRequest;
  gMerge.BrowserRunning = false;
  gMerge.BrowserHandles.clear();
  gForms.BrowserShowsFormSet = FALSE;
  gForms.BrowserFormSetGuid = EFI_GUID{};
  return status;
}

std::u16string VariableName(const SetupVariable &V) {
  std::u16string name;
  for (UINTN i = 0; i < kSetupVariableNameChars && V.Name[i] != 0; ++i) name.push_back(V.Name[i]);
  return name;
}

// Finds the varstore the caller names (without a GUID: the current callback context's);
// EFI_SUCCESS with *Index past the list when none applies.
EFI_STATUS FindBrowserVariable(const EFI_GUID *Guid, const CHAR16 *Name, UINT32 *Index) {
  const EngineTables &t = gForms.Tables;
  const CallbackContext &current = gCallbacks.Current;
  if (Guid == nullptr) {
    *Index = current.VariableIndex;
    return EFI_SUCCESS;
  }
  if (Name == nullptr) return EFI_NOT_FOUND;
  const std::u16string wanted(Name);
  INTN last = -1;
  for (UINTN i = 0; i < VariableCount(t); ++i) {
    const SetupVariable *v = VariableAt(t, i);
    if (v == nullptr || !(v->VariableGuid == *Guid)) continue;
    // Variables of the EFI varstore and name/value kinds never match here, even with the right
    // GUID and name.
    if (v->VariableFlags & (kVariableEfiVarStore | kVariableNameValue)) continue;
    if (VariableName(*v) != wanted) continue;
    last = (INTN)i;
    // A match from the current callback's package list ends the search; otherwise the last match
    // stays. With matches at 3, 7 and 9, the result is 7 if that one is from the current list and
    // 9 if none is.
    if (v->HiiHandle == (UINT64)(UINTN)current.PackageList) break;
  }
  if (last < 0) return EFI_NOT_FOUND;
  *Index = (UINT32)last;
  return EFI_SUCCESS;
}

// Turns the working copy into configuration text and returns only the part after the header. The
// size is handled the usual way: a short or null buffer yields EFI_BUFFER_TOO_SMALL and the size
// needed.
EFI_STATUS Retrieve(const SetupVariable &V, const VariableCacheEntry &Copy, UINTN *Size, EFI_STRING Results) {
  if (V.VariableFlags & kVariableNameValue) return EFI_UNSUPPORTED;
  EFI_HII_CONFIG_ROUTING_PROTOCOL *routing = gStartup.HiiConfigRouting;
  if (routing == nullptr) return EFI_NOT_FOUND;
  // The variable's own header: its GUID, name and its driver's device path.
  std::u16string header;
  const EFI_STATUS built = BuildVariableConfigHdr(&V, &header);
  if (EFI_ERROR(built)) return built;
  std::u16string request = header;
  AppendConfigText(request, "&OFFSET=0&WIDTH=");
  AppendConfigUint(request, V.Size);
  EFI_STRING config = nullptr;
  EFI_STRING progress = nullptr;
  // The request covers the variable's full size, while the cached copy may be shorter, so only
  // what both have is copied.
  const UINTN bytes = std::min<UINTN>(V.Size, Copy.Size);
  std::vector<UINT8> block;
  const EFI_STATUS room = ResizeOrFail(block, V.Size);
  if (EFI_ERROR(room)) return room;
  if (bytes > 0) std::memcpy(block.data(), Copy.Bytes, bytes);
  EFI_STATUS status = routing->BlockToConfig(routing, request.data(), block.data(), block.size(), &config, &progress);
  if (EFI_ERROR(status)) return status;
  std::u16string text(config ? config : u"");
  // BlockToConfig allocates the text for its caller; it is released as soon as it has been copied.
  gBS->FreePool(config);
  const UINTN skip = header.size() + 1;  // the header and its '&'
  const std::u16string body = text.size() > skip ? text.substr(skip) : std::u16string();
  // Counted in bytes with the terminator: a body of 30 characters needs (30 + 1) * 2 = 62.
  const UINTN needed = (body.size() + 1) * sizeof(CHAR16);
  if (*Size < needed || Results == nullptr) {
    *Size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(Results, body.c_str(), needed);
  *Size = needed;
  return EFI_SUCCESS;
}

EFI_STATUS Change(UINT32 Index, const SetupVariable &V, const CHAR16 *Results) {
  if (V.VariableFlags & kVariableNameValue) return EFI_UNSUPPORTED;
  // Only the results are parsed here: a header of the variable's GUID and name frames them.
  const UINT8 end[kEndOfPathSize] = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, kEndOfPathSize, 0};
  std::u16string text;
  AppendConfigHeader(text, V.VariableGuid, VariableName(V), end, sizeof(end));
  text += u"&";
  text += Results ? Results : u"";
  std::vector<ConfigBlock> blocks;
  UINTN error = 0;
  // Parsing needs a complete configuration string, which is why a header was put in front; only
  // the first block is used.
  if (!ParseConfigString(text, &blocks, &error) || blocks.empty()) return EFI_INVALID_PARAMETER;
  const ConfigBlock &block = blocks.front();
  const ConfigElement *width = FindConfigElement(block, u"WIDTH");
  const ConfigElement *value = FindConfigElement(block, u"VALUE");
  const ConfigElement *offset = FindConfigElement(block, u"OFFSET");
  UINT64 w = 0;
  UINT64 at = 0;
  std::vector<UINT8> bytes;
  // WIDTH and VALUE are required, while a missing OFFSET leaves the position at 0.
  if (width == nullptr || !DecodeConfigUint(width->value, &w)) return EFI_INVALID_PARAMETER;
  if (value == nullptr || !DecodeConfigNumber(value->value, &bytes)) return EFI_INVALID_PARAMETER;
  if (offset != nullptr && !DecodeConfigUint(offset->value, &at)) return EFI_INVALID_PARAMETER;
  // The block lands at its OFFSET; nothing is written past the variable's size.
  if (at >= V.Size) return EFI_INVALID_PARAMETER;
  // In a variable of 81 bytes, a value of 4 bytes at offset 80 is cut to 81 - 80 = 1 byte. The
  // check above keeps the subtraction from wrapping.
  const UINTN size = std::min<UINTN>(bytes.size(), V.Size - at);
  // An edit of "LegacyDevOrder" applies to the current legacy group, which must still exist.
  if (Index == kLegacyDevOrderVariableIndex &&
      (!gLegacy.HaveCurrentGroup || FindBootOption(gLegacy.CurrentGroupOption) == nullptr)) {
    return EFI_NOT_FOUND;
  }
  if (gForms.Services == nullptr) return EFI_NOT_READY;
  return gForms.Services->WriteCachedValue(Index, (UINT32)at, (UINT32)size, bytes.data());
}

}  // namespace

// Runs one setup session for the caller and returns its status. The form id and the screen size
// are ignored, so the caller cannot choose the starting form or the area.
EFI_STATUS EFIAPI SendForm(CONST EFI_FORM_BROWSER2_PROTOCOL *, EFI_HII_HANDLE *Handles, UINTN HandleCount,
                           EFI_GUID *FormSetGuid, EFI_FORM_ID, CONST EFI_SCREEN_DESCRIPTOR *,
                           EFI_BROWSER_ACTION_REQUEST *) {
  if (gBrowser.SetupRunning) {
    ShowNestedRefusal();
    return EFI_UNSUPPORTED;
  }
  if (Handles == nullptr || HandleCount == 0) return EFI_INVALID_PARAMETER;
  // A caller may come before the post screen was started, so the console is set up here on demand.
  if (gPostConsole.ConsoleControl == nullptr) {
    InitPostConsole();
    StartPostScreen();
  }
  std::vector<UINT64> accepted;
  std::vector<UINT8> package;
  for (UINTN i = 0; i < HandleCount; ++i) {
    // Handles without a form package are dropped without an error; the call fails with
    // EFI_NOT_FOUND only if none is left.
    if (FindFormPackage((UINT64)(UINTN)Handles[i], &package)) accepted.push_back((UINT64)(UINTN)Handles[i]);
  }
  EFI_STATUS status = EFI_NOT_FOUND;
  if (!accepted.empty()) {
    status = EFI_SUCCESS;
    if (gVariableCache.Working == nullptr) status = LoadVariableCache(nullptr);
    if (!EFI_ERROR(status)) {
      // RestoreTPL may only lower the level. Raising to the highest one first makes the step down
      // to TPL_APPLICATION valid from whatever level the caller runs at, and waiting event
      // notifications can then run.
      gBS->RaiseTPL(TPL_HIGH_LEVEL);
      gBS->RestoreTPL(TPL_APPLICATION);
      FillBuildYear();
      // Drops keys typed before the session, so they do not act on its first page.
      if (gST->ConIn != nullptr) gST->ConIn->Reset(gST->ConIn, FALSE);
      status = RunSession(accepted, FormSetGuid);
    }
  }
  // Notifications queued during the call concern the browser's own session.
  ReleasePackageNotifications();
  return status;
}

EFI_STATUS EFIAPI BrowserCallback(CONST EFI_FORM_BROWSER2_PROTOCOL *, UINTN *ResultsDataSize, EFI_STRING ResultsData,
                                  BOOLEAN RetrieveData, CONST EFI_GUID *VariableGuid, CONST CHAR16 *VariableName) {
  // The engine's own flags: set while it runs a driver's callback or a config call.
  if (!gInCallback && !gInConfigCall) return EFI_UNSUPPORTED;
  // A size of 0 with no buffer is allowed, since that is how a caller asks for the size needed.
  if (ResultsDataSize == nullptr || (*ResultsDataSize != 0 && ResultsData == nullptr)) return EFI_INVALID_PARAMETER;
  UINT32 index = 0;
  EFI_STATUS status = FindBrowserVariable(VariableGuid, VariableName, &index);
  if (EFI_ERROR(status)) return status;
  const SetupVariable *variable = VariableAt(gForms.Tables, index);
  // An index outside the list or an entry without cached bytes counts as nothing to do: the call
  // succeeds and leaves the caller's buffer and size as they were.
  if (variable == nullptr) return EFI_SUCCESS;
  if (variable->VariableFlags & kVariableEfiVarStore) return EFI_INVALID_PARAMETER;
  const VariableCacheEntry *copy = gVariableCache.Working ? &gVariableCache.Working[index] : nullptr;
  if (copy == nullptr || copy->Bytes == nullptr) return EFI_SUCCESS;
  if (RetrieveData) return Retrieve(*variable, *copy, ResultsDataSize, ResultsData);
  return Change(index, *variable, ResultsData);
}

// Removes one form browser, the first in the handle database. That would be this one if it were
// already installed, so the order of removal and installation matters.
VOID RemoveOtherFormBrowser() {
  EFI_GUID guid = EFI_FORM_BROWSER2_PROTOCOL_GUID;
  UINTN size = 0;
  // The call with size 0 only measures: EFI_BUFFER_TOO_SMALL means that handles exist, and 16
  // bytes would stand for two 8-byte handles.
  EFI_STATUS status = gBS->LocateHandle(ByProtocol, &guid, nullptr, &size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || size < sizeof(EFI_HANDLE)) return;
  std::vector<EFI_HANDLE> handles(size / sizeof(EFI_HANDLE));
  status = gBS->LocateHandle(ByProtocol, &guid, nullptr, &size, handles.data());
  if (EFI_ERROR(status)) return;
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(&guid, nullptr, &interface))) return;
  // Pairs the first listed handle with the interface LocateProtocol returned; the uninstall takes
  // effect only if that interface is on that handle.
  gBS->UninstallMultipleProtocolInterfaces(handles[0], &guid, interface, nullptr);
}

VOID *FormBrowser2Interface() { return &gFormBrowser2; }

}  // namespace vexo
