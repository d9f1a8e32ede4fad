// The boot services table: each EFIAPI function finds the current platform and hands the call
// to the component that owns it. Calls that can signal events dispatch the notify functions
// the TPL allows before returning, as the firmware does when it restores its TPL.
#include "ServiceTables.h"

#include "Clock.h"
#include "Crc32.h"
#include "EventManager.h"
#include "HandleDatabase.h"
#include "ImageServices.h"
#include "Platform.h"
#include "Pool.h"

#include <uefi/EventGroup.h>

#include <cstdio>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vexo::host {
namespace {

// Aborts instead of returning an error, since some services return nothing and could not report
// one. The reference is fetched anew on each call, so the same table serves whichever platform is
// current.
Platform &P() {
  Platform *platform = Platform::Current();
  if (platform == nullptr) {
    std::fprintf(stderr, "vexo platform: a boot service was called with no platform alive\n");
    std::abort();
  }
  return *platform;
}

// The argument is evaluated first, so the wrapped operation is complete before any notify function
// runs. Dispatching happens on failure too, and the status passes through unchanged.
EFI_STATUS Dispatched(EFI_STATUS status) {
  P().Events().DispatchPending();
  return status;
}

EFI_TPL EFIAPI RaiseTPL(EFI_TPL NewTpl) { return P().Events().RaiseTpl(NewTpl); }
VOID EFIAPI RestoreTPL(EFI_TPL OldTpl) { P().Events().RestoreTpl(OldTpl); }

// Like most functions here, this passes its arguments on unchecked, so bad sizes, types and null
// pointers are for the component to judge. A check belongs here only when the wrapper itself uses
// the pointer.
EFI_STATUS EFIAPI AllocatePages(EFI_ALLOCATE_TYPE Type, EFI_MEMORY_TYPE MemoryType, UINTN Pages,
                                EFI_PHYSICAL_ADDRESS *Memory) {
  return P().GetPool().AllocatePages(Type, MemoryType, Pages, Memory);
}
EFI_STATUS EFIAPI FreePages(EFI_PHYSICAL_ADDRESS Memory, UINTN Pages) { return P().GetPool().FreePages(Memory, Pages); }
EFI_STATUS EFIAPI GetMemoryMap(UINTN *MemoryMapSize, EFI_MEMORY_DESCRIPTOR *MemoryMap, UINTN *MapKey,
                               UINTN *DescriptorSize, UINT32 *DescriptorVersion) {
  return P().GetPool().GetMemoryMap(MemoryMapSize, MemoryMap, MapKey, DescriptorSize, DescriptorVersion);
}
EFI_STATUS EFIAPI AllocatePool(EFI_MEMORY_TYPE PoolType, UINTN Size, VOID **Buffer) {
  return P().GetPool().Allocate(PoolType, Size, Buffer);
}
EFI_STATUS EFIAPI FreePool(VOID *Buffer) { return P().GetPool().Free(Buffer); }

// Shares EventManager::CreateEvent with CreateEventEx; the null group marks an event that belongs
// to no group.
EFI_STATUS EFIAPI CreateEvent(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction, VOID *NotifyContext,
                              EFI_EVENT *Event) {
  return P().Events().CreateEvent(Type, NotifyTpl, NotifyFunction, NotifyContext, nullptr, Event);
}
EFI_STATUS EFIAPI CreateEventEx(UINT32 Type, EFI_TPL NotifyTpl, EFI_EVENT_NOTIFY NotifyFunction,
                                const VOID *NotifyContext, const EFI_GUID *EventGroup, EFI_EVENT *Event) {
  return P().Events().CreateEvent(Type, NotifyTpl, NotifyFunction, NotifyContext, EventGroup, Event);
}
EFI_STATUS EFIAPI SetTimer(EFI_EVENT Event, EFI_TIMER_DELAY Type, UINT64 TriggerTime) {
  return P().Events().SetTimer(Event, Type, TriggerTime);
}
EFI_STATUS EFIAPI WaitForEvent(UINTN NumberOfEvents, EFI_EVENT *Event, UINTN *Index) {
  return P().Events().Wait(NumberOfEvents, Event, Index);
}
// Signalling and running are separate steps: Signal marks the event, and Dispatched then runs what
// the current TPL allows. A caller at a low enough TPL sees the effects of the notify function
// when this returns.
EFI_STATUS EFIAPI SignalEvent(EFI_EVENT Event) { return Dispatched(P().Events().Signal(Event)); }
EFI_STATUS EFIAPI CloseEvent(EFI_EVENT Event) { return P().Events().Close(Event); }
EFI_STATUS EFIAPI CheckEvent(EFI_EVENT Event) { return P().Events().Check(Event); }

// A new interface can signal events registered through RegisterProtocolNotify, so their notify
// functions get a chance to run before the caller continues. Reinstalling does the same.
EFI_STATUS EFIAPI InstallProtocolInterface(EFI_HANDLE *Handle, EFI_GUID *Protocol, EFI_INTERFACE_TYPE InterfaceType,
                                           VOID *Interface) {
  return Dispatched(P().Handles().InstallProtocolInterface(Handle, Protocol, InterfaceType, Interface));
}
EFI_STATUS EFIAPI ReinstallProtocolInterface(EFI_HANDLE Handle, EFI_GUID *Protocol, VOID *OldInterface,
                                             VOID *NewInterface) {
  return Dispatched(P().Handles().ReinstallProtocolInterface(Handle, Protocol, OldInterface, NewInterface));
}
// Returns straight from the handle database: protocol notifications concern installs and
// reinstalls, so no dispatch is made here.
EFI_STATUS EFIAPI UninstallProtocolInterface(EFI_HANDLE Handle, EFI_GUID *Protocol, VOID *Interface) {
  return P().Handles().UninstallProtocolInterface(Handle, Protocol, Interface);
}
EFI_STATUS EFIAPI HandleProtocol(EFI_HANDLE Handle, EFI_GUID *Protocol, VOID **Interface) {
  return P().Handles().HandleProtocol(Handle, Protocol, Interface);
}
EFI_STATUS EFIAPI RegisterProtocolNotify(EFI_GUID *Protocol, EFI_EVENT Event, VOID **Registration) {
  return P().Handles().RegisterProtocolNotify(Protocol, Event, Registration);
}
EFI_STATUS EFIAPI LocateHandle(EFI_LOCATE_SEARCH_TYPE SearchType, EFI_GUID *Protocol, VOID *SearchKey,
                               UINTN *BufferSize, EFI_HANDLE *Buffer) {
  return P().Handles().LocateHandle(SearchType, Protocol, SearchKey, BufferSize, Buffer);
}
EFI_STATUS EFIAPI LocateDevicePath(EFI_GUID *Protocol, EFI_DEVICE_PATH_PROTOCOL **DevicePath, EFI_HANDLE *Device) {
  return P().Handles().LocateDevicePath(Protocol, DevicePath, Device);
}
EFI_STATUS EFIAPI InstallConfigurationTable(EFI_GUID *Guid, VOID *Table) {
  // Checked here because the GUID is dereferenced to pass it on. A null Table is let through,
  // since in UEFI that is how an entry is removed.
  if (Guid == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  // Changing a configuration table signals the event group named by its GUID in UEFI, hence the
  // dispatch.
  return Dispatched(P().InstallConfigurationTable(*Guid, Table));
}

EFI_STATUS EFIAPI LoadImage(BOOLEAN BootPolicy, EFI_HANDLE ParentImageHandle, EFI_DEVICE_PATH_PROTOCOL *DevicePath,
                            VOID *SourceBuffer, UINTN SourceSize, EFI_HANDLE *ImageHandle) {
  // Image support is optional on a platform: without an ImageServices component, each of the four
  // image calls returns EFI_UNSUPPORTED and touches none of its output arguments.
  ImageServices *images = P().GetImageServices();
  return images == nullptr ? EFI_UNSUPPORTED
                           : images->LoadImage(BootPolicy, ParentImageHandle, DevicePath, SourceBuffer, SourceSize,
                                               ImageHandle);
}
EFI_STATUS EFIAPI StartImage(EFI_HANDLE ImageHandle, UINTN *ExitDataSize, CHAR16 **ExitData) {
  ImageServices *images = P().GetImageServices();
  return images == nullptr ? EFI_UNSUPPORTED : images->StartImage(ImageHandle, ExitDataSize, ExitData);
}
EFI_STATUS EFIAPI Exit(EFI_HANDLE ImageHandle, EFI_STATUS ExitStatus, UINTN ExitDataSize, CHAR16 *ExitData) {
  ImageServices *images = P().GetImageServices();
  return images == nullptr ? EFI_UNSUPPORTED : images->Exit(ImageHandle, ExitStatus, ExitDataSize, ExitData);
}
EFI_STATUS EFIAPI UnloadImage(EFI_HANDLE ImageHandle) {
  ImageServices *images = P().GetImageServices();
  return images == nullptr ? EFI_UNSUPPORTED : images->UnloadImage(ImageHandle);
}

// Signals the exit-boot-services group; the host keeps its services running afterwards.
EFI_STATUS EFIAPI ExitBootServices(EFI_HANDLE ImageHandle, UINTN MapKey) {
  // Neither argument is looked at, so an outdated MapKey succeeds like a current one. The group is
  // signalled first and dispatched next, which lets its notify functions run before the caller
  // gets EFI_SUCCESS.
  P().Events().SignalGroup(EFI_EVENT_GROUP_EXIT_BOOT_SERVICES);
  return Dispatched(EFI_SUCCESS);
}

// Hands out the count and then raises it, so the first call of a boot gets 0 and the second 1. A
// null Count is turned away first and uses up no number.
EFI_STATUS EFIAPI GetNextMonotonicCount(UINT64 *Count) {
  if (Count == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Count = MonotonicCounter()++;
  return EFI_SUCCESS;
}

// The clock does the waiting, and events that timers signalled meanwhile are dispatched before the
// return. The status is EFI_SUCCESS for any length, 0 included.
EFI_STATUS EFIAPI Stall(UINTN Microseconds) {
  P().GetClock().Stall(Microseconds);
  return Dispatched(EFI_SUCCESS);
}

// Accepted and ignored: nothing on the host resets the board when a watchdog runs out.
EFI_STATUS EFIAPI SetWatchdogTimer(UINTN Timeout, UINT64 WatchdogCode, UINTN DataSize, CHAR16 *WatchdogData) {
  return EFI_SUCCESS;
}

// Only the controller handle reaches the handle database. The driver list, the remaining path and
// Recursive have no influence on the result, and DisconnectController likewise drops its driver
// and child handles.
EFI_STATUS EFIAPI ConnectController(EFI_HANDLE ControllerHandle, EFI_HANDLE *DriverImageHandle,
                                    EFI_DEVICE_PATH_PROTOCOL *RemainingDevicePath, BOOLEAN Recursive) {
  return P().Handles().ConnectController(ControllerHandle);
}
EFI_STATUS EFIAPI DisconnectController(EFI_HANDLE ControllerHandle, EFI_HANDLE DriverImageHandle,
                                       EFI_HANDLE ChildHandle) {
  return P().Handles().DisconnectController(ControllerHandle);
}

EFI_STATUS EFIAPI OpenProtocol(EFI_HANDLE Handle, EFI_GUID *Protocol, VOID **Interface, EFI_HANDLE AgentHandle,
                               EFI_HANDLE ControllerHandle, UINT32 Attributes) {
  return P().Handles().OpenProtocol(Handle, Protocol, Interface, AgentHandle, ControllerHandle, Attributes);
}
// Handle, protocol, agent and controller together identify an opening, so a caller must pass the
// same four it gave OpenProtocol.
EFI_STATUS EFIAPI CloseProtocol(EFI_HANDLE Handle, EFI_GUID *Protocol, EFI_HANDLE AgentHandle,
                                EFI_HANDLE ControllerHandle) {
  return P().Handles().CloseProtocol(Handle, Protocol, AgentHandle, ControllerHandle);
}
EFI_STATUS EFIAPI OpenProtocolInformation(EFI_HANDLE Handle, EFI_GUID *Protocol,
                                          EFI_OPEN_PROTOCOL_INFORMATION_ENTRY **EntryBuffer, UINTN *EntryCount) {
  return P().Handles().OpenProtocolInformation(Handle, Protocol, EntryBuffer, EntryCount);
}
EFI_STATUS EFIAPI ProtocolsPerHandle(EFI_HANDLE Handle, EFI_GUID ***ProtocolBuffer, UINTN *ProtocolBufferCount) {
  return P().Handles().ProtocolsPerHandle(Handle, ProtocolBuffer, ProtocolBufferCount);
}
// Unlike LocateHandle, where the caller brings the buffer and its size, the handle array is
// allocated for the caller, who releases it with FreePool.
EFI_STATUS EFIAPI LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE SearchType, EFI_GUID *Protocol, VOID *SearchKey,
                                     UINTN *NoHandles, EFI_HANDLE **Buffer) {
  return P().Handles().LocateHandleBuffer(SearchType, Protocol, SearchKey, NoHandles, Buffer);
}
EFI_STATUS EFIAPI LocateProtocol(EFI_GUID *Protocol, VOID *Registration, VOID **Interface) {
  return P().Handles().LocateProtocol(Protocol, Registration, Interface);
}

// Reads GUID/interface pairs up to the NULL GUID; false when the list is longer than the bound.
bool ReadPairs(__builtin_ms_va_list &args, std::vector<ProtocolPair> &pairs) {
  for (;;) {
    // The GUID is read alone and tested before its interface, because the closing NULL has no
    // interface after it. Reading both at once would take an argument the caller did not pass.
    auto *guid = __builtin_va_arg(args, EFI_GUID *);
    if (guid == nullptr) {
      return true;
    }
    // Tested after the GUID is read, so a list of exactly kMaxMultiplePairs pairs and its NULL
    // still passes; one more GUID fails. The bound also limits how far a list with no NULL is
    // read.
    if (pairs.size() == HandleDatabase::kMaxMultiplePairs) {
      return false;
    }
    auto *interface = __builtin_va_arg(args, VOID *);
    pairs.push_back(ProtocolPair{guid, interface});
  }
}

EFI_STATUS EFIAPI InstallMultipleProtocolInterfaces(EFI_HANDLE *Handle, ...) {
  std::vector<ProtocolPair> pairs;
  // EFIAPI functions use the Microsoft x64 calling convention, so the arguments need the matching
  // ms_va_list. The ordinary va_list of a System V host would look for them in the wrong places.
  __builtin_ms_va_list args;
  __builtin_ms_va_start(args, Handle);
  bool complete = ReadPairs(args, pairs);
  // Ends the list before either return, as every va_start needs its va_end in the same function.
  __builtin_ms_va_end(args);
  // All pairs are collected before the handle database is called, so a list that is too long is
  // refused with nothing installed. An empty list is not refused here; it goes on as an empty
  // vector.
  if (!complete) {
    return EFI_INVALID_PARAMETER;
  }
  return Dispatched(P().Handles().InstallMultiple(Handle, pairs));
}

// Takes the handle by value, where the install call takes a pointer because it may have to create
// the handle. The list is read under the same rules and bound.
EFI_STATUS EFIAPI UninstallMultipleProtocolInterfaces(EFI_HANDLE Handle, ...) {
  std::vector<ProtocolPair> pairs;
  __builtin_ms_va_list args;
  __builtin_ms_va_start(args, Handle);
  bool complete = ReadPairs(args, pairs);
  __builtin_ms_va_end(args);
  if (!complete) {
    return EFI_INVALID_PARAMETER;
  }
  return Dispatched(P().Handles().UninstallMultiple(Handle, pairs));
}

// Zero bytes is an error and not a checksum of nothing, and on any error the output is left as it
// was.
EFI_STATUS EFIAPI CalculateCrc32(VOID *Data, UINTN DataSize, UINT32 *Crc32Out) {
  if (Data == nullptr || DataSize == 0 || Crc32Out == nullptr) {
    return EFI_INVALID_PARAMETER;
  }
  *Crc32Out = Crc32(Data, DataSize);
  return EFI_SUCCESS;
}

// Uses memmove because CopyMem must cope with overlapping buffers. The length test keeps null
// pointers away from memmove, which does not allow them even for zero bytes.
VOID EFIAPI CopyMem(VOID *Destination, VOID *Source, UINTN Length) {
  if (Length != 0) {
    std::memmove(Destination, Source, Length);
  }
}

// Size comes before Value here, the reverse of memset, so the two are swapped in the call. As in
// CopyMem, a size of zero leaves the pointer unused.
VOID EFIAPI SetMem(VOID *Buffer, UINTN Size, UINT8 Value) {
  if (Size != 0) {
    std::memset(Buffer, Value, Size);
  }
}

}  // namespace

namespace {
// The monotonic count belongs to one boot: a Platform per boot, so a test's count never leaks
// into the next one.
struct MonotonicCount {
  UINT64 value = 0;
};
}  // namespace

// Needs a current platform. The first use attaches a zeroed count to it, and later calls find that
// same object, so a new Platform starts again at 0. The reference points into the platform's
// object and must not be kept past the platform's life.
UINT64 &MonotonicCounter() {
  Platform &platform = *Platform::Current();
  if (MonotonicCount *count = platform.Find<MonotonicCount>()) return count->value;
  return platform.Attach(std::make_unique<MonotonicCount>()).value;
}

// Sets the service pointers and the reserved slot but not the table header, which stays with the
// caller. Assigning by name keeps this independent of the order in the struct. A service added
// above is reachable by callers only once it is assigned here too.
void FillBootServices(EFI_BOOT_SERVICES &t) {
  t.RaiseTPL = RaiseTPL;
  t.RestoreTPL = RestoreTPL;
  t.AllocatePages = AllocatePages;
  t.FreePages = FreePages;
  t.GetMemoryMap = GetMemoryMap;
  t.AllocatePool = AllocatePool;
  t.FreePool = FreePool;
  t.CreateEvent = CreateEvent;
  t.SetTimer = SetTimer;
  t.WaitForEvent = WaitForEvent;
  t.SignalEvent = SignalEvent;
  t.CloseEvent = CloseEvent;
  t.CheckEvent = CheckEvent;
  t.InstallProtocolInterface = InstallProtocolInterface;
  t.ReinstallProtocolInterface = ReinstallProtocolInterface;
  t.UninstallProtocolInterface = UninstallProtocolInterface;
  t.HandleProtocol = HandleProtocol;
  t.Reserved = nullptr;
  t.RegisterProtocolNotify = RegisterProtocolNotify;
  t.LocateHandle = LocateHandle;
  t.LocateDevicePath = LocateDevicePath;
  t.InstallConfigurationTable = InstallConfigurationTable;
  t.LoadImage = LoadImage;
  t.StartImage = StartImage;
  t.Exit = Exit;
  t.UnloadImage = UnloadImage;
  t.ExitBootServices = ExitBootServices;
  t.GetNextMonotonicCount = GetNextMonotonicCount;
  t.Stall = Stall;
  t.SetWatchdogTimer = SetWatchdogTimer;
  t.ConnectController = ConnectController;
  t.DisconnectController = DisconnectController;
  t.OpenProtocol = OpenProtocol;
  t.CloseProtocol = CloseProtocol;
  t.OpenProtocolInformation = OpenProtocolInformation;
  t.ProtocolsPerHandle = ProtocolsPerHandle;
  t.LocateHandleBuffer = LocateHandleBuffer;
  t.LocateProtocol = LocateProtocol;
  t.InstallMultipleProtocolInterfaces = InstallMultipleProtocolInterfaces;
  t.UninstallMultipleProtocolInterfaces = UninstallMultipleProtocolInterfaces;
  t.CalculateCrc32 = CalculateCrc32;
  t.CopyMem = CopyMem;
  t.SetMem = SetMem;
  t.CreateEventEx = CreateEventEx;
}

}  // namespace vexo::host
