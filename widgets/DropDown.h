// The drop-down (kind 1008), the value widget of one-of questions: a label with the chosen
// option's text, a button that opens and closes a popup list box below (or above) it, and the
// keys that open the list, step through the options and close it. The list's event 9 (the
// option index) reaches the owner unchanged. A three-option list whose third text is a status
// text shows as a coloured status line instead. The list box owns the shared value pointer and
// option list; the drop-down only points at them.
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"
#include "widgets/Button.h"
#include "widgets/ListBox.h"

namespace vexo::widgets {

inline constexpr INT32 kDropDownFontSize = 20;
inline constexpr INT32 kDropDownLabelWidth = 300;
inline constexpr UINT32 kDropDownTextColor = 0xFF404040;
inline constexpr UINT32 kDropDownBorderColor = 0xFFFFFFFF;

class CDropDown : public toolkit::CSetupItem {
 public:
  static constexpr toolkit::ClassIdentity kClass{"CDropDown"};
  const toolkit::ClassIdentity *Identity() const override { return &kClass; }

  static toolkit::RefPtr<CDropDown> Make(toolkit::CView *parent);

  void OnClickedElsewhere(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerEnter(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnPointerLeave(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  // The button and the list tell the drop-down nothing through messages.
  void OnMessage(UINT32 message) override {}
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetValueKind(UINT32 kind) override;
  void SetDisplayFormat(UINT32 format) override;
  // The value pointer and the option list go to the list box, which owns them.
  void SetData(VOID *data, UINT32 length) override;
  void SetValue(VOID *record) override;
  void SetState(UINT32 state) override;
  toolkit::CView *GetContentView() const override { return label_ != nullptr ? label_->GetView() : nullptr; }
  void ApplyStateLook() override;

  void Open();
  void Close();
  BOOLEAN IsOpen() const { return open_; }
  BOOLEAN IsStatusMode() const { return statusMode_; }
  const CHAR16 *GetShownText() const { return shownText_ != nullptr ? shownText_ : u""; }
  toolkit::CTextWidget *GetLabel() const { return label_; }
  CButton *GetButton() const { return button_; }
  CListBox *GetList() const { return list_; }

 protected:
  CDropDown() = default;
  ~CDropDown() override;
  void Build(toolkit::CView *parent);

 private:
  static VOID OnButtonEvent(toolkit::NodeDescriptor *descriptor, UINT32 *record, VOID *detail);
  static VOID OnListEvent(toolkit::NodeDescriptor *descriptor, UINT32 *record, VOID *detail);
  toolkit::NodeDescriptor *AsDescriptor() { return reinterpret_cast<toolkit::NodeDescriptor *>(this); }
  // The drop-down and the views over it drawn in front of their siblings.
  void RaiseAncestors();
  // With open-upwards: a list that would pass the enclosing container's bottom opens above.
  void PlaceListAbove();
  // Steps 4-5 of a new value: the status line, else a coloured option text.
  BOOLEAN ShowStatusText(const OptionList &list);
  void ShowColouredText(const CHAR16 *text, CHAR16 **shown);
  void SetFrameOutline(BOOLEAN on);

  toolkit::CTextWidget *label_ = nullptr;  // owned by its view, a child of the content view
  CButton *button_ = nullptr;              // owned by its view, a child of the content view
  CListBox *list_ = nullptr;               // owned by its view, a child of the item view
  CHAR16 *shownText_ = nullptr;            // owned pool text
  BOOLEAN open_ = FALSE;
  BOOLEAN statusMode_ = FALSE;
  UINT32 savedColors_[4] = {};  // 305, 314, 315, 316 after the properties
  UINT8 openUpwards_ = 1;
};

}  // namespace vexo::widgets
