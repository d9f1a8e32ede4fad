// The settings text of the profile page: one "prompt [value]" line per setting question shown
// on the main form set's pages (the pages that are no settings left out), behind a byte-order
// mark and a time stamp, CR LF after each line.
#include <uefi/Ifr.h>

#include <cstring>

#include "engine/cache/VariableCache.h"
#include "engine/core/ColorSequences.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/format/WideFormat.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/MainFormSet.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"
#include "pages/changes/ChangeText.h"
#include "update/UpdateState.h"
#include "update/profile/UserProfilePage.h"

namespace vexo::update {
namespace {

constexpr UINT32 kPageLeftOut = 0x20;
constexpr UINT16 kLeftOutForms[] = {10075, 10005, 10074, 10039, 10025, 10022, 10023,
                                    10024, 10254, 10270, 10026, 10027, 10483};
constexpr UINTN kLineChars = 100;  // 99 and the terminator
constexpr UINTN kStampChars = 32;
constexpr UINTN kNumericFlagsOffset = 13;

// A page is taken only if it has a handle and a form id, lacks the left-out flag, belongs to the
// main form set and isn't in the list above.
BOOLEAN TakesPage(const SetupPage *Page) {
  if (Page == nullptr || Page->HiiHandle == 0 || Page->FormId == 0 || (Page->PageFlags & kPageLeftOut) != 0) {
    return FALSE;
  }
  const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex);
  if (set == nullptr || std::memcmp(&set->FormSetGuid, &MAIN_FORM_SET_GUID, sizeof(EFI_GUID)) != 0) return FALSE;
  for (UINT16 form : kLeftOutForms) {
    if (form == Page->FormId) return FALSE;
  }
  return TRUE;
}

// Only the four question types that carry a value pass; other controls have nothing to put in the
// brackets.
BOOLEAN TakesControl(const SetupControl *Control) {
  const auto type = (ControlType)Control->ControlType;
  if (type != ControlType::OneOf && type != ControlType::CheckBox && type != ControlType::Numeric &&
      type != ControlType::String) {
    return FALSE;
  }
  // A grayed-out setting is still visible and so is listed; any other state than these two drops
  // the control. Without a condition chain there is nothing to evaluate.
  if (Control->ConditionChain != 0) {
    const ControlState state = EvaluateControlState(Control);
    if (state != ControlState::Normal && state != ControlState::GrayedOut) return FALSE;
  }
  return GetConditionQuestionId(Control, nullptr) == kNoConditionValue;
}

// The text without colour sequences (a new block); an empty text for none.
CHAR16 *Plain(CHAR16 *Text) {
  // Takes over Text: the block is freed once the stripped copy exists, so callers can pass a fresh
  // string straight in.
  CHAR16 *plain = StripColorSequences(Text != nullptr ? Text : u"");
  FreeAndClear(&Text);
  return plain;
}

// The value text of the control (a new block), or null to leave the control out.
CHAR16 *ValueText(const SetupControl *Control) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  const auto type = (ControlType)Control->ControlType;
  if (type == ControlType::OneOf || type == ControlType::CheckBox) {
    QuestionOptions options;
    if (EFI_ERROR(GetQuestionOptions(Control, &options))) return nullptr;
    const UINTN index = pages::FindOptionIndex(Control, options.Values.data(), options.Values.size());
    const EFI_STRING_ID id = index < options.Strings.size() ? options.Strings[index] : kNoStringId;
    // The current value matches no option that has a text. An empty string keeps the control in
    // the list as "prompt []", where null would leave it out.
    if (id == kNoStringId) return Plain(nullptr);
    // A one-of's option strings belong to the control's own package list, while the check box
    // texts come from kOwnPackageList.
    const EFI_HII_HANDLE package =
        type == ControlType::OneOf ? (EFI_HII_HANDLE)(UINTN)Control->HiiHandle : kOwnPackageList;
    return Plain(GetHiiString(package, id, nullptr));
  }
  const UINT16 offset = GetQuestionOffset(op, Control->HiiHandle);
  if (type == ControlType::Numeric) {
    UINTN width = GetQuestionWidth(op);
    // The read goes into a single UINT64, so a wider question must not write past it. A narrower
    // one fills the low bytes, and the rest stay zero.
    if (width > sizeof(UINT64)) width = sizeof(UINT64);
    UINT64 value = 0;
    if (width != 0) ReadCachedValue(Control->VariableIndex, offset, width, &value, FALSE);
    const UINT8 flags = QuestionFieldOr<UINT8>(op, kNumericFlagsOffset, 0);
    // Every display format other than hexadecimal, signed decimal included, goes out in base 10.
    return pages::FormatNumber((flags & EFI_IFR_DISPLAY) == EFI_IFR_DISPLAY_UINT_HEX ? 16 : 10, value);
  }
  // Rounds down to whole characters and adds room for a terminator: a width of 41 gives a block of
  // 42 bytes, of which 40 are read. The last character is never read into, so the text ends even
  // when the variable fills its whole width.
  const UINTN width = (GetQuestionWidth(op) & ~(UINTN)1) + sizeof(CHAR16);
  auto *text = static_cast<CHAR16 *>(AllocateZeroPool(width));
  if (text == nullptr) return nullptr;
  if (width > sizeof(CHAR16)) ReadCachedValue(Control->VariableIndex, offset, width - sizeof(CHAR16), text, FALSE);
  return Plain(text);
}

// "prompt [value]" of the control (a new block), or null.
CHAR16 *SettingLine(const SetupControl *Control) {
  // The value comes first, so a control that is left out costs no prompt lookup. A missing prompt
  // gives an empty one, not a missing line.
  CHAR16 *value = ValueText(Control);
  if (value == nullptr) return nullptr;
  CHAR16 *prompt =
      GetHiiString((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, GetQuestionPromptId(QuestionOpcodeOf(Control)), nullptr);
  if (prompt != nullptr) pages::TrimLeadingSpaces(prompt, StrLen16(prompt));
  auto *line = static_cast<CHAR16 *>(AllocateZeroPool(kLineChars * sizeof(CHAR16)));
  if (line != nullptr) FormatWideTextN(line, kLineChars, u"%s [%s]", (const CHAR16 *)(prompt != nullptr ? prompt : u""), value);
  FreeAndClear(&prompt);
  FreeAndClear(&value);
  return line;
}

// On TRUE the list owns Line; on FALSE the caller still does and must free it.
BOOLEAN AddLine(ListingLines *Lines, CHAR16 *Line) {
  // The array grows by 64 pointers whenever Count reaches a multiple of 64, the empty list
  // included. At 64 lines it goes from 512 to 1024 bytes. Count is thus also the record of the
  // capacity, so lines may only be added here.
  if (Lines->Count % 64 == 0) {
    const UINTN oldBytes = (UINTN)Lines->Count * sizeof(CHAR16 *);
    auto *grown = static_cast<CHAR16 **>(ReallocateCopy(Lines->Lines, oldBytes, oldBytes + 64 * sizeof(CHAR16 *)));
    if (grown == nullptr) return FALSE;
    Lines->Lines = grown;
  }
  Lines->Lines[Lines->Count++] = Line;
  return TRUE;
}

VOID BuildText(UserProfileState &Profile) {
  EFI_TIME now{};
  gRT->GetTime(&now, nullptr);
  CHAR16 stamp[kStampChars];
  // The width 02 is a minimum, so the year keeps its four digits: "[2024/03/15 09:05:07]" is 21
  // characters, well within kStampChars.
  FormatWideText(stamp, u"[%02d/%02d/%02d %02d:%02d:%02d]", (UINTN)now.Year, (UINTN)now.Month, (UINTN)now.Day,
                 (UINTN)now.Hour, (UINTN)now.Minute, (UINTN)now.Second);
  // Counts the byte-order mark, the stamp and its CR LF. A 21-character stamp and one line of 10
  // make 24 + 12 = 36, and the block gets one more for the terminator.
  UINTN chars = 1 + StrLen16(stamp) + 2;
  for (UINT64 i = 0; i < Profile.SettingsLines.Count; ++i) chars += StrLen16(Profile.SettingsLines.Lines[i]) + 2;
  auto *text = static_cast<CHAR16 *>(AllocateZeroPool((chars + 1) * sizeof(CHAR16)));
  if (text == nullptr) return;
  UINTN at = 0;
  // Copies without a bound of its own: whatever is put below must have been counted in chars
  // above.
  auto put = [&](const CHAR16 *part) {
    for (; *part != 0; ++part) text[at++] = *part;
  };
  text[at++] = 0xFEFF;
  put(stamp);
  put(u"\r\n");
  for (UINT64 i = 0; i < Profile.SettingsLines.Count; ++i) {
    put(Profile.SettingsLines.Lines[i]);
    put(u"\r\n");
  }
  Profile.SettingsText = text;
  // The size is in bytes and leaves out the terminator, which thus doesn't end up in the file.
  Profile.SettingsTextSize = at * sizeof(CHAR16);
}

}  // namespace

VOID FreeSettingsText() {
  UserProfileState &profile = gUpdate.Profile;
  FreeAndClear(&profile.SettingsText);
  profile.SettingsTextSize = 0;
  FreeListingLines(&profile.SettingsLines);
}

// Returns the number of lines, 0 meaning there is nothing to write. Values aren't compared with
// earlier ones: a control that passes both filters and yields a line is listed. The text stays in
// gUpdate.Profile until FreeSettingsText.
UINTN ExportChangedSettingsText() {
  UserProfileState &profile = gUpdate.Profile;
  FreeSettingsText();
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages; ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (!TakesPage(page)) continue;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      const SetupControl *control = ControlAt(gForms.Tables, page, j);
      if (control == nullptr || !TakesControl(control)) continue;
      CHAR16 *line = SettingLine(control);
      if (line == nullptr) continue;
      if (!AddLine(&profile.SettingsLines, line)) {
        // The list didn't take the line, so it is still owned here.
        FreeAndClear(&line);
        break;
      }
    }
  }
  if (profile.SettingsLines.Count != 0) BuildText(profile);
  return (UINTN)profile.SettingsLines.Count;
}

}  // namespace vexo::update
