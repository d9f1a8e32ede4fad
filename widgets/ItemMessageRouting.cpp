// The base child-message handler of every item that is no container.
#include "toolkit/items/ItemFrame.h"

#include "toolkit/items/ItemMessages.h"
#include "toolkit/items/SetupItem.h"

namespace vexo::toolkit {

VOID ItemChildMessage(CSetupItem *Item, UINT32 Message) {
  if (Item == nullptr || Item->GetView() == nullptr) return;
  if (Message == kMessageShowFocused || Message == kMessageChildFocused || Message == kMessageChildUnfocused) {
    Item->GetView()->SendMessageUp(Message);
  }
}

}  // namespace vexo::toolkit
