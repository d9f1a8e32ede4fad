/*
 * Allocates owner event holders without throwing and turns Invoke into the target's activation
 * event; the index goes unused.
 */
#include "widgets/CallbackHolder.h"

#include "widgets/OwnerEvent.h"

#include <new>

namespace vexo::widgets {

COwnerEventHolder *COwnerEventHolder::Make(toolkit::CSetupItem *target) {
  return new (std::nothrow) COwnerEventHolder(target);
}

void COwnerEventHolder::Invoke(INT32 index) { SendOwnerEvent(Target(), kEventActivate); }

}  // namespace vexo::widgets
