/*
 * Supplies side steps of the boot flow: it turns the OS's request for firmware setup into a stored
 * condition, adjusts setup pages in the loaded form tables, shows the Secure Boot refusal notice
 * and reads sections from firmware volumes. Most routines stand alone and work on shared engine
 * state such as gBootFlow, gForms and the post state. The page changes go through one matcher
 * driven by constant tables, and both violation routines share one notice, differing in the
 * statuses they accept and in what they restore afterwards.
 */
#include "boot/flow/BootFlowHooks.h"

#include <uefi/FirmwareSection.h>
#include <uefi/FirmwareVolume2.h>
#include <uefi/GlobalVariable.h>

#include "boot/flow/BootFlowState.h"
#include "boot/flow/BootFlowTable.h"
#include "boot/flow/PostManagerProtocol.h"
#include "engine/core/BootFlowServices.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/MainFormSet.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hooks/HookRoutines.h"
#include "engine/text/PostTextArea.h"
#include "engine/text/PostTextPopups.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr EFI_GUID kBbsPopupCalledGuid = {
    0xb540a530, 0x6978, 0x4da7, {0x91, 0xcb, 0x72, 0x07, 0xd7, 0x64, 0xd2, 0x62}};
constexpr const EFI_GUID &kMainFormSet = MAIN_FORM_SET_GUID;
constexpr EFI_GUID kOtherFormSet = {0x941bc855, 0xbf7e, 0x4fcb, {0x88, 0x2f, 0x7a, 0xea, 0xd1, 0x5c, 0x9d, 0x47}};
constexpr UINT64 kBootToFirmwareUi = 0x1;
constexpr UINT32 kBbsPopupMark = 0x55AA55AA;
constexpr EFI_STRING_ID kViolationTitleId = 126;
constexpr EFI_STRING_ID kViolationTextId = 127;
constexpr UINT32 kViolationStyle = 5;
constexpr UINT8 kViolationLayout = 4;
constexpr UINT32 kPageTopLevel = 0x01;
constexpr UINT32 kPageHiddenBelowRoot = 0x20;
constexpr UINT32 kAllAttributes =
    EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;

// Names a page by its form set and form id, because the same form id may occur in several form
// sets.
struct PageMatch {
  const EFI_GUID *FormSet;
  UINT16 FormId;
  UINT64 HiiHandle;  // 0: any
};

constexpr PageMatch kPagesUnderRoot[] = {
    {&kMainFormSet, 10003, 0}, {&kMainFormSet, 10004, 0}, {&kMainFormSet, 10009, 0}, {&kMainFormSet, 10010, 0},
    {&kMainFormSet, 10013, 0}, {&kMainFormSet, 10015, 0}, {&kMainFormSet, 10017, 0}, {&kMainFormSet, 10018, 0},
};
constexpr PageMatch kTopLevelPages[] = {
    {&kMainFormSet, 10001, 0},
    {&kMainFormSet, 10019, 0},
    {&kOtherFormSet, 0, 0},
};

// A page whose form-set index has no record never matches, so the caller cannot change a page of
// unknown origin.
bool PageMatches(const SetupPage &page, const PageMatch &match) {
  const FormSetRecord *set = FormSetAt(gForms.Tables, page.FormSetIndex);
  return set != nullptr && page.FormId == match.FormId && set->FormSetGuid == *match.FormSet &&
         (match.HiiHandle == 0 || match.HiiHandle == page.HiiHandle);
}

template <class Change>
VOID ForMatchingPages(std::span<const PageMatch> matches, Change &&change) {
  const UINT32 count = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < count; ++i) {
    SetupPage *page = PageAt(gForms.Tables, i);
    if (page == nullptr) continue;
    // The inner loop stops at the first match, so a page is changed once even if several entries
    // fit it. Empty page slots are skipped.
    for (const PageMatch &match : matches) {
      if (PageMatches(*page, match)) {
        change(*page);
        break;
      }
    }
  }
}

// Switches to text mode and clears the console before the box is drawn. If either string cannot be
// loaded, the box is left out, but the screen has been cleared all the same.
VOID ShowViolationNotice() {
  SelectTextMode();
  if (gST->ConOut != nullptr) {
    gST->ConOut->SetAttribute(gST->ConOut, kClearedAttribute);
    gST->ConOut->ClearScreen(gST->ConOut);
  }
  CHAR16 *title = GetHiiString(kOwnPackageList, kViolationTitleId, nullptr);
  CHAR16 *text = GetHiiString(kOwnPackageList, kViolationTextId, nullptr);
  EFI_STRING_ID ok = kOkStringId;
  UINT8 result = 0;
  ExitKeyRecord key{};
  if (title != nullptr && text != nullptr) {
    gPostManagerProtocol.PostMessageBoxEx(title, text, nullptr, kViolationStyle, kViolationLayout, &ok, 1, nullptr, 0,
                                          &result, &key);
  }
  FreeAndClear(&title);
  FreeAndClear(&text);
}

}  // namespace

// Sets the text area to the fall-back size from the top left corner. The result of the
// OsIndications step is ignored, so a failure there does not affect the text defaults.
VOID SetTextModeDefaults() {
  PostTextArea &area = gPostTextArea;
  area.LeftColumn = 0;
  area.TopRow = 0;
  area.RightLimit = kFallbackTextColumns;
  area.BottomLimit = kFallbackTextRows;
  PublishOsIndicationsSupport();
}

// Announces the firmware-setup feature in a volatile variable, which is why it has to be written
// on every boot, and then looks for a request from the OS. The returned status may come from
// either variable or from the boot-flow write.
EFI_STATUS PublishOsIndicationsSupport() {
  auto *guid = const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE);
  UINT64 supported = kBootToFirmwareUi;
  EFI_STATUS status = gRT->SetVariable(const_cast<CHAR16 *>(u"OsIndicationsSupported"), guid,
                                       EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                                       sizeof(supported), &supported);
  if (EFI_ERROR(status)) return status;
  UINT64 indications = 0;
  UINT32 attributes = 0;
  UINTN size = sizeof(indications);
  status = gRT->GetVariable(const_cast<CHAR16 *>(u"OsIndications"), guid, &attributes, &size, &indications);
  // A missing variable is created with no request set. Other read errors are returned without
  // writing anything.
  if (status == EFI_NOT_FOUND) {
    indications = 0;
    return gRT->SetVariable(const_cast<CHAR16 *>(u"OsIndications"), guid, kAllAttributes, sizeof(indications),
                            &indications);
  }
  // Only a value of its own size is acted on: the OS writes this variable.
  if (EFI_ERROR(status) || size != sizeof(indications) || (indications & kBootToFirmwareUi) == 0) return status;
  // The condition is stored before the request bit is cleared. If the store fails, the bit stays
  // set and the request is found again next time; in the other order it would be lost.
  status = WriteBootFlowVariable(Condition::FirmwareUiRequested);
  if (EFI_ERROR(status)) return status;
  // Only the handled bit goes: 0x5 becomes 0x4. The attributes just read are passed back, because
  // SetVariable refuses to change those of an existing variable.
  indications &= ~kBootToFirmwareUi;
  return gRT->SetVariable(const_cast<CHAR16 *>(u"OsIndications"), guid, attributes, size, &indications);
}

VOID CancelLogoTimer() {
  // The reference makes the close clear the handle inside gBootFlow itself, so a second call finds
  // nullptr and does nothing.
  EFI_EVENT &timer = gBootFlow.PendingPostTimer;
  if (timer == nullptr) return;
  gBS->SetTimer(timer, TimerCancel, 0);
  CloseEventAndClear(&timer);
}

// Sets the parent of the first group of pages to 0 and marks the second group as top level. For
// the second group, flags of 0x24 become 0x05: bit 0x20 goes, bit 0x01 is added and the rest
// stays. Running it again changes nothing more.
VOID HideBootFlowPages() {
  ForMatchingPages(kPagesUnderRoot, [](SetupPage &page) { page.ParentPageId = 0; });
  ForMatchingPages(kTopLevelPages, [](SetupPage &page) {
    page.PageFlags = (page.PageFlags & ~kPageHiddenBelowRoot) | kPageTopLevel;
  });
}

// The mark is written before the boot menu opens, so code that runs during the menu can already
// read it. Without the non-volatile attribute it is gone after a reset.
VOID MarkBbsPopupCalled() {
  UINT32 mark = kBbsPopupMark;
  gRT->SetVariable(const_cast<CHAR16 *>(u"BbsPopupCalled"), const_cast<EFI_GUID *>(&kBbsPopupCalledGuid),
                   EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(mark), &mark);
  BootMenuSelection();
}

// Leaves the post state and the boot logo table alone, unlike the Ex form below.
VOID SecureBootViolationBox(EFI_STATUS Status) {
  if (Status == EFI_SECURITY_VIOLATION) ShowViolationNotice();
}

VOID SecureBootViolationBoxEx(EFI_STATUS Status) {
  if (Status != EFI_SECURITY_VIOLATION && Status != EFI_ACCESS_DENIED) return;
  // The former post state is saved and put back around the notice. The logo table is invalidated
  // last, because the notice has cleared the screen that showed the logo.
  const PostState before = CurrentPostState();
  SetPostState(PostState::TransientBox);
  ShowViolationNotice();
  SetPostState(before);
  InvalidateBootLogoTable();
}

UINT32 CurrentBootFlowCondition() { return gBootFlow.Condition; }

// Tries the volumes in order and takes over the Handles array, which must come from pool; the
// caller's pointer is dead after the call. If *Buffer is nullptr, ReadSection allocates the buffer
// and the caller must free it.
EFI_STATUS ReadFirmwareVolumeSection(const EFI_GUID *File, VOID **Buffer, UINTN *Size, UINTN HandleCount,
                                     EFI_HANDLE *Handles) {
  EFI_STATUS result = EFI_NOT_FOUND;
  for (UINTN i = 0; i < HandleCount && Handles != nullptr && File != nullptr; ++i) {
    auto *volume = ProtocolOf<EFI_FIRMWARE_VOLUME2_PROTOCOL>(Handles[i], EFI_FIRMWARE_VOLUME2_PROTOCOL_GUID);
    if (volume == nullptr) continue;
    UINT32 authentication = 0;
    const EFI_STATUS status = volume->ReadSection(volume, File, EFI_SECTION_RAW, 0, Buffer, Size, &authentication);
    // A buffer that is too small ends the search too, since the file was found and Size now holds
    // the length needed. A second try needs a new handle array. Other errors move on to the next
    // volume and end as EFI_NOT_FOUND if none succeeds.
    if (!EFI_ERROR(status) || status == EFI_BUFFER_TOO_SMALL) {
      result = status;
      break;
    }
  }
  FreeAndClear(&Handles);
  return result;
}

// Takes the first record with this handle. Either output may be nullptr, and both keep their old
// values when no record matches.
EFI_STATUS GetFormsetClass(EFI_HII_HANDLE HiiHandle, UINT16 *Class, UINT16 *SubClass) {
  for (const HiiHandleRecord &record : gForms.HiiHandles) {
    if (record.HiiHandle != reinterpret_cast<UINT64>(HiiHandle)) continue;
    if (Class != nullptr) *Class = record.Class;
    if (SubClass != nullptr) *SubClass = record.SubClass;
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

}  // namespace vexo
