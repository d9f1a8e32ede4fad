/*
 * Turns a value row into an item that stands alone: the row callback it installs on itself carries
 * an activation to the owner, and Enter is routed into that same activation.
 */
#include "widgets/SelectableValueLabel.h"

#include "engine/text/EngineAction.h"

#include <new>

namespace vexo::widgets {

toolkit::RefPtr<CSelectableValueLabel> CSelectableValueLabel::Make(toolkit::CView *parent) {
  CSelectableValueLabel *label = new (std::nothrow) CSelectableValueLabel();
  if (label == nullptr) return nullptr;
  label->Build(parent, parent != nullptr ? parent->GetWidth() : 0);
  if (COwnerEventHolder *holder = COwnerEventHolder::Make(label)) {
    // The reference from Make is given up once the label has the holder. If no holder could be
    // made, the label is still returned, without a row callback.
    label->SetRowCallback(holder, 0);
    holder->Release();
  }
  return toolkit::RefPtr<CSelectableValueLabel>::Adopt(label);
}

BOOLEAN CSelectableValueLabel::OnKey(UINT32 action) {
  if (action == (UINT32)EngineAction::Enter) {
    Activate();
    return TRUE;
  }
  // Refused before the base class sees it, so the key stays unhandled here.
  if (action == (UINT32)EngineAction::NextField) return FALSE;
  return CSetupItem::OnKey(action);
}

void CSelectableValueLabel::OnFocusGained() {
  SetFocusedFlag(TRUE);
  CSetupItem::OnFocusGained();
  ApplyStateLook();
}

}  // namespace vexo::widgets
