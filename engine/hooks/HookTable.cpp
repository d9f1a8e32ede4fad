/*
 * Holds the constant table that ties each hook id to its routines. One array per list comes first,
 * and the groups then view these arrays as spans, so lists can be shared between ids. The table is
 * checked while compiling, and at run time it is only searched. A dispatcher gets it from
 * HookTable and looks up its group with FindHook.
 */
#include "engine/hooks/HookTable.h"

#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

using enum HookId;
using K = HookKind;

// Array order is call order. Each function name converts to a HookRoutine through the constructor
// that fits its signature, which also sets its Kind.
constexpr HookRoutine kConsoleReady[] = {DrawQuietBootLogo, DrawBootScreenBadge, HandleResetRequest,
                                         DrawUhdScreenLogo, SignalConsoleInputReady, DrawBootScreenBadgeLarge};
// Both routines run and RunPostStartHook ORs their answers.
constexpr HookRoutine kPostStart[] = {CheckUserPasswordAtBoot, RegisterHddSecurityNotify};
constexpr HookRoutine kBeforeSetup[] = {CheckSetupPassword, RenameHardDriveBootOptions, CallSetupEntryProtocol};
// Shared by many groups below, so a routine added here would run at all of those hooks. To extend
// a single hook, give it an array of its own.
constexpr HookRoutine kEmptyOnly[] = {EmptyMethod};
constexpr HookRoutine kDriverEntry[] = {SetTextModeDefaults, InstallBootFlowStateProtocol};
constexpr HookRoutine kMapKeyAction[] = {MapKeyToAction};
constexpr HookRoutine kCheckPostKeys[] = {CheckPostHotKeys, CallPostKeyProtocol};
constexpr HookRoutine kBeforeLegacyBoot[] = {EmptyMethod, ChooseScreenMode, ClearLegacyAcpiCopy};
constexpr HookRoutine kAfterLegacyBoot[] = {EmptyMethod, ReplayBbsBootCurrent};
// ChooseScreenMode is also listed for the legacy boot path, so a change to it affects both ways of
// booting.
constexpr HookRoutine kBeforeEfiBoot[] = {CancelLogoTimer, ChooseScreenMode, CopyEntryPointsToLegacyRegion,
                                          CallEfiBootProtocolBefore, LaunchDiskBootManager};
constexpr HookRoutine kAfterEfiBoot[] = {EmptyMethod, CallEfiBootProtocolAfter};
constexpr HookRoutine kAfterSave[] = {EmptyMethod, CountSettingsUpdate};
constexpr HookRoutine kDefaultsLoaded[] = {EmptyMethod, UpdateSecureVarPresent, LoadTpmSetupValues};
// Serves the four reserved one-argument ids, whose dispatch therefore answers 0.
constexpr HookRoutine kReturnZero[] = {ReturnZeroStub};
constexpr HookRoutine kEncodePassword[] = {RunEncodeSetupPassword};
constexpr HookRoutine kEngineOptions[] = {GetEngineOptionFlags};
constexpr HookRoutine kChangesDiscarded[] = {EmptyMethod, UpdateSecureVarPresent};
constexpr HookRoutine kBootMenuSelection[] = {MarkBbsPopupCalled};
constexpr HookRoutine kLoadDefaults[] = {RunLoadValueSet};
constexpr HookRoutine kBeforeReset[] = {ClearCmosResetFlag, EmptyMethod, EmptyMethod, EmptyMethod, EnableSataSsp};
constexpr HookRoutine kMapPointer[] = {MapPointerActionCode};
constexpr HookRoutine kSetupDataReady[] = {HideBootFlowPages, LoadCpuSpecificSetupFamily80,
                                           LoadCpuSpecificSetupFamily81};
// SignalConsoleInputReady is in kConsoleReady too, so it can run at both hooks and must bear being
// called again.
constexpr HookRoutine kPostLogoDrawn[] = {EmptyMethod, SignalConsoleInputReady};
constexpr HookRoutine kEmptyTwoArguments[] = {EmptyMethod2};
constexpr HookRoutine kSetupEntered[] = {EmptyMethod, EmptyMethod, PrepareCsmPolicy, InstallSetupVariableAccess};

// Rows stand in ascending id order, and the Kind column has to match the shape that the hook's
// dispatcher asks for. A row with {} still counts as a group: FindHook finds it, nothing runs, and
// the caller's default is not used.
constexpr HookGroup kHookTable[] = {
    {HOOK_CONSOLE_READY, K::Plain, kConsoleReady},
    {HOOK_POST_START, K::PostStart, kPostStart},
    {HOOK_BEFORE_SETUP, K::Plain, kBeforeSetup},
    {HOOK_BEFORE_BOOT, K::Plain, kEmptyOnly},
    {HOOK_DRIVER_ENTRY, K::Plain, kDriverEntry},
    {HOOK_HANDSHAKE_START, K::Plain, kEmptyOnly},
    {HOOK_MAP_KEY_ACTION, K::MapKey, kMapKeyAction},
    {HOOK_CHECK_POST_KEYS, K::TwoArguments, kCheckPostKeys},
    {HOOK_BEFORE_LEGACY_BOOT, K::Plain, kBeforeLegacyBoot},
    {HOOK_AFTER_LEGACY_BOOT, K::Plain, kAfterLegacyBoot},
    {HOOK_BEFORE_EFI_BOOT, K::Plain, kBeforeEfiBoot},
    {HOOK_AFTER_EFI_BOOT, K::Plain, kAfterEfiBoot},
    {HOOK_AFTER_SAVE, K::Plain, kAfterSave},
    {HOOK_DEFAULTS_LOADED, K::Plain, kDefaultsLoaded},
    {HOOK_TIMEOUT_TICK, K::Plain, kEmptyOnly},
    {HOOK_RESERVED_10, K::OneArgument, kReturnZero},
    {HOOK_RESERVED_11, K::OneArgument, kReturnZero},
    {HOOK_RESERVED_12, K::OneArgument, kReturnZero},
    {HOOK_RESERVED_13, K::OneArgument, kReturnZero},
    {HOOK_ENCODE_PASSWORD, K::TwoArguments, kEncodePassword},
    {HOOK_GET_ENGINE_OPTIONS, K::EngineOptions, kEngineOptions},
    {HOOK_INVALID_KEY, K::Plain, kEmptyOnly},
    {HOOK_USER_DEFAULTS_RESTORED, K::Plain, kEmptyOnly},
    {HOOK_DEFAULTS_READY, K::Plain, kEmptyOnly},
    {HOOK_CHANGES_DISCARDED, K::Plain, kChangesDiscarded},
    {HOOK_VALUE_CHANGED, K::Plain, kEmptyOnly},
    {HOOK_RESERVED_1B, K::Plain, {}},
    {HOOK_BOOT_MENU_SELECTION, K::Plain, kBootMenuSelection},
    {HOOK_LOAD_DEFAULTS, K::TwoArguments, kLoadDefaults},
    {HOOK_BEFORE_RESET, K::Plain, kBeforeReset},
    {HOOK_MAP_POINTER_ACTION, K::MapPointer, kMapPointer},
    {HOOK_BOOT_MENU_ENTRY, K::Plain, kEmptyOnly},
    {HOOK_CONSOLE_INIT_END, K::Plain, kEmptyOnly},
    {HOOK_SETUP_DATA_READY, K::Plain, kSetupDataReady},
    {HOOK_POST_LOGO_DRAWN, K::Plain, kPostLogoDrawn},
    {HOOK_RESERVED_24, K::TwoArguments, kEmptyTwoArguments},
    {HOOK_LEAVE_QUIET_BOOT, K::Plain, kEmptyOnly},
    {HOOK_SETUP_ENTERED, K::Plain, kSetupEntered},
    {HOOK_RESERVED_27, K::Plain, {}},
};

// Every id once, in ascending order, and every routine in the shape of its group.
constexpr bool TableIsWellFormed() {
  UINT32 expected = kFirstHookId;
  for (const HookGroup &group : kHookTable) {
    // The expected id grows by one per row, so a gap, a duplicate or a swap fails at the first
    // wrong row. If 0xFFFF0003 followed 0xFFFF0001, the second row would be compared with
    // 0xFFFF0002 and rejected.
    if (static_cast<UINT32>(group.Id) != expected++) return false;
    for (const HookRoutine &routine : group.Routines) {
      // Without this check a routine of the wrong shape would build and then be silently passed
      // over by the dispatcher.
      if (routine.Kind != group.Kind) return false;
    }
  }
  // Catches rows missing at the end, which the loop alone cannot notice: after the last row the
  // counter must be one past kLastHookId.
  return expected == kLastHookId + 1;
}
// Raising kLastHookId for a new hook thus stops the build until the table has a row for it.
static_assert(TableIsWellFormed());

}  // namespace

// The view refers to static storage, so callers may keep it, and the groups found in it, for as
// long as the driver is loaded.
HookTableView HookTable() { return kHookTable; }

// A linear search for the first row with the id. It does not rely on the order, so it also works
// on tables that are partial or unsorted. The result points into the table's storage and is valid
// only as long as that is.
const HookGroup *FindHook(HookTableView Table, HookId Id) {
  for (const HookGroup &group : Table) {
    if (group.Id == Id) return &group;
  }
  return nullptr;
}

}  // namespace vexo
