// The date box (kind 1010) and the time box (kind 1011) on one base: the value as one line of
// text, edited in a popup inside the item with three fields, an up and a down stepper for each,
// and Set and Cancel. Enter opens the popup (event 23 with 3001); Set reports the edited value
// (event 9 with it), Cancel reports none (event 9 without detail), and every close sends event
// 23 with 3002.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/Button.h"
#include "widgets/FieldRowLayout.h"

namespace vexo::widgets {

inline constexpr UINT32 kPopupOpened = 3001;
inline constexpr UINT32 kPopupClosed = 3002;
inline constexpr INT32 kDateTimeFontSize = 20;
inline constexpr INT32 kStepperWidth = 60;
inline constexpr INT32 kStepperHeight = 20;
inline constexpr INT32 kPopupButtonWidth = 95;
inline constexpr INT32 kPopupButtonHeight = 32;

// The popup's buttons in the order the popup places them (with the fields after the ups).
enum : UINTN { kUpFirst = 0, kDownFirst = 3, kSetButton = 6, kCancelButton = 7, kPopupButtonCount = 8 };

class CDateTimeBox : public toolkit::CSetupItem {
 public:
  void OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnMessage(UINT32 message) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetData(VOID *data, UINT32 length) override;
  void SetState(UINT32 state) override;
  // The boxes keep no value record: one handed over is freed.
  void SetValue(VOID *record) override;
  toolkit::CView *GetContentView() const override { return valueText_ != nullptr ? valueText_->GetView() : nullptr; }
  void ApplyStateLook() override;

  BOOLEAN IsOpen() const { return open_; }
  UINT32 GetWorkingField(UINTN field) const { return field < 3 ? working_[field] : 0; }
  UINTN GetHighlightedField() const { return highlighted_; }
  const CHAR16 *GetFieldText(UINTN field) const { return field < 3 && fields_[field] != nullptr ? fields_[field]->GetText() : u""; }
  const CHAR16 *GetValueText() const { return valueText_ != nullptr ? valueText_->GetText() : u""; }
  CButton *GetPopupButton(UINTN index) const { return index < kPopupButtonCount ? buttons_[index] : nullptr; }
  toolkit::CView *GetFieldView(UINTN field) const { return field < 3 && fields_[field] != nullptr ? fields_[field]->GetView() : nullptr; }
  toolkit::CView *GetPopupView() const { return popup_; }

 protected:
  CDateTimeBox() = default;
  ~CDateTimeBox() override;
  void Build(toolkit::CView *parent, UINT32 valueColor);

  // What differs between the date and the time: the value kind of the text, the fields read
  // from and written to the value, their texts and their steps.
  virtual UINT32 TextKind() const = 0;
  virtual void ReadFields(const EFI_TIME &value, UINT32 fields[3]) const = 0;
  virtual void WriteFields(EFI_TIME *value, const UINT32 fields[3]) const = 0;
  virtual void FormatField(UINTN field, UINT32 value, CHAR16 *text, UINTN chars) const = 0;
  virtual void StepField(UINT32 fields[3], UINTN field, BOOLEAN up) const = 0;

 private:
  template <UINTN Button>
  static VOID OnPopupButton(toolkit::NodeDescriptor *descriptor, UINT32 *record, VOID *detail);
  void OnButton(UINTN button);
  void Open();
  void Close();
  void Set();
  void Cancel();
  void Step(UINTN field, BOOLEAN up);
  void ShowField(UINTN field);
  void Highlight(UINTN field);
  // The field or button (8 + index) the focus manager names, or -1.
  INT32 FocusedPart() const;
  void SendPopupEvent(UINT32 detail);
  BOOLEAN IsInsideItem(const toolkit::CView *view) const;
  void PlacePopup();

  toolkit::CTextWidget *valueText_ = nullptr;  // owned by their views
  toolkit::CTextWidget *fields_[3] = {};
  CButton *buttons_[kPopupButtonCount] = {};
  toolkit::CView *popup_ = nullptr;  // owned by the content view
  CFieldRowLayout *layout_ = nullptr;  // owned by the popup view
  BOOLEAN open_ = FALSE;
  UINT32 working_[3] = {};
  UINTN highlighted_ = 0;
  INT32 closedHeight_ = 0;
  UINT32 valueLength_ = 0;  // the bound value's bytes: only these are read and written
};

// A popup button's activation (event 9) runs the box's handler of that button.
template <UINTN Button>
VOID CDateTimeBox::OnPopupButton(toolkit::NodeDescriptor *descriptor, UINT32 *record, VOID *detail) {
  if (descriptor == nullptr || record == nullptr || record[0] != 9) return;
  reinterpret_cast<CDateTimeBox *>(descriptor)->OnButton(Button);
}

class CDateBox final : public CDateTimeBox {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CDateBox"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }
  static toolkit::RefPtr<CDateBox> Make(toolkit::CView *parent);

 private:
  CDateBox() = default;
  UINT32 TextKind() const override { return 108; }
  void ReadFields(const EFI_TIME &value, UINT32 fields[3]) const override;
  void WriteFields(EFI_TIME *value, const UINT32 fields[3]) const override;
  void FormatField(UINTN field, UINT32 value, CHAR16 *text, UINTN chars) const override;
  void StepField(UINT32 fields[3], UINTN field, BOOLEAN up) const override;
};

class CTimeBox final : public CDateTimeBox {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CTimeBox"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }
  static toolkit::RefPtr<CTimeBox> Make(toolkit::CView *parent);

 private:
  CTimeBox() = default;
  UINT32 TextKind() const override { return 109; }
  void ReadFields(const EFI_TIME &value, UINT32 fields[3]) const override;
  void WriteFields(EFI_TIME *value, const UINT32 fields[3]) const override;
  void FormatField(UINTN field, UINT32 value, CHAR16 *text, UINTN chars) const override;
  void StepField(UINT32 fields[3], UINTN field, BOOLEAN up) const override;
};

}  // namespace vexo::widgets
