// TODO(engine-rows): the value records come with the engine rows, which replace this: until
// then no item holds a value record, so there is nothing of one to free.
#include "toolkit/nodes/OwnedValue.h"

namespace vexo::toolkit {

VOID FreeOwnedValue(UINT32 DisplayFormat, VOID *Record) {}

}  // namespace vexo::toolkit
