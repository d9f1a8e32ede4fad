// TODO(fans): the stand-in for the widget classes that have not landed (the fan chart and the
// fan-curve editor): an item that shows its node's value as a text, fills itself with its state
// look, stacks its children top to bottom, reports Enter or a click as event 9 with its data and
// Esc as event 13, moves the focus along the chain for its children's arrows and Tab, and passes
// its view timer on as the page tick (event 23).
#pragma once

#include <uefi/Uefi.h>

#include "toolkit/items/SetupItem.h"
#include "toolkit/text/TextWidget.h"

namespace vexo::toolkit {

class CPendingItem : public CSetupItem {
 public:
  static constexpr ClassIdentity kClass{"CPendingItem"};
  const ClassIdentity *Identity() const override { return &kClass; }

  // Count 2: the creator's reference is returned.
  static RefPtr<CPendingItem> Make(CView *parent);

  CView *GetContentView() const override { return GetItemContentView(); }
  void ApplyProperties(const PropertyRecord *list) override;
  void SetData(VOID *data, UINT32 length) override;
  void SetValue(VOID *record) override;
  void ApplyStateLook() override;
  BOOLEAN OnKey(UINT32 action) override;
  void OnClick(INT32 x, INT32 y, UINT32 flags, CView *hit) override;
  void OnTimer(UINTN parameter) override;
  // A container moves the focus along the chain for its children's navigation keys.
  void OnMessage(UINT32 message) override;

  // The text the item shows (its value's text).
  const CHAR16 *GetText() const { return text_ ? text_->GetText() : u""; }
  CTextWidget *GetTextWidget() const { return text_.Get(); }

 private:
  CPendingItem() = default;
  ~CPendingItem() override;
  void Build(CView *parent);
  void ShowValue();
  void Report(UINT32 event);

  RefPtr<CTextWidget> text_;
  UINT32 ownTimer_ = 0xFFFFFFFF;
};

}  // namespace vexo::toolkit
