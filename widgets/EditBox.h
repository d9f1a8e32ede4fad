// The entry field (kind 1006) of typed values: unsigned and signed numbers in their display
// base, strings and passwords (shown as asterisks). It edits a private buffer against a
// reference text of the bound value and reports to its owner: 31 when editing starts, 9 with
// the 64-bit value or the text once Enter's checks pass, and each password key, whose
// character the owner may replace or drop. Every buffer that held typed text is wiped before it
// is freed or reused.
#pragma once

#include <uefi/HiiPackage.h>

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/NumericLimits.h"

namespace vexo::widgets {

inline constexpr INT32 kEditFontSize = 20;
inline constexpr CHAR16 kEditMaskCharacter = u'*';
inline constexpr UINT32 kEventEditStarted = 31;
inline constexpr UINT32 kPasswordCommitSubKind = 0x1003A;
inline constexpr EFI_STRING_ID kErrorTitleString = 71;     // "ERROR"
inline constexpr EFI_STRING_ID kInvalidRangeString = 74;  // "Invalid Input Range"
inline constexpr UINT64 kStepKeyPlus = 1;
inline constexpr UINT64 kStepKeyMinus = 2;

class CEditBox : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CEditBox"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CEditBox> Make(toolkit::CView *parent);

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
  const CHAR16 *GetShownText() const { return textWidget_ != nullptr ? textWidget_->GetText() : u""; }
  UINT16 GetLength() const { return length_; }
  UINT16 GetMinimumLength() const { return minimumLength_; }
  UINT16 GetMaximumLength() const { return maximumLength_; }
  UINT8 GetDisplayBase() const { return base_; }
  BOOLEAN IsModified() const { return modified_ != 0; }

 protected:
  CEditBox() = default;
  ~CEditBox() override;
  void Build(toolkit::CView *parent);

 private:
  enum class Field : UINT8 { Number, Text, Password, Other };
  Field FieldOf() const;
  // Enter: the checks and the commit of the field's kind; false without an edit buffer.
  BOOLEAN Enter();
  // An auto-committing field's Enter when the pointer or the focus leaves it modified.
  void CommitOnLeave();
  void EnterNumber();
  void RejectNumber();
  void Step(BOOLEAN up);
  // Steps 6 and 7 for a character key; the consumed flag.
  BOOLEAN TypeCharacter(UINT32 action, CHAR16 character, BOOLEAN fromPlusMinus);
  BOOLEAN Backspace();
  // A fresh edit (and mask) buffer holding the text cut to the maximum length; false without
  // memory (the old buffers kept).
  BOOLEAN FillEditBuffer(const CHAR16 *text);
  // The reference text replaced (the old one wiped).
  void SetReference(const CHAR16 *text);
  // The edit buffer terminated at the length and shown (masked for a password).
  void Show();
  BOOLEAN SendEvent(UINT32 event, VOID *detail = nullptr);
  void ReleaseBuffers();

  CHAR16 *reference_ = nullptr;  // owned pool texts, wiped before they are freed
  CHAR16 *edit_ = nullptr;
  CHAR16 *mask_ = nullptr;
  UINT16 length_ = 0;
  UINT16 minimumLength_ = 0;
  UINT16 maximumLength_ = 0;
  UINT8 base_ = 0;
  toolkit::CTextWidget *textWidget_ = nullptr;  // owned by its view, a child of the content view
  UINT8 autoCommit_ = 0;
  UINT8 modified_ = 0;
  // Set while Enter runs: the range box it may show moves the focus, and the focus loss of an
  // auto-committing field would run Enter again inside the first one.
  UINT8 entering_ = 0;
};

}  // namespace vexo::widgets
