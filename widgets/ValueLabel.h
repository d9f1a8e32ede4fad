// A text label made to be one row of a list: white text broken at any character, the look of
// focus without taking the keyboard from its list, and activation (a click) through a row
// callback with its row index.
#pragma once

#include "widgets/CallbackHolder.h"
#include "widgets/TextLabel.h"

namespace vexo::widgets {

inline constexpr UINT32 kValueLabelTextColor = 0xFFFFFFFF;
inline constexpr INT32 kValueLabelRightInset = 10;

class CValueLabel : public CTextLabel {
 public:
  static toolkit::RefPtr<CValueLabel> Make(toolkit::CView *parent, INT32 width);

  void OnClick(INT32 x, INT32 y, UINT32 flags, toolkit::CView *hit) override;
  void OnFocusGained() override;
  void OnFocusLost() override;
  void ApplyProperties(const toolkit::PropertyRecord *list) override;
  void Activate() override;
  // Keeps the holder (one reference taken) and the index that Activate passes it.
  void SetRowCallback(CallbackHolder *holder, INT32 index);
  CallbackHolder *GetRowCallback() const { return rowCallback_; }
  INT32 GetRowIndex() const { return rowIndex_; }

 protected:
  CValueLabel() = default;
  ~CValueLabel() override;
  void Build(toolkit::CView *parent, INT32 width);

 private:
  CallbackHolder *rowCallback_ = nullptr;
  INT32 rowIndex_ = 0;
};

}  // namespace vexo::widgets
