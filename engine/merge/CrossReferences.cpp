/*
 * Turns the targets named by IFR REF opcodes into page indexes of the joined tables.
 * ResolveCrossReferences visits every page's submenu controls and hands each usable one to a
 * resolver, which picks the target by opcode length and stores it in the control's
 * DestinationPageId and TargetQuestionId. FollowReference later reads that stored index, so
 * resolution must run again after each join that rebuilds gForms.Tables.
 */
#include <uefi/Ifr.h>

#include <cstring>
#include <map>
#include <string>

#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/merge/HiiMerge.h"

namespace vexo {
namespace {

constexpr UINTN kRefValueLength = 13;      // REF whose target is its value (an EFI_HII_REF)
constexpr UINTN kRefQuestionLength = 16;   // longer: a target question id
constexpr UINTN kRefFormSetLength = 32;    // longer: a form-set GUID
constexpr UINTN kRefDevicePathLength = 35; // at least: a device-path string

class CrossReferenceResolver {
 public:
  VOID Resolve(UINT16 PageId, const SetupPage *Page, SetupControl *Control);

 private:
  // Looks the handle up once and caches the outcome, failures included; on failure Text becomes
  // empty.
  bool DevicePathText(UINT64 Handle, std::u16string *Text);
  INTN FindPageByDevicePath(const std::u16string &Path);
  bool PageHasQuestion(UINT16 PageId, UINT16 QuestionId);
  const EFI_GUID *FormSetOf(const SetupPage *Page) {
    const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex);
    return set ? &set->FormSetGuid : nullptr;
  }

  // Keyed by package list handle. It lives only as long as one ResolveCrossReferences pass, so a
  // later pass asks for the paths afresh.
  std::map<UINT64, std::pair<bool, std::u16string>> paths_;
};

bool CrossReferenceResolver::DevicePathText(UINT64 Handle, std::u16string *Text) {
  auto it = paths_.find(Handle);
  if (it == paths_.end()) {
    std::u16string text;
    const bool found = gForms.Services != nullptr && gForms.Services->GetPackageListDevicePathText(Handle, &text);
    it = paths_.emplace(Handle, std::make_pair(found, text)).first;
  }
  *Text = it->second.second;
  return it->second.first;
}

// The pages of one package list share its handle and so its path: the lowest-numbered live page
// wins.
INTN CrossReferenceResolver::FindPageByDevicePath(const std::u16string &Path) {
  const EngineTables &t = gForms.Tables;
  for (UINTN i = 0; i < PageCount(t); ++i) {
    const SetupPage *page = PageAt(t, i);
    std::u16string text;
    if (IsLivePage(page) && DevicePathText(page->HiiHandle, &text) && text == Path) return (INTN)i;
  }
  return -1;
}

bool CrossReferenceResolver::PageHasQuestion(UINT16 PageId, UINT16 QuestionId) {
  const SetupPage *page = PageAt(gForms.Tables, PageId);
  for (UINTN j = 0; page != nullptr && j < page->ControlCount; ++j) {
    const SetupControl *c = ControlAt(gForms.Tables, page, j);
    if (c != nullptr && c->QuestionId == QuestionId && c->ControlType != (UINT16)ControlType::Rule) return true;
  }
  return false;
}

// Length tells which fields exist: form id at 13, question id at 15, GUID at 17, device path id at
// 33. A 17-byte REF ends right after its question id, a 33-byte one after its GUID. Shorter forms
// leave the control's stored destination as it is.
VOID CrossReferenceResolver::Resolve(UINT16 PageId, const SetupPage *Page, SetupControl *Control) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  const UINT8 *end = FindOpcodeLimit(op);
  if (!IfrOpcodeFits(op, end) || IfrOpCode(op) != EFI_IFR_REF_OP) return;
  const UINTN length = IfrOpLength(op);
  // An empty string counts as no path; otherwise it would match any list whose own path text is
  // empty.
  auto pathString = [&](EFI_STRING_ID id, std::u16string *text) {
    return id != 0 && gForms.Services != nullptr && gForms.Services->GetString(Control->HiiHandle, id, text) &&
           !text->empty();
  };

  if (length == kRefValueLength && Control->ValueWidth == sizeof(EFI_HII_REF)) {
    EFI_HII_REF ref;
    // The target comes from the standard default, not from a value edited later.
    std::memcpy(&ref, ControlStandardDefault(Control), sizeof(ref));
    INTN destination = -1;
    std::u16string path;
    // A device path takes precedence: when one is given but matches no page, the GUID is not
    // tried.
    if (pathString(ref.DevicePath, &path)) {
      destination = FindPageByDevicePath(path);
    } else if (!IsZeroGuid(ref.FormSetGuid)) {
      UINT16 found;
      if (!EFI_ERROR(FindPageByGuidAndForm(ref.FormSetGuid, ref.FormId, &found))) destination = found;
    }
    if (destination < 0) {
      Control->DestinationPageId = PageId;
      Control->TargetQuestionId = Control->PromptStringId;
      return;
    }
    Control->DestinationPageId = (UINT16)destination;
    // An id the target page lacks is not stored.
    if (PageHasQuestion((UINT16)destination, ref.QuestionId)) Control->TargetQuestionId = ref.QuestionId;
    return;
  }

  if (length > kRefQuestionLength) Control->TargetQuestionId = IfrFieldOr<UINT16>(op, 15, 0);
  if (length <= kRefFormSetLength) return;
  const UINT16 formId = IfrFieldOr<UINT16>(op, 13, 0);
  EFI_GUID guid{};
  IfrField(op, 17, &guid);
  bool found = false;
  UINT16 page = 0;
  // The target's parent is set when the REF is followed (FollowReference), not by the last REF
  // of the tables that names it.
  if (!IsZeroGuid(guid) && !EFI_ERROR(FindPageByGuidAndForm(guid, formId, &page))) {
    found = true;
    Control->DestinationPageId = page;
  }
  // With 33 or 34 bytes there is no path, so a form the GUID did not locate is sought in the REF's
  // own form set.
  if (length < kRefDevicePathLength) {
    const EFI_GUID *own = FormSetOf(Page);
    if (!found && own != nullptr && !EFI_ERROR(FindPageByGuidAndForm(*own, formId, &page))) {
      Control->DestinationPageId = page;
    }
    return;
  }
  std::u16string path;
  const INTN byPath = pathString(IfrFieldOr<UINT16>(op, 33, 0), &path) ? FindPageByDevicePath(path) : -1;
  // From 35 bytes on the path alone decides, replacing a GUID match; without a matching page the
  // REF leads to its own page.
  Control->DestinationPageId = byPath >= 0 ? (UINT16)byPath : PageId;
}

}  // namespace

EFI_STATUS FollowReference(const SetupControl *Ref, UINT16 *PageId) {
  if (Ref == nullptr || PageId == nullptr || Ref->ControlType != (UINT16)ControlType::Submenu) {
    return EFI_INVALID_PARAMETER;
  }
  const UINT16 destination = Ref->DestinationPageId;
  SetupPage *target = destination == kNoDestinationPage ? nullptr : PageAt(gForms.Tables, destination);
  // The list may have been removed since resolution, leaving its page with the dropped handle.
  if (!IsLivePage(target)) return EFI_NOT_FOUND;
  const bool topLevel = destination == 0 || (target->PageFlags & kPageDynamicTopLevel) != 0;
  // Makes "back" follow the route taken: a REF on page 5 to page 9 sets page 9's parent to 5. Page
  // 0, dynamic top-level pages, self-references and REFs on the root page change no parent.
  if (!topLevel && destination != Ref->PageIndex && Ref->PageIndex != 0) target->ParentPageId = (UINT16)Ref->PageIndex;
  *PageId = destination;
  return EFI_SUCCESS;
}

VOID ResolveCrossReferences() {
  CrossReferenceResolver resolver;
  const EngineTables &t = gForms.Tables;
  for (UINTN i = 0; i < PageCount(t); ++i) {
    const SetupPage *page = PageAt(t, i);
    for (UINTN j = 0; page != nullptr && j < page->ControlCount; ++j) {
      // RemoveDynamicPages zeroes the handle and opcode pointer of controls on a dropped list's
      // pages before releasing the package, so the zero tests below keep freed bytes from being
      // read.
      SetupControl *c = ControlAt(t, page, j);
      // Only a submenu control is a REF (the parser types every REF so): the others' opcodes
      // are not read.
      if (c != nullptr && c->ControlType == (UINT16)ControlType::Submenu && c->HiiHandle != 0 &&
          c->QuestionOpcode != 0) {
        resolver.Resolve((UINT16)i, page, c);
      }
    }
  }
}

}  // namespace vexo
