/*
 * Finds the settings whose value changed since setup was entered and turns them into lines and a
 * log. RecordLastModified walks the pages and controls of gForms.Tables, filters both, renders a
 * control's value from the entry copy and from the working cache as text, and appends a line when
 * the two texts differ. Lines and log live in gPages.SaveChanges, which owns their memory.
 * Recording appends, so a caller that wants a fresh list calls FreeChangeLines first, while the
 * log is replaced rather than extended. The first error ends the walk and leaves the log empty.
 */
#include "pages/savechanges/ChangeLines.h"

#include <uefi/Ifr.h>

#include <cstring>
#include <iterator>

#include "engine/cache/VariableCache.h"
#include "engine/core/ColorSequences.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/Strings.h"
#include "engine/core/SystemServices.h"
#include "engine/format/WideFormat.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/MainFormSet.h"
#include "engine/hii/HiiStrings.h"
#include "lib/Utf16.h"
#include "pages/PagesState.h"
#include "pages/changes/ChangeText.h"
#include "toolkit/ToolkitState.h"

namespace vexo::pages {
namespace {

// Pages of these form sets are compared.
constexpr EFI_GUID kLastModifiedFormSets[] = {
    MAIN_FORM_SET_GUID,
    {0xb04535e3, 0x3004, 0x4946, {0x9e, 0xb7, 0x14, 0x94, 0x28, 0x98, 0x30, 0x53}},
};
// Pages of these forms never are (10270 stands twice, as the board's table has it).
constexpr UINT16 kLastModifiedExcludedForms[] = {10075, 10005, 10074, 10039, 10025, 10022,
                                                 10023, 10024, 10254, 10270, 10270};
static_assert(std::size(kLastModifiedExcludedForms) == 11);

// A page of this flag is left out unless it is the form 0x7000.
constexpr UINT32 kUncomparedPageFlag = 0x20;
// It lifts the flag test only: a page of this form must still belong to a compared form set.
constexpr UINT16 kAlwaysComparedForm = 0x7000;
// Numbers are read into a UINT64, so a wider question is cut to this width to keep the read inside
// the variable.
constexpr UINTN kNumberBytes = 8;

SaveChangesState &State() { return gPages.SaveChanges; }

BOOLEAN IsComparedPage(const SetupPage *Page) {
  if (Page == nullptr || Page->HiiHandle == 0 || Page->FormId == 0) return FALSE;
  if ((Page->PageFlags & kUncomparedPageFlag) != 0 && Page->FormId != kAlwaysComparedForm) return FALSE;
  const FormSetRecord *set = FormSetAt(gForms.Tables, Page->FormSetIndex);
  if (set == nullptr) return FALSE;
  BOOLEAN known = FALSE;
  for (const EFI_GUID &guid : kLastModifiedFormSets) known = known || set->FormSetGuid == guid;
  if (!known) return FALSE;
  for (UINT16 form : kLastModifiedExcludedForms) {
    if (Page->FormId == form) return FALSE;
  }
  return TRUE;
}

// Lets through only the four kinds that ValueTexts can render; a kind added here needs a case
// there, or it is read as a string.
BOOLEAN IsComparedControl(const SetupControl *Control) {
  switch ((ControlType)Control->ControlType) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::String: break;
    default: return FALSE;
  }
  // A control without a chain skips the evaluation. One with a chain counts while it is normal or
  // grayed out, and in no other state.
  if (Control->ConditionChain != 0) {
    const ControlState state = EvaluateControlState(Control);
    if (state != ControlState::Normal && state != ControlState::GrayedOut) return FALSE;
  }
  return GetConditionQuestionId(Control, nullptr) == kNoConditionValue;
}

// Where a control's value lives.
struct ValuePlace {
  // The same index addresses the working cache and the entry copy, which is what makes the two
  // reads comparable.
  UINT32 Index;
  UINT32 Offset;
  // In bytes, as the opcode gives it; the number and option readers cap it at kNumberBytes first.
  UINTN Width;
};

ValuePlace PlaceOf(const SetupControl *Control) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  return {Control->VariableIndex, GetQuestionOffset(op, Control->HiiHandle), GetQuestionWidth(op)};
}

// The value as setup entry found it; FALSE when the entry copy does not hold the variable.
BOOLEAN ReadEntryValue(const ValuePlace &Place, UINTN Width, VOID *Buffer) {
  const toolkit::SessionState &session = toolkit::gToolkit.Session;
  // The entry copy has its own count, so the index is checked against that before the copy is
  // read.
  if (Width == 0 || session.EntryValueCopy == nullptr || Place.Index >= session.EntryValueCount) return FALSE;
  return AccessCacheEntry(CacheOperation::Read, session.EntryValueCopy, Place.Index, Place.Offset, Width, Buffer) ==
         EFI_SUCCESS;
}

BOOLEAN ReadWorkingValue(const ValuePlace &Place, UINTN Width, VOID *Buffer) {
  return Width != 0 && ReadCachedValue(Place.Index, Place.Offset, Width, Buffer, FALSE) == EFI_SUCCESS;
}

// The option's text, empty for a position past the options or an option without text.
CHAR16 *OptionText(const QuestionOptions &Options, UINTN Position) {
  // An empty text is still an allocated one, so the caller frees every result alike and can take
  // null as out of memory.
  if (Position >= Options.Strings.size() || Options.Strings[Position] == kNoStringId) return DuplicateWideString(u"");
  const EFI_HII_HANDLE package =
      Options.PackageList != 0 ? (EFI_HII_HANDLE)(UINTN)Options.PackageList : kOwnPackageList;
  CHAR16 *text = GetHiiString(package, Options.Strings[Position], nullptr);
  return text != nullptr ? text : DuplicateWideString(u"");
}

// The two value texts of a one-of or a check box, by option.
EFI_STATUS OptionTexts(const SetupControl *Control, const ValuePlace &Place, CHAR16 **Old, CHAR16 **New) {
  QuestionOptions options;
  EFI_STATUS status = GetQuestionOptions(Control, &options);
  if (EFI_ERROR(status)) return status;
  // The shorter of the two lists bounds the search: with 5 values and 4 strings only positions 0
  // to 3 are tried.
  const UINTN count = options.Values.size() < options.Strings.size() ? options.Values.size() : options.Strings.size();
  const UINTN newIndex = FindOptionIndex(Control, options.Values.data(), count);
  UINT64 old = 0;
  UINTN oldIndex = 0;
  // The old position stays 0, the first option, when the entry value cannot be read or equals none
  // of the values.
  if (ReadEntryValue(Place, Place.Width < kNumberBytes ? Place.Width : kNumberBytes, &old)) {
    for (UINTN i = 0; i < count; ++i) {
      if (options.Values[i] == old) {
        oldIndex = i;
        break;
      }
    }
  }
  *Old = OptionText(options, oldIndex);
  *New = OptionText(options, newIndex);
  // Either text may still be null here; CompareControl turns that into EFI_OUT_OF_RESOURCES.
  return EFI_SUCCESS;
}

EFI_STATUS NumberTexts(const SetupControl *Control, const ValuePlace &Place, CHAR16 **Old, CHAR16 **New) {
  const UINT8 *op = QuestionOpcodeOf(Control);
  // Byte 13 is the numeric opcode's flags, after the 2-byte opcode header and the 11-byte question
  // header. A missing field reads as 0, which is EFI_IFR_DISPLAY_INT_DEC.
  const UINT8 display = QuestionFieldOr<UINT8>(op, 13, 0) & EFI_IFR_DISPLAY;
  const UINTN base = display == EFI_IFR_DISPLAY_UINT_HEX ? 16 : 10;
  const UINTN width = Place.Width < kNumberBytes ? Place.Width : kNumberBytes;
  // Only signed decimals pass their width on. A one-byte signed value is formatted with base 10
  // and width 1, a one-byte hex value with base 16 and width 0.
  const UINTN signedWidth = display == EFI_IFR_DISPLAY_INT_DEC ? width : 0;
  // Both start at 0 so that a value narrower than 8 bytes leaves the upper bytes clear.
  UINT64 old = 0, current = 0;
  ReadEntryValue(Place, width, &old);
  ReadWorkingValue(Place, width, &current);
  *Old = FormatNumber(base, old, signedWidth);
  *New = FormatNumber(base, current, signedWidth);
  return EFI_SUCCESS;
}

// A zeroed block of (width / 2) x 2 + 2 bytes with the string's bytes, so that it always ends.
CHAR16 *StringValue(const ValuePlace &Place, BOOLEAN Working) {
  // An odd last byte is dropped: a width of 5 gives 2 characters, a read of 4 bytes and a block of
  // 6. A width of 0 gives an empty string, since both readers refuse it.
  const UINTN chars = Place.Width / 2;
  auto *text = static_cast<CHAR16 *>(AllocateZeroPool((chars + 1) * sizeof(CHAR16)));
  if (text == nullptr) return nullptr;
  if (Working)
    ReadWorkingValue(Place, chars * 2, text);
  else
    ReadEntryValue(Place, chars * 2, text);
  text[chars] = 0;
  return text;
}

EFI_STATUS StringTexts(const ValuePlace &Place, CHAR16 **Old, CHAR16 **New) {
  *Old = StringValue(Place, FALSE);
  *New = StringValue(Place, TRUE);
  return EFI_SUCCESS;
}

EFI_STATUS ValueTexts(const SetupControl *Control, CHAR16 **Old, CHAR16 **New) {
  const ValuePlace place = PlaceOf(Control);
  switch ((ControlType)Control->ControlType) {
    case ControlType::OneOf:
    case ControlType::CheckBox: return OptionTexts(Control, place, Old, New);
    case ControlType::Numeric: return NumberTexts(Control, place, Old, New);
    // IsComparedControl has let only four kinds through, so what is left here is a string.
    default: return StringTexts(place, Old, New);
  }
}

// The prompt without its blanks at either end.
CHAR16 *PromptOf(const SetupControl *Control) {
  CHAR16 *prompt =
      GetHiiString((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, GetQuestionPromptId(QuestionOpcodeOf(Control)), nullptr);
  if (prompt == nullptr) return DuplicateWideString(u"");
  // The end is trimmed first so that the length handed to TrimLeadingSpaces is already the
  // shortened one: "  Fan  " goes from 7 to 5. A prompt of blanks alone stops at 0.
  UINTN length = StrLen16(prompt);
  while (length > 0 && prompt[length - 1] == u' ') prompt[--length] = 0;
  TrimLeadingSpaces(prompt, length);
  return prompt;
}

EFI_STATUS AppendChangeLine(const CHAR16 *Prompt, const CHAR16 *Old, const CHAR16 *New) {
  auto *line = static_cast<CHAR16 *>(AllocateZeroPool(kChangeLineChars * sizeof(CHAR16)));
  if (line == nullptr) return EFI_OUT_OF_RESOURCES;
  FormatWideTextN(line, kChangeLineChars, u"%s [%s]->[%s]", Prompt, Old, New);
  std::vector<CHAR16 *> &lines = State().ChangeLines;
  // The test runs on the finished, possibly cut line, so a setting that stands on several pages
  // with the same prompt and values is listed once.
  if (IsDuplicateChangeLine(line)) {
    FreeAndClear(&line);
    return EFI_SUCCESS;
  }
  // The list grows before the line is stored, so on failure the line is still owned here and must
  // be freed here.
  const EFI_STATUS status = ResizeOrFail(lines, lines.size() + 1);
  if (EFI_ERROR(status)) {
    FreeAndClear(&line);
    return status;
  }
  // From here the list owns the line, and FreeChangeLines releases it.
  lines.back() = line;
  return EFI_SUCCESS;
}

// One control: a line when its two value texts differ.
EFI_STATUS CompareControl(const SetupControl *Control) {
  CHAR16 *old = nullptr, *current = nullptr;
  EFI_STATUS status = ValueTexts(Control, &old, &current);
  // The text builders report success even when an allocation gave null, so this check must come
  // before the comparison.
  if (!EFI_ERROR(status) && (old == nullptr || current == nullptr)) status = EFI_OUT_OF_RESOURCES;
  // The texts are compared, not the raw bytes: two values that render alike make no line.
  if (!EFI_ERROR(status) && StrCmp16(old, current) != 0) {
    CHAR16 *prompt = PromptOf(Control);
    CHAR16 *plainOld = StripColorSequences(old);
    CHAR16 *plainNew = StripColorSequences(current);
    status = prompt != nullptr && plainOld != nullptr && plainNew != nullptr
                 ? AppendChangeLine(prompt, plainOld, plainNew)
                 : EFI_OUT_OF_RESOURCES;
    FreeAndClear(&prompt);
    FreeAndClear(&plainOld);
    FreeAndClear(&plainNew);
  }
  // Both pointers began as null, so this point is reached with something valid to release
  // whichever step failed.
  FreeAndClear(&old);
  FreeAndClear(&current);
  return status;
}

// The pending log as one block of terminated lines.
EFI_STATUS SetPendingLog(const CHAR16 *const *Lines, UINTN Count, BOOLEAN HasChanges) {
  SaveChangesState &state = State();
  // The old log goes first, so a failed allocation below leaves an empty log and not a stale one.
  FreePendingLog();
  UINTN size = 0;
  // The terminators are counted too: "ab" and "c" take 6 + 4 = 10 bytes, and the second line
  // starts at byte 6.
  for (UINTN i = 0; i < Count; ++i) size += StrSize16(Lines[i]);
  auto *text = static_cast<CHAR16 *>(AllocateZeroPool(size));
  if (text == nullptr) return EFI_OUT_OF_RESOURCES;
  UINTN at = 0;
  for (UINTN i = 0; i < Count; ++i) {
    const UINTN bytes = StrSize16(Lines[i]);
    std::memcpy(reinterpret_cast<UINT8 *>(text) + at, Lines[i], bytes);
    at += bytes;
  }
  state.EventLogText = text;
  state.EventLogSize = size;
  // WritePendingLog refuses a log without this flag, which keeps the no-changes text out of the
  // variable.
  state.EventLogHasChanges = HasChanges;
  return EFI_SUCCESS;
}

EFI_STATUS BuildPendingLog() {
  const std::vector<CHAR16 *> &lines = State().ChangeLines;
  if (lines.empty()) {
    const CHAR16 *none[] = {kNoChangesText};
    return SetPendingLog(none, 1, FALSE);
  }
  // Zeroed because a clock failure is only reported: the log is still built with whatever stamp
  // this yields.
  EFI_TIME now{};
  EFI_STATUS status = gRT->GetTime(&now, nullptr);
  if (EFI_ERROR(status)) DebugPrint(kDebugError, u"Change log stamp without a clock: %r\n", status);
  CHAR16 stamp[kChangeLineChars] = {};
  FormatWideText(stamp, u"[%02d/%02d/%02d %02d:%02d:%02d]", (UINTN)now.Year, (UINTN)now.Month, (UINTN)now.Day,
                 (UINTN)now.Hour, (UINTN)now.Minute, (UINTN)now.Second);
  // Borrows its pointers. SetPendingLog copies the characters, so the stamp on the stack and the
  // change lines need not outlive the call.
  std::vector<const CHAR16 *> all;
  status = ResizeOrFail(all, lines.size() + 1);
  if (EFI_ERROR(status)) return status;
  all[0] = stamp;
  for (UINTN i = 0; i < lines.size(); ++i) all[i + 1] = lines[i];
  return SetPendingLog(all.data(), all.size(), TRUE);
}

}  // namespace

BOOLEAN IsDuplicateChangeLine(const CHAR16 *Line) {
  if (Line == nullptr) return FALSE;
  for (const CHAR16 *kept : State().ChangeLines) {
    if (StrCmp16(kept, Line) == 0) return TRUE;
  }
  return FALSE;
}

EFI_STATUS RecordLastModified() {
  EFI_STATUS status = EFI_SUCCESS;
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 i = 0; i < pages && !EFI_ERROR(status); ++i) {
    const SetupPage *page = PageAt(gForms.Tables, i);
    if (!IsComparedPage(page)) continue;
    for (UINT32 j = 0; j < page->ControlCount && !EFI_ERROR(status); ++j) {
      const SetupControl *control = ControlAt(gForms.Tables, page, j);
      if (control != nullptr && IsComparedControl(control)) status = CompareControl(control);
    }
  }
  // Lines appended before the error stay in ChangeLines, so a caller can still show them; only the
  // log is dropped.
  if (EFI_ERROR(status)) {
    // A list that misses lines must not be written as the saved changes.
    FreePendingLog();
    return status;
  }
  return BuildPendingLog();
}

VOID FreeChangeLines() {
  for (CHAR16 *&line : State().ChangeLines) FreeAndClear(&line);
  State().ChangeLines.clear();
}

// Text, size and flag are reset together, since WritePendingLog tests all three.
VOID FreePendingLog() {
  SaveChangesState &state = State();
  FreeAndClear(&state.EventLogText);
  state.EventLogSize = 0;
  state.EventLogHasChanges = FALSE;
}

}  // namespace vexo::pages
