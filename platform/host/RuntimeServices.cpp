// The runtime services table: time, variables, reset; each routes to Platform::Current().
#include "ServiceTables.h"

#include "Clock.h"
#include "Platform.h"
#include "StatusCodeLog.h"
#include "VariableStore.h"

#include <cstdio>
#include <cstdlib>

namespace vexo::host {
namespace {

// Looks the platform up again on each call, so the functions in the table follow whichever one is
// current at that moment. The result is a reference and needs a live object, so with none the
// process stops here and no error status is returned.
Platform &P() {
  Platform *platform = Platform::Current();
  if (platform == nullptr) {
    std::fprintf(stderr, "vexo platform: a runtime service was called with no platform alive\n");
    std::abort();
  }
  return *platform;
}

// Arguments pass through unchecked, and the clock's status is the caller's result.
EFI_STATUS EFIAPI GetTime(EFI_TIME *Time, EFI_TIME_CAPABILITIES *Capabilities) {
  return P().GetClock().GetTime(Time, Capabilities);
}
EFI_STATUS EFIAPI SetTime(EFI_TIME *Time) { return P().GetClock().SetTime(Time); }
EFI_STATUS EFIAPI GetWakeupTime(BOOLEAN *Enabled, BOOLEAN *Pending, EFI_TIME *Time) {
  return P().GetClock().GetWakeupTime(Enabled, Pending, Time);
}
EFI_STATUS EFIAPI SetWakeupTime(BOOLEAN Enable, EFI_TIME *Time) { return P().GetClock().SetWakeupTime(Enable, Time); }

// The host never leaves boot time, so there is no virtual address change.
EFI_STATUS EFIAPI SetVirtualAddressMap(UINTN MemoryMapSize, UINTN DescriptorSize, UINT32 DescriptorVersion,
                                       EFI_MEMORY_DESCRIPTOR *VirtualMap) {
  return EFI_UNSUPPORTED;
}
EFI_STATUS EFIAPI ConvertPointer(UINTN DebugDisposition, VOID **Address) { return EFI_UNSUPPORTED; }

// The store does the argument checks. A buffer that is too small leaves the needed size in
// *DataSize, so callers can ask first and fetch second.
EFI_STATUS EFIAPI GetVariable(CHAR16 *VariableName, EFI_GUID *VendorGuid, UINT32 *Attributes, UINTN *DataSize,
                              VOID *Data) {
  return P().Variables().Get(VariableName, VendorGuid, Attributes, DataSize, Data);
}
// A walk starts with an empty name; each call then passes back the name and GUID it last received,
// until EFI_NOT_FOUND ends it.
EFI_STATUS EFIAPI GetNextVariableName(UINTN *VariableNameSize, CHAR16 *VariableName, EFI_GUID *VendorGuid) {
  return P().Variables().GetNextName(VariableNameSize, VariableName, VendorGuid);
}
// This is also the way to delete: a DataSize of 0 without the append attribute removes the
// variable.
EFI_STATUS EFIAPI SetVariable(CHAR16 *VariableName, EFI_GUID *VendorGuid, UINT32 Attributes, UINTN DataSize,
                              VOID *Data) {
  return P().Variables().Set(VariableName, VendorGuid, Attributes, DataSize, Data);
}
EFI_STATUS EFIAPI QueryVariableInfo(UINT32 Attributes, UINT64 *MaximumVariableStorageSize,
                                    UINT64 *RemainingVariableStorageSize, UINT64 *MaximumVariableSize) {
  return P().Variables().QueryInfo(Attributes, MaximumVariableStorageSize, RemainingVariableStorageSize,
                                   MaximumVariableSize);
}

EFI_STATUS EFIAPI GetNextHighMonotonicCount(UINT32 *HighCount) {
  if (HighCount == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // A reference, so the assignment below changes the counter that GetNextMonotonicCount shares.
  UINT64 &counter = MonotonicCounter();
  // Raises the high half by one and clears the low half: 0x0000000100000005 becomes
  // 0x0000000200000000. Clearing loses less than the 2^32 just added, so the count still moves
  // forward.
  counter = ((counter >> 32) + 1) << 32;
  *HighCount = (UINT32)(counter >> 32);
  return EFI_SUCCESS;
}

// Never returns: unwinds to whoever runs the boot (the simulator reboots, a test observes it).
VOID EFIAPI ResetSystem(EFI_RESET_TYPE ResetType, EFI_STATUS ResetStatus, UINTN DataSize, VOID *ResetData) {
  char line[80];
  std::snprintf(line, sizeof(line), "ResetSystem type %d status 0x%llX", (int)ResetType,
                (unsigned long long)ResetStatus);
  // Logged before the throw, so the record is already in the log when the exception is caught.
  P().StatusCodes().Warn(line);
  // Carries the type and status only; DataSize and ResetData are dropped. The exception passes
  // through the frames of the calling code, so these must allow unwinding.
  throw PlatformReset{ResetType, ResetStatus};
}

EFI_STATUS EFIAPI UpdateCapsule(EFI_CAPSULE_HEADER **CapsuleHeaderArray, UINTN CapsuleCount,
                                EFI_PHYSICAL_ADDRESS ScatterGatherList) {
  return EFI_UNSUPPORTED;
}
// The output parameters are left untouched, so a caller must look at the status before reading
// them.
EFI_STATUS EFIAPI QueryCapsuleCapabilities(EFI_CAPSULE_HEADER **CapsuleHeaderArray, UINTN CapsuleCount,
                                           UINT64 *MaximumCapsuleSize, EFI_RESET_TYPE *ResetType) {
  return EFI_UNSUPPORTED;
}

}  // namespace

// Sets the function pointers and nothing else, so the table's header stays as the caller left it.
// No platform has to exist yet; one is needed only when a service that uses it is called.
void FillRuntimeServices(EFI_RUNTIME_SERVICES &t) {
  t.GetTime = GetTime;
  t.SetTime = SetTime;
  t.GetWakeupTime = GetWakeupTime;
  t.SetWakeupTime = SetWakeupTime;
  t.SetVirtualAddressMap = SetVirtualAddressMap;
  t.ConvertPointer = ConvertPointer;
  t.GetVariable = GetVariable;
  t.GetNextVariableName = GetNextVariableName;
  t.SetVariable = SetVariable;
  t.GetNextHighMonotonicCount = GetNextHighMonotonicCount;
  t.ResetSystem = ResetSystem;
  t.UpdateCapsule = UpdateCapsule;
  t.QueryCapsuleCapabilities = QueryCapsuleCapabilities;
  t.QueryVariableInfo = QueryVariableInfo;
}

}  // namespace vexo::host
