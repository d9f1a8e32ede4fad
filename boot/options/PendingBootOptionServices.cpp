// Placeholders for the services of BootOptionServices.h whose owners are not built yet.
#include "boot/options/BootOptionServices.h"

#include <uefi/GlobalVariable.h>

#include "engine/core/Memory.h"

namespace vexo {
namespace {

constexpr EFI_GUID kLegacyDevOrderGuid = {
    0xa56074db, 0x65fe, 0x45f7, {0xbd, 0x21, 0x2d, 0x2b, 0xdd, 0x8e, 0x96, 0x52}};

}  // namespace

// TODO(RepairDriverHealth): driver health is not built yet; nothing can be repaired.
EFI_STATUS RepairDriverHealth(const EFI_DEVICE_PATH_PROTOCOL *) { return EFI_UNSUPPORTED; }

// TODO(SetBbsPriorities): legacy priorities are not built yet.
EFI_STATUS SetBbsPriorities(const UINT16 *, UINTN) { return EFI_SUCCESS; }

// TODO(PutBbsDeviceFirst): legacy priorities are not built yet.
EFI_STATUS PutBbsDeviceFirst(const BootOptionRecord &, UINT16) { return EFI_SUCCESS; }

// TODO(RebuildLegacyDevOrder): legacy device orders are not built yet.
EFI_STATUS RebuildLegacyDevOrder() { return EFI_SUCCESS; }

// TODO(PrepareGraphicalConsole): the graphical session is not built yet.
VOID PrepareGraphicalConsole() {}

// TODO(ReadCachedValue): until the variable cache exists, the working copy of an order is the
// stored variable itself.
BOOLEAN ReadWorkingCopy(UINT32 Index, std::vector<UINT8> *Bytes) {
  const CHAR16 *name = nullptr;
  const EFI_GUID *guid = &EFI_GLOBAL_VARIABLE;
  switch (Index) {
    case kCacheBootOrder: name = u"BootOrder"; break;
    case kCacheDriverOrder: name = u"DriverOrder"; break;
    case kCacheLegacyDevOrder: name = u"LegacyDevOrder"; guid = &kLegacyDevOrderGuid; break;
    default: return FALSE;
  }
  UINTN size = 0;
  UINT8 *data = static_cast<UINT8 *>(ReadVariableAlloc(name, guid, nullptr, &size));
  if (data == nullptr) return FALSE;
  Bytes->assign(data, data + size);
  FreeAndClear(&data);
  return TRUE;
}

// TODO(LoadVariableCache): no working copy to refresh until the variable cache exists.
VOID RefreshWorkingCopy(UINT32) {}

// TODO(LoadVariableCache): no working copy to reload until the variable cache exists.
EFI_STATUS ReloadWorkingCopy() { return EFI_SUCCESS; }

}  // namespace vexo
