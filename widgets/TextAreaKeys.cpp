// CTextArea's keys: the caret moves, Backspace, character insertion held to 9 lines with its
// undo and warning, and the click that places the caret.
#include "widgets/TextArea.h"

#include "engine/text/EngineAction.h"
#include "pages/dialogs/MessageBox.h"
#include "toolkit/input/InputNeeds.h"
#include "toolkit/text/TextMeasure.h"

#include <cstring>

namespace vexo::widgets {

using namespace toolkit;

namespace {

constexpr CHAR16 kCarriageReturn = 0x000D;
constexpr CHAR16 kLineFeed = 0x000A;
// The click's offsets from the item's corner to the text.
constexpr INT32 kClickOffsetX = 15;
constexpr INT32 kClickOffsetY = 5;

// Ok closes the box; nothing else follows.
void ShowLineLimitWarning() {
  UINT8 answer = 0;
  pages::RunMessageBox(kLineLimitTitleString, kLineLimitTextString, pages::kMessageBoxOk, &answer);
}

}  // namespace

BOOLEAN CTextArea::OnKey(UINT32 action) {
  switch ((EngineAction)action) {
    case EngineAction::Left:
      if (length_ != 0 && caret_ != 0) --caret_;
      break;
    case EngineAction::Right:
      if (caret_ < length_) ++caret_;
      break;
    case EngineAction::Up:
    case EngineAction::Down: MoveCaretVertically(action == (UINT32)EngineAction::Up); break;
    case EngineAction::NextField: return FALSE;
    case EngineAction::DeleteBack: Backspace(); break;
    default: {
      if (GetKeyScanCode() != 0 || length_ >= maximumLength_ || edit_ == nullptr) break;
      const CHAR16 character = GetKeyChar();
      if (character == 0) return FALSE;
      Insert(character == kCarriageReturn ? kLineFeed : character);
      return TRUE;
    }
  }
  Show();
  return TRUE;
}

void CTextArea::Show() {
  if (textWidget_ == nullptr) return;
  textWidget_->CaretIndex = caret_;
  if (edit_ == nullptr) {
    textWidget_->GetView()->InvalidateContent();
    return;
  }
  edit_[length_] = 0;
  textWidget_->SetText(edit_);
  textWidget_->GetView()->InvalidateContent();
}

void CTextArea::Insert(CHAR16 character) {
  const UINTN bufferBytes = ((UINTN)maximumLength_ + 1) * sizeof(CHAR16);
  std::memcpy(undo_, edit_, bufferBytes);
  // The rest of the text with its terminator moves one place on (it fits: length < maximum).
  std::memmove(edit_ + caret_ + 1, edit_ + caret_, ((UINTN)length_ - caret_ + 1) * sizeof(CHAR16));
  edit_[caret_] = character;
  ++length_;
  ++caret_;
  Show();
  if (CountEditLines() <= kTextAreaMaxLines) return;
  std::memcpy(edit_, undo_, bufferBytes);
  --length_;
  --caret_;
  Show();
  ShowLineLimitWarning();
}

void CTextArea::Backspace() {
  if (edit_ == nullptr || caret_ == 0) return;
  std::memmove(edit_ + caret_ - 1, edit_ + caret_, ((UINTN)length_ - caret_ + 1) * sizeof(CHAR16));
  --length_;
  --caret_;
}

UINTN CTextArea::CountEditLines() const {
  if (textWidget_ == nullptr || edit_ == nullptr || length_ == 0) return 0;
  CTextLayout layout;
  if (layout.SetText(edit_, length_, &textWidget_->GetPaint()) != EFI_SUCCESS) return 0;
  const INT32 width = textWidget_->GetView()->GetWidth() - textWidget_->RightInset;
  layout.Rect = {0, 0, (float)width, 0};
  layout.WrapMode = textWidget_->WrapModeFromFlags();
  layout.SpacingFactor = textWidget_->LineSpacingFactor;
  layout.SpacingExtra = textWidget_->LineSpacingExtra;
  return layout.CountLines() + (edit_[length_ - 1] == kLineFeed ? 1 : 0);
}

// The caret keeps its distance from its line's start on the line above or below, by the
// lines of the text widget's last draw.
void CTextArea::MoveCaretVertically(BOOLEAN up) {
  if (textWidget_ == nullptr) return;
  const CTextLayout &layout = textWidget_->GetLayout();
  const UINTN lines = layout.LineCount();
  UINTN line = 0;
  while (line < lines && layout.LineEnd(line) < caret_) ++line;
  if (line >= lines) return;
  if (up ? line == 0 : line + 1 >= lines) return;
  const CHAR16 *text = layout.Text();
  const UINT64 start = layout.LineStart(line);
  const float x = caret_ > start ? (float)MeasureTextWidth(text + start, text + caret_, textWidget_->GetPaint()) : 0.0f;
  const UINTN target = up ? layout.CaretIndexAtX(kCaretGoingUp, line - 1, x)
                          : layout.CaretIndexAtX(kCaretGoingDown, line + 1, x);
  caret_ = (UINT16)(target < length_ ? target : length_);
}

void CTextArea::OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) {
  if (IgnoresInput() || textWidget_ == nullptr) return;
  const CTextLayout &layout = textWidget_->GetLayout();
  const float descent = textWidget_->GetPaint().GetFontMetrics().descent;
  UINTN line = 0;
  while (line < layout.LineCount() && layout.LineBaseline(line) + descent < (float)(y - kClickOffsetY)) ++line;
  // Below the last line the caret goes to the end.
  const UINTN index = line < layout.LineCount() ? layout.NearestCaretIndex(line, (float)(x - kClickOffsetX)) : length_;
  caret_ = (UINT16)(index < length_ ? index : length_);
  Show();
  ShowOnScreenKeyboard(kTextKeyboardMode);
  ApplyStateLook();
}

}  // namespace vexo::widgets
