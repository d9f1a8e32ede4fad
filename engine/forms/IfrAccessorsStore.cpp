// The accessors that reach past the forms model: a control's value re-read from its store, the
// defaults of driver varstores, and the calls into a question's driver.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "engine/cache/VariableCache.h"
#include "engine/cache/VariableStores.h"
#include "engine/callbacks/CallbackContext.h"
#include "engine/callbacks/ConfigAccessCallbacks.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/hii/HiiStrings.h"

namespace vexo {
namespace {

// Controls whose value ReadControlValue re-reads; dates and times only in normal storage.
bool HasStoredValue(const SetupControl &Control, const UINT8 *Op) {
  switch ((ControlType)Control.ControlType) {
    case ControlType::Date:
    // A date or time opcode too short to hold the flags byte at +13 reads as 0, which is
    // QF_DATE_STORAGE_NORMAL, so it counts as kept in normal storage.
    case ControlType::Time: return (QuestionFieldOr<UINT8>(Op, 13, 0) & EFI_QF_DATE_STORAGE) == QF_DATE_STORAGE_NORMAL;
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::OrderedList:
    case ControlType::String: return true;
    default: return false;
  }
}

bool IsDateOrTime(const SetupControl &Control) {
  return Control.ControlType == (UINT16)ControlType::Date || Control.ControlType == (UINT16)ControlType::Time;
}

}  // namespace

// Compares two copies of the same bytes: fresh from the backing store and working from the cache.
// A difference overwrites the cache quietly; equality leaves it alone and leads to the RETRIEVE
// callback of an interactive control, so one call does one or the other, not both.
EFI_STATUS ReadControlValue(SetupControl *Control) {
  if (Control == nullptr) return EFI_INVALID_PARAMETER;
  const UINT8 *op = QuestionOpcodeOf(Control);
  if (op == nullptr) return EFI_UNSUPPORTED;
  // A date or time kept in the clock has nothing to re-read and counts as success; a control type
  // without a value is unsupported.
  if (!HasStoredValue(*Control, op)) return IsDateOrTime(*Control) ? EFI_SUCCESS : EFI_UNSUPPORTED;
  const UINT32 offset = GetQuestionOffset(op, Control->HiiHandle);
  const UINTN width = GetQuestionStorageWidth(Control);
  if (width == 0) return EFI_UNSUPPORTED;

  UINT64 size = 0;
  UINT8 *stored = static_cast<UINT8 *>(ReadVariableByIndex(Control->VariableIndex, &size));
  if (stored == nullptr) return EFI_NOT_FOUND;
  // Bytes past the stored value read as zeros, as they do in the cache.
  std::vector<UINT8> fresh(width, 0);
  // With offset 6, width 8 and a stored size of 10, min(8, 4) copies 4 bytes and the last 4 stay
  // zero. The offset test must come first: with an offset past the size, size - offset would wrap
  // to a huge unsigned count.
  if (offset < size) std::memcpy(fresh.data(), stored + offset, std::min<UINT64>(width, size - offset));
  FreeAndClear(&stored);

  std::vector<UINT8> working(width, 0);
  EFI_STATUS status = ReadCachedValue(Control->VariableIndex, offset, width, working.data(), FALSE);
  if (EFI_ERROR(status)) return status;
  if (fresh != working) return WriteCachedValueQuiet(Control->VariableIndex, offset, width, fresh.data());
  if (Control->ControlFlags & kControlInteractive) {
    return CallControlCallback(Control, Control->QuestionId, 0, kEngineActionRetrieve);
  }
  return EFI_SUCCESS;
}

EFI_STATUS NotifyQuestionChanged(EFI_HII_HANDLE PackageList, EFI_QUESTION_ID QuestionId, UINT64 Value) {
  EFI_IFR_TYPE_VALUE value{};
  value.u64 = Value;
  return CallConfigAccess(PackageList, QuestionId, EFI_IFR_TYPE_NUM_SIZE_64, &value, EFI_BROWSER_ACTION_CHANGED);
}

EFI_STATUS RouteActionConfig(const SetupControl *Control) {
  if (Control == nullptr || Control->QuestionOpcode == 0) return EFI_UNSUPPORTED;
  const UINT8 *op = QuestionOpcodeOf(Control);
  // Only an ACTION of the full size carries a configuration string id; the shorter form has no
  // such field, so there is nothing to route.
  if (IfrOpCode(op) != EFI_IFR_ACTION_OP || IfrOpLength(op) != sizeof(EFI_IFR_ACTION)) return EFI_SUCCESS;
  const EFI_STRING_ID configId = QuestionFieldOr<UINT16>(op, offsetof(EFI_IFR_ACTION, QuestionConfig), 0);
  if (configId == 0) return EFI_SUCCESS;
  CHAR16 *config = GetHiiString((EFI_HII_HANDLE)(UINTN)Control->HiiHandle, configId, nullptr);
  if (config == nullptr || config[0] == 0) {
    FreeAndClear(&config);
    return EFI_SUCCESS;
  }
  EFI_STATUS status = LocateHiiProtocols();
  if (!EFI_ERROR(status)) {
    EFI_HII_CONFIG_ROUTING_PROTOCOL *routing = gStartup.HiiConfigRouting;
    // The scope object lives until the closing brace, so it covers the RouteConfig call and ends
    // before the string is freed.
    ConfigCallScope scope;
    EFI_STRING progress = nullptr;
    status = routing->RouteConfig(routing, config, &progress);
  }
  FreeAndClear(&config);
  return status;
}

// Starts from a snapshot of the variables, so bytes that no control covers keep their snapshot
// value. The defaults go into *Copy; a null Copy or a failed snapshot returns before any control
// is visited.
EFI_STATUS BuildDefaultsFromControls(VariableCacheEntry **Copy, UINT32 Flags) {
  if (Copy == nullptr) return EFI_INVALID_PARAMETER;
  EFI_STATUS status = SnapshotVariables(Copy);
  if (EFI_ERROR(status)) return status;
  const bool manufacturing = (Flags & kManufacturingDefaultStoreId) != 0;
  const EngineTables &t = gForms.Tables;
  for (UINT32 i = 0; i < PageCount(t); ++i) {
    const SetupPage *page = PageAt(t, i);
    for (UINT32 j = 0; page != nullptr && j < page->ControlCount; ++j) {
      SetupControl *c = ControlAt(t, page, j);
      // Controls of no package list still hold stored offsets, not opcode pointers.
      if (c == nullptr || c->ValueWidth == 0 || c->HiiHandle == 0 || c->QuestionOpcode == 0) continue;
      // Variables served by the UEFI variable services keep their snapshot contents here; only the
      // others take the control defaults.
      if (UsesUefiVariableServices(c->VariableIndex, VariableRecord(c->VariableIndex))) continue;
      const UINT16 offset = GetQuestionOffset(QuestionOpcodeOf(c), c->HiiHandle);
      AccessCacheEntry(CacheOperation::Write, *Copy, c->VariableIndex, offset, c->ValueWidth,
                       manufacturing ? ControlManufacturingDefault(c) : ControlStandardDefault(c));
    }
  }
  return EFI_SUCCESS;
}

}  // namespace vexo
