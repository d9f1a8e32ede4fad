/*
 * Collects the name/value variables in two passes, counting first and then filling a vector sized
 * once, and sorts the pairs so that Holds can search them by halves. Read has to run before Holds,
 * which finds nothing until then.
 */
#include "engine/forms/NameValueStores.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"

namespace vexo {

bool IsNameValueVariable(const SetupVariable &Variable) { return (Variable.VariableFlags & kVariableNameValue) != 0; }

EFI_STATUS NameValueStores::Read() {
  stores_.clear();
  const UINT32 count = VariableCount(gForms.Tables);
  UINTN found = 0;
  for (UINT32 i = 0; i < count; ++i) {
    const SetupVariable *v = VariableAt(gForms.Tables, i);
    if (v != nullptr && IsNameValueVariable(*v)) ++found;
  }
  const EFI_STATUS status = ResizeOrFail(stores_, found);
  if (EFI_ERROR(status)) return status;
  UINTN at = 0;
  // Stops once the last counted record is stored, which also keeps the index inside stores_.
  for (UINT32 i = 0; i < count && at < found; ++i) {
    const SetupVariable *v = VariableAt(gForms.Tables, i);
    if (v == nullptr || !IsNameValueVariable(*v)) continue;
    UINT64 handle;  // joined records are only 4-byte aligned: the handle is copied out
    std::memcpy(&handle, reinterpret_cast<const UINT8 *>(v) + offsetof(SetupVariable, HiiHandle), sizeof(handle));
    stores_[at++] = {handle, v->VarStoreId};
  }
  // Pairs order by handle first, then by varstore id; binary_search in Holds relies on this same
  // order.
  std::sort(stores_.begin(), stores_.end());
  return EFI_SUCCESS;
}

bool NameValueStores::Holds(UINT64 HiiHandle, UINT16 VarStoreId) const {
  return std::binary_search(stores_.begin(), stores_.end(), std::pair<UINT64, UINT16>{HiiHandle, VarStoreId});
}

}  // namespace vexo
