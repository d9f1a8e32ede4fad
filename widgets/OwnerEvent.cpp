/*
 * Makes the one call from an item to its owner callback once all conditions hold; FALSE means
 * nothing was sent.
 */
#include "widgets/OwnerEvent.h"

#include "toolkit/items/SetupItem.h"

namespace vexo::widgets {

BOOLEAN SendOwnerEvent(toolkit::CSetupItem *Item, UINT32 Event, VOID *Detail, FocusRule Rule) {
  if (Item == nullptr || Item->GetCallback() == nullptr) return FALSE;
  toolkit::NodeDescriptor *descriptor = Item->GetEngineHandle();
  if (!toolkit::HasDescriptor(descriptor)) return FALSE;
  if (Rule == FocusRule::ViewFocusable && (Item->GetView() == nullptr || !Item->GetView()->IsFocusable())) {
    return FALSE;
  }
  // Lives on the stack, so the callback may use it only until it returns.
  UINT32 record[2] = {Event, 0};
  Item->GetCallback()(descriptor, record, Detail);
  return TRUE;
}

}  // namespace vexo::widgets
