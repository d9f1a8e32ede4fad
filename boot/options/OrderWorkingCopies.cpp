// The boot options' view of the variable cache: the working copies of the orders and option
// counts are read, replaced, refreshed and reloaded through the cache.
#include "boot/options/BootOptionServices.h"

#include "engine/cache/DefaultStores.h"
#include "engine/cache/VariableCache.h"
#include "engine/core/Memory.h"

namespace vexo {

BOOLEAN ReadWorkingCopy(UINT32 Index, std::vector<UINT8> *Bytes) {
  if (Bytes == nullptr) return FALSE;
  UINT64 size = 0;
  auto *data = static_cast<UINT8 *>(ReadVariableCachedFirst(Index, nullptr, nullptr, nullptr, &size));
  if (data == nullptr) return FALSE;
  Bytes->assign(data, data + size);
  FreeAndClear(&data);
  return TRUE;
}

EFI_STATUS WriteWorkingCopy(UINT32 Index, const std::vector<UINT8> &Bytes) {
  VariableCacheState &c = gVariableCache;
  if (c.Working == nullptr || Index >= CopyCount(c.Working)) return EFI_NOT_READY;
  VariableCacheEntry &entry = c.Working[Index];
  if (Bytes.empty()) {
    ClearCacheEntry(&entry);
    return EFI_SUCCESS;
  }
  return SetCacheEntry(&entry, Bytes.data(), Bytes.size(), DeclaredVariableSize(Index));
}

VOID RefreshWorkingCopy(UINT32 Index) { RefreshCacheEntry(Index); }

EFI_STATUS ReloadWorkingCopy() { return LoadVariableCache(StandardDefaultCopy()); }

}  // namespace vexo
