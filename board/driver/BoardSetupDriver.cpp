#include "board/driver/BoardSetupDriver.h"
#include "board/driver/BoardFanDriver.h"
#include "board/driver/DemoFlashDriver.h"
#include "board/driver/DemoProfileWorker.h"

#include <uefi/HiiDatabase.h>

#include <cstring>
#include <memory>

#include "board/data/BoardGuids.h"
#include "board/data/BoardImageLayout.h"
#include "board/data/FormIds.h"
#include "board/data/SetupFields.h"
#include "board/driver/OwnFileSections.h"
#include "board/forms/FormStrings.h"
#include "lib/ConfigString.h"
#include "lib/Utf16.h"
#include "platform/host/fv/HostEntryRegistry.h"

namespace vexo::board {
namespace {

struct DriverState {
  EFI_HII_CONFIG_ACCESS_PROTOCOL access{};
  EFI_SYSTEM_TABLE *st = nullptr;
  EFI_HANDLE handle = nullptr;
  std::vector<UINT8> devicePath;
  std::vector<EFI_HII_HANDLE> hiiHandles;
};

// One instance per boot: a new start replaces the state of the previous platform.
std::unique_ptr<DriverState> gState;

template <class T>
T *Locate(EFI_BOOT_SERVICES *bs, const EFI_GUID &guid) {
  EFI_GUID copy = guid;
  VOID *p = nullptr;
  return EFI_ERROR(bs->LocateProtocol(&copy, nullptr, &p)) ? nullptr : static_cast<T *>(p);
}

std::vector<UINT8> VendorPath(const EFI_GUID &guid) {
  std::vector<UINT8> path(sizeof(VENDOR_DEVICE_PATH) + sizeof(EFI_DEVICE_PATH_PROTOCOL));
  auto *vendor = reinterpret_cast<VENDOR_DEVICE_PATH *>(path.data());
  vendor->Header.Type = HARDWARE_DEVICE_PATH;
  vendor->Header.SubType = HW_VENDOR_DP;
  SetDevicePathNodeLength(&vendor->Header, sizeof(VENDOR_DEVICE_PATH));
  vendor->Guid = guid;
  auto *end = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(path.data() + sizeof(VENDOR_DEVICE_PATH));
  end->Type = END_DEVICE_PATH_TYPE;
  end->SubType = END_ENTIRE_DEVICE_PATH_SUBTYPE;
  SetDevicePathNodeLength(end, sizeof(EFI_DEVICE_PATH_PROTOCOL));
  return path;
}

// The stored bytes of a board variable, at its declared size; the default when none is stored.
std::vector<UINT8> ReadBoardVariable(EFI_RUNTIME_SERVICES *rt, UINTN index) {
  const BoardVariable &v = kBoardVariables[index];
  std::u16string name = Utf8ToUtf16(v.name);
  EFI_GUID guid = v.guid;
  std::vector<UINT8> bytes(v.size, 0);
  UINTN size = bytes.size();
  UINT32 attributes = 0;
  const EFI_STATUS status = rt->GetVariable(name.data(), &guid, &attributes, &size, bytes.data());
  if (EFI_ERROR(status)) return DefaultVariableBytes((UINT16)index, false);
  return bytes;  // a shorter stored value keeps zeros behind it
}

EFI_STATUS WriteBoardVariable(EFI_RUNTIME_SERVICES *rt, UINTN index, std::vector<UINT8> &bytes) {
  const BoardVariable &v = kBoardVariables[index];
  std::u16string name = Utf8ToUtf16(v.name);
  EFI_GUID guid = v.guid;
  return rt->SetVariable(name.data(), &guid, kNvBsRt, bytes.size(), bytes.data());
}

// "SIBoardItemControl", the board's switches for setup, written afresh at every boot: the F8
// boot menu on the dashboard (byte 1), the setup-entry prompt kept on the boot screen (byte 7)
// and the internet update offered by the update utility (byte 24); the update pages' second
// image stays shown (byte 9 = 0) and the other bytes stay 0.
VOID PublishBoardItemControl(EFI_RUNTIME_SERVICES *rt) {
  constexpr UINTN kSize = 29, kDashboardBootMenu = 1, kKeepSetupPrompt = 7, kInternetUpdate = 24;
  UINT8 bytes[kSize] = {};
  bytes[kDashboardBootMenu] = 1;
  bytes[kKeepSetupPrompt] = 1;
  bytes[kInternetUpdate] = 1;
  EFI_GUID guid = kBoardItemControlGuid;
  rt->SetVariable(const_cast<CHAR16 *>(u"SIBoardItemControl"), &guid,
                  EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, kSize, bytes);
}

// "Timeout" as the board's firmware leaves it: its default store's value when none is stored,
// so the boot screen waits the seconds the board documents, not the front end's own fallback.
VOID PublishBootTimeout(EFI_RUNTIME_SERVICES *rt) {
  const BoardVariable &v = kBoardVariables[kTimeoutIndex];
  std::u16string name = Utf8ToUtf16(v.name);
  EFI_GUID guid = v.guid;
  UINTN size = 0;
  if (rt->GetVariable(name.data(), &guid, nullptr, &size, nullptr) == EFI_BUFFER_TOO_SMALL) return;
  std::vector<UINT8> bytes = DefaultVariableBytes(kTimeoutIndex, false);
  WriteBoardVariable(rt, kTimeoutIndex, bytes);
}

// The first block of a config string, when it names a buffer variable of the board.
EFI_STATUS FirstBoardBlock(const CHAR16 *text, std::vector<ConfigBlock> *blocks, UINTN *index, UINTN *progress) {
  std::u16string_view view(text, StrLen16(text));
  if (!ParseConfigString(view, blocks, progress) || blocks->empty()) return EFI_INVALID_PARAMETER;
  std::optional<UINTN> found = FindBufferVariable((*blocks)[0].name, (*blocks)[0].guid);
  if (!found) return EFI_NOT_FOUND;
  *index = *found;
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI ExtractConfig(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This, CONST EFI_STRING Request,
                                EFI_STRING *Progress, EFI_STRING *Results) {
  if (This == nullptr || Progress == nullptr || Results == nullptr) return EFI_INVALID_PARAMETER;
  *Progress = Request;
  if (Request == nullptr || gState == nullptr) return EFI_NOT_FOUND;
  std::vector<ConfigBlock> blocks;
  UINTN index = 0, progress = 0;
  EFI_STATUS status = FirstBoardBlock(Request, &blocks, &index, &progress);
  if (EFI_ERROR(status)) {
    *Progress = Request + progress;
    return status;
  }
  auto *routing = Locate<EFI_HII_CONFIG_ROUTING_PROTOCOL>(gState->st->BootServices, EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID);
  if (routing == nullptr) return EFI_NOT_FOUND;
  std::vector<UINT8> bytes = ReadBoardVariable(gState->st->RuntimeServices, index);
  std::u16string_view text(Request, StrLen16(Request));
  std::u16string ask(blocks[0].Text(text));
  if (FindConfigElement(blocks[0], u"OFFSET") == nullptr) {
    AppendConfigText(ask, "&OFFSET=0&WIDTH=");
    AppendConfigUint(ask, bytes.size());
  }
  EFI_STRING routingProgress = nullptr;
  status = routing->BlockToConfig(routing, ask.data(), bytes.data(), bytes.size(), Results, &routingProgress);
  *Progress = EFI_ERROR(status) ? Request : Request + blocks[0].end;
  return status;
}

EFI_STATUS EFIAPI RouteConfig(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This, CONST EFI_STRING Configuration,
                              EFI_STRING *Progress) {
  if (This == nullptr || Progress == nullptr) return EFI_INVALID_PARAMETER;
  *Progress = Configuration;
  if (Configuration == nullptr || gState == nullptr) return EFI_NOT_FOUND;
  std::vector<ConfigBlock> blocks;
  UINTN index = 0, progress = 0;
  EFI_STATUS status = FirstBoardBlock(Configuration, &blocks, &index, &progress);
  if (EFI_ERROR(status)) {
    *Progress = Configuration + progress;
    return status;
  }
  auto *routing = Locate<EFI_HII_CONFIG_ROUTING_PROTOCOL>(gState->st->BootServices, EFI_HII_CONFIG_ROUTING_PROTOCOL_GUID);
  if (routing == nullptr) return EFI_NOT_FOUND;
  std::vector<UINT8> bytes = ReadBoardVariable(gState->st->RuntimeServices, index);
  std::u16string_view text(Configuration, StrLen16(Configuration));
  std::u16string one(blocks[0].Text(text));
  UINTN size = bytes.size();
  EFI_STRING routingProgress = nullptr;
  status = routing->ConfigToBlock(routing, one.data(), bytes.data(), &size, &routingProgress);
  if (EFI_ERROR(status)) return status;  // nothing is written from a configuration that does not fit
  status = WriteBoardVariable(gState->st->RuntimeServices, index, bytes);
  if (!EFI_ERROR(status)) *Progress = Configuration + blocks[0].end;
  return status;
}

EFI_STATUS EFIAPI Callback(CONST EFI_HII_CONFIG_ACCESS_PROTOCOL *This, EFI_BROWSER_ACTION Action,
                           EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE *Value,
                           EFI_BROWSER_ACTION_REQUEST *ActionRequest) {
  if (This == nullptr) return EFI_INVALID_PARAMETER;
  if (Action != EFI_BROWSER_ACTION_CHANGING && Action != EFI_BROWSER_ACTION_CHANGED) return EFI_UNSUPPORTED;
  if (Action == EFI_BROWSER_ACTION_CHANGED && ActionRequest != nullptr) {
    if (QuestionId == kStrSaveAndReset) *ActionRequest = EFI_BROWSER_ACTION_REQUEST_SUBMIT;
    if (QuestionId == kStrDiscardAndExit) *ActionRequest = EFI_BROWSER_ACTION_REQUEST_EXIT;
  }
  // A fan setting takes effect at once, as the fan page's choices do; it is stored with the save.
  const UINT16 fan = FanOfQuestion(QuestionId);
  if (Action == EFI_BROWSER_ACTION_CHANGED && fan < kFanQuestionBlocks && gState != nullptr) {
    ProgramBoardFanFromSetup(gState->st, fan);
  }
  // The settings profiles: the front end's profile page with the board's profile format.
  if (Action == EFI_BROWSER_ACTION_CHANGED && QuestionId == kStrUserProfile && gState != nullptr) {
    LaunchDemoUserProfile(gState->st->BootServices);
  }
  return EFI_SUCCESS;
}

// The default stores go out as volatile variables on every boot, as the firmware publishes
// them; the board's own variables get their defaults only when they are missing.
VOID PublishDefaults(EFI_SYSTEM_TABLE *st, EFI_HANDLE imageHandle) {
  EFI_RUNTIME_SERVICES *rt = st->RuntimeServices;
  struct {
    UINTN section;
    const CHAR16 *name;
  } stores[] = {{kStdDefaultsSection, u"StdDefaults"}, {kMfgDefaultsSection, u"MfgDefaults"}};
  for (const auto &store : stores) {
    std::vector<UINT8> bytes;
    if (EFI_ERROR(ReadOwnSection(st->BootServices, imageHandle, EFI_SECTION_RAW, store.section, &bytes))) continue;
    EFI_GUID guid = kDefaultStoreGuid;
    rt->SetVariable(const_cast<CHAR16 *>(store.name), &guid,
                    EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS, bytes.size(), bytes.data());
  }
  for (UINTN i = 0; i < kBoardVariables.size(); ++i) {
    if (kBoardVariables[i].access != VarAccess::Buffer && i != kEngineVariableIndex && i != kTavoFanIndex &&
        i != kTavoFanConfigIndex) {
      continue;
    }
    std::u16string name = Utf8ToUtf16(kBoardVariables[i].name);
    EFI_GUID guid = kBoardVariables[i].guid;
    UINTN size = 0;
    if (rt->GetVariable(name.data(), &guid, nullptr, &size, nullptr) != EFI_NOT_FOUND) continue;
    std::vector<UINT8> bytes = DefaultVariableBytes((UINT16)i, false);
    WriteBoardVariable(rt, i, bytes);
  }
}

EFI_STATUS PublishForms(EFI_SYSTEM_TABLE *st, EFI_HANDLE imageHandle, DriverState &state) {
  EFI_BOOT_SERVICES *bs = st->BootServices;
  auto *database = Locate<EFI_HII_DATABASE_PROTOCOL>(bs, EFI_HII_DATABASE_PROTOCOL_GUID);
  if (database == nullptr) return EFI_NOT_FOUND;
  for (UINTN section : {kVariablePackageListSection, kMainPackageListSection}) {
    std::vector<UINT8> list;
    EFI_STATUS status = ReadOwnSection(bs, imageHandle, EFI_SECTION_RAW, section, &list);
    if (EFI_ERROR(status)) return status;
    if (list.size() < sizeof(EFI_HII_PACKAGE_LIST_HEADER)) return EFI_VOLUME_CORRUPTED;
    EFI_HII_HANDLE handle = nullptr;
    status = database->NewPackageList(database, reinterpret_cast<const EFI_HII_PACKAGE_LIST_HEADER *>(list.data()),
                                      state.handle, &handle);
    if (EFI_ERROR(status)) return status;
    state.hiiHandles.push_back(handle);
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS EFIAPI BoardSetupDriverEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  auto state = std::make_unique<DriverState>();
  state->st = SystemTable;
  state->access = {ExtractConfig, RouteConfig, Callback};
  state->devicePath = VendorPath(kBoardSetupDriverPathGuid);
  gState.reset();  // its handles went with the previous platform

  PublishDefaults(SystemTable, ImageHandle);
  PublishBootTimeout(SystemTable->RuntimeServices);
  PublishBoardItemControl(SystemTable->RuntimeServices);
  StartBoardFans(SystemTable);  // a board without a fan chip keeps its fans as they are
  EFI_GUID pathGuid = EFI_DEVICE_PATH_PROTOCOL_GUID;
  EFI_GUID accessGuid = EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID;
  EFI_STATUS status = SystemTable->BootServices->InstallMultipleProtocolInterfaces(
      &state->handle, &pathGuid, state->devicePath.data(), &accessGuid, &state->access, nullptr);
  if (EFI_ERROR(status)) return status;
  gState = std::move(state);
  return PublishForms(SystemTable, ImageHandle, *gState);
}

EFI_STATUS EFIAPI ShellStubEntry(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = SystemTable->ConOut;
  if (out == nullptr) return EFI_SUCCESS;
  return out->OutputString(out, const_cast<CHAR16 *>(u"Shell> "));
}

void RegisterBoardEntryPoints() {
  host::RegisterHostEntryPoint(kBoardSetupDriverEntryName, BoardSetupDriverEntry);
  host::RegisterHostEntryPoint(kShellEntryName, ShellStubEntry);
  host::RegisterHostEntryPoint(kDemoFlashDriverEntryName, DemoFlashDriverEntry);
}

const std::vector<EFI_HII_HANDLE> &PublishedBoardHiiHandles() {
  static const std::vector<EFI_HII_HANDLE> none;
  return gState ? gState->hiiHandles : none;
}

}  // namespace vexo::board
