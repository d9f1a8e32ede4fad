// CEditBox's keys: navigation to the base, Enter by the field's kind with the range check, the
// alignment to the step and the commit, plus and minus stepping (or typing, or committing a
// string), Backspace, space and the characters each base takes.
#include "widgets/EditBox.h"

#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/text/EngineAction.h"
#include "lib/Utf16.h"
#include "pages/dialogs/MessageBox.h"
#include "toolkit/ToolkitState.h"
#include "toolkit/input/InputNeeds.h"
#include "widgets/ValueFormat.h"
#include "widgets/ValueKinds.h"

#include <cstring>

namespace vexo::widgets {

using namespace toolkit;

namespace {

constexpr CHAR16 kDroppedCharacter = 0x2000;

// The 8-byte block of a parse, read and freed.
BOOLEAN TakeParsedValue(VOID **block, UINT64 *value) {
  // A null block stands for a failed parse. The value is then left untouched, so a caller must
  // test the result and not the number.
  if (*block == nullptr) return FALSE;
  std::memcpy(value, *block, sizeof(*value));
  FreeAndClear(block);
  return TRUE;
}

}  // namespace

// The result is the consumed flag. Enter, stepping and typing are handled here by the field's
// kind; what the field has no use for goes to the base or comes back FALSE.
BOOLEAN CEditBox::OnKey(UINT32 action) {
  const auto key = (EngineAction)action;
  switch (key) {
    case EngineAction::Left:
    case EngineAction::Right:
    case EngineAction::Up:
    case EngineAction::Down:
    case EngineAction::NextField: return CSetupItem::OnKey(action);
    case EngineAction::Enter: return Enter();
    case EngineAction::Increase:
    case EngineAction::Decrease: {
      const BOOLEAN up = key == EngineAction::Increase;
      switch (FieldOf()) {
        case Field::Password:
          // In a password plus and minus are ordinary characters. They are typed with
          // fromPlusMinus set, which skips event 31 and appends to the text instead of replacing
          // it.
          if (GetKeyScanCode() == 0 && length_ < maximumLength_) return TypeCharacter(action, GetKeyChar(), TRUE);
          return FALSE;
        case Field::Number: Step(up); return FALSE;
        case Field::Text:
          if (autoCommit_ != 0) {
            // The flag stands just while Enter runs, so code reached through event 9 can tell a
            // plus or minus commit from a plain Enter.
            gToolkit.EditStepKeyFlags |= up ? kStepKeyPlus : kStepKeyMinus;
            Enter();
            gToolkit.EditStepKeyFlags &= ~(up ? kStepKeyPlus : kStepKeyMinus);
            return FALSE;
          }
          // The action is passed as Letter because TypeCharacter hands it to the base when the
          // string is full, and the base should then not see Increase or Decrease.
          return TypeCharacter((UINT32)EngineAction::Letter, GetKeyChar(), FALSE);
        default: return FALSE;
      }
    }
    case EngineAction::DeleteBack: return Backspace();
    case EngineAction::Space:
      // The length test leaves room for the terminator: the buffer holds maximumLength_ + 1
      // characters.
      if (FieldOf() != Field::Text || edit_ == nullptr || length_ >= maximumLength_) return FALSE;
      edit_[length_++] = u' ';
      modified_ = 1;
      Show();
      return TRUE;
    default: break;
  }
  // A key with a scan code carries no character to type, so it goes to the base.
  if (GetKeyScanCode() != 0) return CSetupItem::OnKey(action);
  return TypeCharacter(action, GetKeyChar(), FALSE);
}

// Steps 6 and 7: a character typed at the end of the edit buffer.
BOOLEAN CEditBox::TypeCharacter(UINT32 action, CHAR16 character, BOOLEAN fromPlusMinus) {
  // Without a buffer no key writes anything.
  if (edit_ == nullptr) return CSetupItem::OnKey(action);
  // The first character typed into an untouched auto-committing field starts a new value: with
  // "50" shown, 7 gives "7" and not "507". The full-field test below is skipped then, since the
  // old text is about to go.
  const BOOLEAN replaces = !fromPlusMinus && modified_ == 0 && autoCommit_ != 0;
  if (!replaces && length_ >= maximumLength_) return CSetupItem::OnKey(action);
  // Tested before the event and the wipe, so a key without a character leaves the old text as it
  // was.
  if (character == 0) return FALSE;
  if (!fromPlusMinus) SendEvent(kEventEditStarted);
  if (replaces) {
    // The whole buffer is wiped, not just its first character, so no old text remains behind a
    // shorter new one.
    WipeMemory(edit_, ((UINTN)maximumLength_ + 1) * sizeof(CHAR16));
    if (mask_ != nullptr) WipeMemory(mask_, ((UINTN)maximumLength_ + 1) * sizeof(CHAR16));
    length_ = 0;
  }
  modified_ = 1;
  if (FieldOf() == Field::Password) {
    // The owner may replace the character or drop it (0 or 0x2000).
    CHAR16 offered = character;
    // The event number is the key's own action. The owner writes its answer through the pointer,
    // and it is read back right after the call.
    SendEvent(action, &offered);
    character = offered;
    offered = 0;
    if (character == 0 || character == kDroppedCharacter) {
      Show();
      return FALSE;
    }
    // Written before length_ moves, so the asterisk and its character share one index.
    mask_[length_] = kEditMaskCharacter;
  }
  switch (FieldOf()) {
    case Field::Text:
    case Field::Password: edit_[length_++] = character; break;
    case Field::Number:
      if (character >= u'0' && character <= u'9' &&
          (base_ == kBaseSignedDecimal || base_ == kBaseUnsignedDecimal || base_ == kBaseHex)) {
        edit_[length_++] = character;
      } else if (base_ == kBaseHex && ((character >= u'A' && character <= u'F') || (character >= u'a' && character <= u'f'))) {
        // Hex letters are stored in upper case: 'c' - 'a' + 'A' is 'C'. A character the base does
        // not take is not stored, but the key still counts as consumed.
        edit_[length_++] = character >= u'a' ? (CHAR16)(character - u'a' + u'A') : character;
      }
      break;
    default: break;
  }
  character = 0;
  Show();
  return TRUE;
}

BOOLEAN CEditBox::Backspace() {
  if (edit_ == nullptr || length_ == 0) return FALSE;
  // modified_ is still 0 at the first change, so a run of Backspaces reports one start of editing.
  if (modified_ == 0) SendEvent(kEventEditStarted);
  --length_;
  edit_[length_] = 0;
  modified_ = 1;
  if (FieldOf() == Field::Password) {
    CHAR16 character = GetKeyChar();
    SendEvent((UINT32)EngineAction::DeleteBack, &character);
    character = 0;
  }
  Show();
  return TRUE;
}

// The step starts from the reference text and not from the edit buffer, so digits typed but not
// yet committed are discarded.
void CEditBox::Step(BOOLEAN up) {
  NumericLimits limits;
  if (reference_ == nullptr || !ReadNumericLimits(GetValue(), GetValueKind(), &limits)) return;
  SendEvent(kEventEditStarted);
  VOID *block = nullptr;
  ParseSetupValue(reference_, &block, GetValueKind(), base_);
  UINT64 value = 0;
  if (!TakeParsedValue(&block, &value)) return;
  const UINT64 stepped = StepNumber(limits, value, up);
  CHAR16 *text = nullptr;
  FormatSetupValue(&stepped, sizeof(stepped), &text, GetValueKind(), base_);
  if (text == nullptr) return;
  // The length is tested first because FillEditBuffer cuts its text: 1000 in a field of three
  // characters would turn into 100. The reference moves along with the buffer, so the next step
  // goes on from the new number.
  if (StrLen16(text) <= maximumLength_ && FillEditBuffer(text)) {
    SetReference(text);
    Show();
  }
  FreeAndClear(&text);
  if (autoCommit_ != 0) Enter();
}

BOOLEAN CEditBox::Enter() {
  if (edit_ == nullptr) return FALSE;
  if (entering_ != 0) return TRUE;
  entering_ = 1;
  // The parse and the owner read the buffer as a terminated string, so it is closed at length_
  // before either sees it.
  edit_[length_] = 0;
  switch (FieldOf()) {
    case Field::Password: {
      // The focus moves on; a commit field also hands its text over.
      for (CView *up = GetView()->GetParent(); up != nullptr; up = up->GetParent()) {
        if (up->OnKey((UINT32)EngineAction::Down)) break;
      }
      NodeDescriptor *descriptor = GetEngineHandle();
      if (HasDescriptor(descriptor) && descriptor->SubKind == kPasswordCommitSubKind) SendEvent(9, edit_);
      break;
    }
    case Field::Text:
      // A string of a wrong length goes back to the reference text, with no message and no event
      // 9.
      if (length_ < minimumLength_ || length_ > maximumLength_) {
        FillEditBuffer(reference_);
        Show();
      } else {
        SendEvent(9, edit_);
      }
      break;
    case Field::Number: EnterNumber(); break;
    default: break;
  }
  HideOnScreenKeyboard();
  // Cleared after a rejected entry too, so leaving the field afterwards does not count as leaving
  // it modified.
  modified_ = 0;
  entering_ = 0;
  return TRUE;
}

void CEditBox::RejectNumber() {
  UINT8 answer = 0;
  pages::RunMessageBox(kErrorTitleString, kInvalidRangeString, pages::kMessageBoxOk, &answer);
  FillEditBuffer(reference_);
  Show();
}

// Checks, aligns and commits in that order. A value without a limits record skips the range check
// and the alignment but still has to parse and reach the minimum length.
void CEditBox::EnterNumber() {
  NumericLimits limits;
  const BOOLEAN hasLimits = ReadNumericLimits(GetValue(), GetValueKind(), &limits);
  VOID *block = nullptr;
  ParseSetupValue(edit_, &block, GetValueKind(), base_);
  UINT64 value = 0;
  const BOOLEAN parsed = TakeParsedValue(&block, &value);
  if (length_ < minimumLength_ || !parsed || (hasLimits && !IsInRange(limits, value))) {
    RejectNumber();
    return;
  }
  const UINT64 aligned = hasLimits ? AlignToStep(limits, value) : value;
  if (aligned != value) {
    CHAR16 *text = nullptr;
    FormatSetupValue(&aligned, sizeof(aligned), &text, GetValueKind(), base_);
    if (text != nullptr && StrLen16(text) <= maximumLength_ && FillEditBuffer(text)) {
      SetReference(text);
      Show();
    }
    FreeAndClear(&text);
  }
  // The commit: the buffer as it now stands.
  ParseSetupValue(edit_, &block, GetValueKind(), base_);
  if (!TakeParsedValue(&block, &value)) return;
  // The reference follows once the owner accepts event 9. If it does not, the reference stays as
  // it stood, and later steps and rejections start from there.
  if (SendEvent(9, &value)) SetReference(edit_);
}

}  // namespace vexo::widgets
