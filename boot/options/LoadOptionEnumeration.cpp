// Enumeration of Boot#### and Driver#### into the two lists, and the lookups on them.
#include <uefi/GlobalVariable.h>

#include <set>

#include "boot/flow/BootFlowState.h"
#include "boot/flow/BootFlowTable.h"
#include "boot/options/BootOptionLists.h"
#include "boot/options/BootOptionServices.h"
#include "boot/options/DiskSizeSuffix.h"
#include "boot/options/KeyOptions.h"
#include "boot/options/LoadOptionParser.h"
#include "boot/options/VariableNameWalk.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"

namespace vexo {
namespace {


constexpr UINTN kBootNameBytes = 18;    // "Boot####" and its terminator
constexpr UINTN kDriverNameBytes = 22;  // "Driver####"

// Reads one load option under the global GUID and appends its record to List.
VOID AddLoadOption(const CHAR16 *Name, UINTN PrefixChars, bool IsBoot, std::vector<BootOptionRecord> *List) {
  BootOptionRecord record;
  // The number is parsed from the characters behind the prefix: 4 for "Boot", 6 for "Driver".
  if (!ParseOptionNumber(Name, PrefixChars, &record.OptionNumber)) return;
  UINTN size = 0;
  UINT8 *data = static_cast<UINT8 *>(ReadVariableAlloc(Name, &EFI_GLOBAL_VARIABLE, nullptr, &size));
  if (data == nullptr) return;
  const EFI_STATUS status = ParseLoadOption(data, size, &record);
  // The buffer is released before the status is checked, so a failed parse does not leak it. The
  // record is used afterwards and must not point into the buffer.
  FreeAndClear(&data);
  if (EFI_ERROR(status)) return;
  // Only boot options get the size suffix; driver descriptions stay as stored.
  if (IsBoot && !record.DevicePath.empty()) {
    AppendDiskSizeSuffix(&record.Description, record.Path(), record.DevicePath.size());
  }
  List->push_back(std::move(record));
}

// The first entry of the working "BootOrder" (else the stored one); FALSE when there is none.
BOOLEAN FirstBootOrderEntry(UINT16 *Number) {
  std::vector<UINT8> order;
  // A working copy too short for one entry counts as missing. The low byte comes first, so the
  // bytes 02 00 select option 2.
  if (ReadWorkingCopy(kCacheBootOrder, &order) && order.size() >= sizeof(UINT16)) {
    *Number = (UINT16)(order[0] | (order[1] << 8));
    return TRUE;
  }
  const std::vector<UINT16> stored = ReadStoredOrder(u"BootOrder");
  if (stored.empty()) return FALSE;
  *Number = stored[0];
  return TRUE;
}

BOOLEAN FastBootRequested() { return ReadBootFlowVariable() == Condition::FastBoot; }

}  // namespace

// Find results point into these vectors and are valid only until a list is changed or enumerated
// again.
BootOptionListState gBootOptions;

VOID ResetBootOptionListState() { gBootOptions = {}; }

EFI_STATUS EnumerateLoadOptions() {
  // Cleared before anything can fail, so an early error return leaves empty lists and not outdated
  // ones.
  gBootOptions = {};
  gHotKeys.Records.clear();

  EFI_UNICODE_COLLATION_PROTOCOL *collation = nullptr;
  EFI_STATUS status = LocateCollation(&collation);
  if (EFI_ERROR(status)) return status;

  // The fast path reads just the first option of the boot order. Driver and hot-key lists stay
  // empty, and no variable names are walked.
  const BOOLEAN fastPath = FastBootRequested();
  if (fastPath) {
    UINT16 first = 0;
    if (FirstBootOrderEntry(&first)) {
      const std::u16string name = OptionVariableName(u"Boot", first);
      AddLoadOption(name.c_str(), 4, true, &gBootOptions.Boot);
    }
  } else {
    // The vendor GUID of a name is not compared: the variable is read under the global GUID.
    WalkVariableNames([&](const CHAR16 *name, UINTN bytes) {
      // The byte count includes the terminator, so names of another length are dropped before the
      // costlier pattern match.
      if (bytes == kBootNameBytes && NameMatches(collation, name, u"boot[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
        AddLoadOption(name, 4, true, &gBootOptions.Boot);
      } else if (bytes == kDriverNameBytes &&
                 NameMatches(collation, name, u"Driver[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
        AddLoadOption(name, 6, false, &gBootOptions.Driver);
      } else if (bytes == kKeyNameBytes && NameMatches(collation, name, u"Key[0-9a-f][0-9a-f][0-9a-f][0-9a-f]")) {
        ReadKeyOption(name);
      }
    });
  }

  gBootOptions.BootMarker = ComputeDisabledMarker(gBootOptions.Boot);
  gBootOptions.DriverMarker = ComputeDisabledMarker(gBootOptions.Driver);
  gBootOptions.Boot.shrink_to_fit();
  gBootOptions.Driver.shrink_to_fit();
  gHotKeys.Records.shrink_to_fit();

  // After the fast path the lists hold one boot option at most. Rebuilding from them would drop
  // all other numbers from the stored "BootOrder" and delete "DriverOrder".
  if (!fastPath) {
    RebuildBootOrder();
    RebuildDriverOrder();
  }
  return EFI_SUCCESS;
}

// Finds the highest number not above kNoDisabledMarker that no option in List uses. If the two
// highest values are taken, the result is the third. The search ends at 0 so that the unsigned
// value cannot wrap around.
UINT16 ComputeDisabledMarker(const std::vector<BootOptionRecord> &List) {
  std::set<UINT16> used;
  for (const BootOptionRecord &record : List) used.insert(record.OptionNumber);
  UINT16 marker = kNoDisabledMarker;
  while (used.count(marker) != 0 && marker != 0) --marker;
  return marker;
}

// Returns the first record with this number, or nullptr. The caller may change the record in
// place, since it points into the global list.
BootOptionRecord *FindBootOption(UINT16 Number) {
  for (BootOptionRecord &record : gBootOptions.Boot) {
    if (record.OptionNumber == Number) return &record;
  }
  return nullptr;
}

BootOptionRecord *FindDriverOption(UINT16 Number) {
  for (BootOptionRecord &record : gBootOptions.Driver) {
    if (record.OptionNumber == Number) return &record;
  }
  return nullptr;
}

}  // namespace vexo
