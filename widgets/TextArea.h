// The text area (kind 1014): a multi-line editor of a bound value's text with a caret. The
// arrow keys and the pointer move the caret, characters are inserted before it (Enter inserts
// a line break), Backspace deletes, and the text is held to 9 lines: an insertion past them is
// undone and a warning shown. The edited text becomes the item's own data when the focus
// leaves; the owner is told nothing.
#pragma once

#include <uefi/HiiPackage.h>

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"

namespace vexo::widgets {

inline constexpr INT32 kTextAreaFontSize = 20;
inline constexpr float kTextAreaLineSpacing = 26.0f;
inline constexpr UINTN kTextAreaMaxLines = 9;
inline constexpr EFI_STRING_ID kLineLimitTitleString = 250;  // "Warning"
inline constexpr EFI_STRING_ID kLineLimitTextString = 251;   // "limit the lines to 9 maximum."
inline constexpr UINT32 kTextKeyboardMode = 3;

class CTextArea : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CTextArea"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CTextArea> Make(toolkit::CView *parent);

  void OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetValueKind(UINT32 kind) override;
  void SetData(VOID *data, UINT32 length) override;
  toolkit::CView *GetContentView() const override { return textWidget_ != nullptr ? textWidget_->GetView() : nullptr; }
  void ApplyStateLook() override;

  const CHAR16 *GetEditText() const { return edit_ != nullptr ? edit_ : u""; }
  const CHAR16 *GetReferenceText() const { return reference_ != nullptr ? reference_ : u""; }
  UINT16 GetLength() const { return length_; }
  UINT16 GetMaximumLength() const { return maximumLength_; }
  UINT16 GetCaret() const { return caret_; }
  toolkit::CTextWidget *GetTextWidget() const { return textWidget_; }

 protected:
  CTextArea() = default;
  ~CTextArea() override;
  void Build(toolkit::CView *parent);

 private:
  // A character inserted at the caret, undone when the text would pass 9 lines.
  void Insert(CHAR16 character);
  void Backspace();
  void MoveCaretVertically(BOOLEAN up);
  // Lines of the edit buffer at the text widget's width, one more after a final line feed.
  UINTN CountEditLines() const;
  // The edit buffer terminated at the length, the caret given, the buffer shown.
  void Show();
  void ReleaseBuffers();

  CHAR16 *reference_ = nullptr;  // owned pool texts
  CHAR16 *edit_ = nullptr;       // maximum length + 1 characters
  CHAR16 *undo_ = nullptr;       // the same size
  UINT16 length_ = 0;
  UINT16 maximumLength_ = 0;
  UINT8 base_ = 0;
  toolkit::CTextWidget *textWidget_ = nullptr;  // owned by its view, a child of the content view
  UINT16 caret_ = 0;
};

}  // namespace vexo::widgets
