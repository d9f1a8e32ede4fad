// The item that shows one text (kind 1001): a static prompt or a setup value made text (numbers
// always in signed decimal). It keeps a base height (property 402, or the view's height) that a
// short text does not shrink, sizes itself to its text by the view's auto flags, takes its
// colours from properties 305/314-317 and 306/336-339 by state, and tells its owner of a click
// (event 32).
#pragma once

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"

namespace vexo::widgets {

inline constexpr INT32 kLabelFontSize = 20;
inline constexpr INT32 kLabelTextWidth = 300;
inline constexpr UINT32 kLabelTextColor = 0xFF404040;

class CTextLabel : public toolkit::CSetupItem {
 public:
  static toolkit::RefPtr<CTextLabel> Make(toolkit::CView *parent);

  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void SetData(VOID *data, UINT32 length) override;
  toolkit::CView *GetContentView() const override;
  void ApplyStateLook() override;

  const CHAR16 *GetText() const { return text_ != nullptr ? text_ : u""; }
  UINT16 GetTextLength() const { return textLength_; }
  UINT16 GetBaseHeight() const { return baseHeight_; }
  toolkit::CTextWidget *GetTextWidget() const { return textWidget_; }

 protected:
  CTextLabel() = default;
  ~CTextLabel() override;
  void Build(toolkit::CView *parent);

 private:
  CHAR16 *text_ = nullptr;  // owned pool text; the text widget keeps a copy of its own
  UINT16 textLength_ = 0;
  toolkit::CTextWidget *textWidget_ = nullptr;  // owned by its view, a child of the content view
  UINT16 baseHeight_ = 0;
};

}  // namespace vexo::widgets
