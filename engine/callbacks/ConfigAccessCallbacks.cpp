/*
 * Runs the Config Access callbacks of drivers for questions, actions and whole forms.
 * CallControlCallback turns a question's bytes into a typed value, hands it to CallConfigAccess,
 * which finds the driver and calls it, and stores the driver's answer in the cache. The change
 * protocol rests on two kept values: the old one is taken before a change reaches the cache, a
 * pending password before the callback, and both are dropped when the callback is done. Buffers
 * that may hold a password are wiped before they are freed.
 */
#include "engine/callbacks/ConfigAccessCallbacks.h"

#include <uefi/HiiDatabase.h>
#include <uefi/HiiString.h>
#include <uefi/Ifr.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "boot/security/PasswordEncoding.h"
#include "engine/merge/DynamicPages.h"
#include "engine/cache/VariableCache.h"
#include "engine/callbacks/CallbackContext.h"
#include "engine/core/DriverEntry.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/forms/ControlConditions.h"
#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsState.h"
#include "engine/forms/IfrAccessors.h"
#include "engine/forms/IfrWalk.h"
#include "engine/hii/HiiStrings.h"
#include "engine/hii/Languages.h"

namespace vexo {
namespace {

constexpr UINTN kTextTerminatorBytes = 2;
// Marks a control without a package list: there is no driver to ask, so its callback counts as
// successful.
const EFI_HII_HANDLE kNoPackageList = (EFI_HII_HANDLE)~(UINTN)0;

// A value buffer that is wiped when it goes (it may hold a typed password).
struct SecretBytes {
  // Only the final buffer is wiped, so users size it once with assign; growing it later would free
  // the earlier block with its contents intact.
  std::vector<UINT8> Bytes;
  ~SecretBytes() { WipeMemory(Bytes.data(), Bytes.size()); }
  void Release() {
    WipeMemory(Bytes.data(), Bytes.size());
    Bytes.clear();
  }
};

SecretBytes gOldValue;
SecretBytes gPendingValue;
// The flags, not the sizes, tell whether a value is kept.
bool gHasOldValue = false;
bool gHasPendingValue = false;

// EFI_BROWSER_ACTION_CHANGED has no case because CallControlCallback sends it itself after a
// successful change.
bool BrowserActionOf(UINTN EngineAction, EFI_BROWSER_ACTION *Action) {
  switch (EngineAction) {
    case kEngineActionChange: *Action = EFI_BROWSER_ACTION_CHANGING; return true;
    case kEngineActionRetrieve: *Action = EFI_BROWSER_ACTION_RETRIEVE; return true;
    case kEngineActionFormOpen: *Action = EFI_BROWSER_ACTION_FORM_OPEN; return true;
    case kEngineActionFormClose: *Action = EFI_BROWSER_ACTION_FORM_CLOSE; return true;
    case kEngineActionDefaultStandard: *Action = EFI_BROWSER_ACTION_DEFAULT_STANDARD; return true;
    case kEngineActionDefaultManufacturing: *Action = EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING; return true;
    default: return false;
  }
}

bool IsText(UINT8 Op) { return Op == EFI_IFR_PASSWORD_OP || Op == EFI_IFR_STRING_OP; }

bool HasCallbackValue(UINT8 Op) {
  switch (Op) {
    case EFI_IFR_ONE_OF_OP: case EFI_IFR_NUMERIC_OP: case EFI_IFR_CHECKBOX_OP: case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP: case EFI_IFR_ACTION_OP: case EFI_IFR_REF_OP: case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP: case EFI_IFR_ORDERED_LIST_OP:
      return true;
    default:
      return false;
  }
}

// A reference gets CHANGING but no CHANGED afterwards.
bool SendsChanged(UINT8 Op) { return HasCallbackValue(Op) && Op != EFI_IFR_REF_OP; }

EFI_HII_HANDLE PackageListOf(const SetupControl *Control) { return (EFI_HII_HANDLE)(UINTN)Control->HiiHandle; }

// The value type, and the value bytes placed into Value, for the question opcode.
UINT8 BuildCallbackValue(const UINT8 *Op, const std::vector<UINT8> &Bytes, EFI_STRING_ID TextId, UINT8 *Value) {
  const UINT8 opcode = IfrOpCode(Op);
  switch (opcode) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
      // Copies every byte given, so Value must have room for the whole question;
      // CallControlCallback sizes it from the storage width.
      std::memcpy(Value, Bytes.data(), Bytes.size());
      // The low two flag bits give the storage size and equal the numeric type codes: 0 is one
      // byte, 1 two, 2 four and 3 eight.
      return IfrFieldOr<UINT8>(Op, 13, 0) & 0x03;
    case EFI_IFR_CHECKBOX_OP:
      if (!Bytes.empty()) Value[0] = Bytes[0];
      return EFI_IFR_TYPE_BOOLEAN;
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
      // Text travels as a string id, not as characters; the driver looks it up in its own package
      // list.
      std::memcpy(Value, &TextId, sizeof(TextId));
      return EFI_IFR_TYPE_STRING;
    case EFI_IFR_ACTION_OP: {
      const UINT16 config = IfrFieldOr<UINT16>(Op, 13, 0);
      std::memcpy(Value, &config, sizeof(config));
      return EFI_IFR_TYPE_OTHER;
    }
    // Value stays as the caller zeroed it, so the driver sees an empty reference.
    case EFI_IFR_REF_OP: return EFI_IFR_TYPE_REF;
    case EFI_IFR_DATE_OP:
      // A date is a two-byte year, a month and a day, 4 bytes in all; a time below has 3.
      std::memcpy(Value, Bytes.data(), std::min<UINTN>(Bytes.size(), 4));
      return EFI_IFR_TYPE_DATE;
    case EFI_IFR_TIME_OP:
      std::memcpy(Value, Bytes.data(), std::min<UINTN>(Bytes.size(), 3));
      return EFI_IFR_TYPE_TIME;
    default:
      std::memcpy(Value, Bytes.data(), Bytes.size());
      return EFI_IFR_TYPE_BUFFER;
  }
}

// Writes the text a driver left under Id back into the cache (encoded when the question
// stores its passwords encoded).
VOID WriteBackText(const SetupControl *Control, EFI_HII_HANDLE PackageList, EFI_STRING_ID Id, UINT16 Offset,
                   UINTN Width) {
  // The id comes from the value after the call, so the driver may have put in another one; without
  // an id the cache is left alone.
  if (Id == kNoStringId || Id == 0) return;
  CHAR16 *text = GetHiiString(PackageList, Id, nullptr);
  if (text == nullptr) return;
  SecretBytes value;
  // Zero filling clears the rest of the field: with a width of 20, a text of 4 characters fills 8
  // bytes and the other 12 become zero. A longer text is cut at the width.
  value.Bytes.assign(Width + kTextTerminatorBytes, 0);
  UINTN chars = 0;
  while (text[chars] != 0) ++chars;
  std::memcpy(value.Bytes.data(), text, std::min(Width, chars * sizeof(CHAR16)));
  WipeMemory(text, chars * sizeof(CHAR16));
  FreeAndClear(&text);
  const UINT8 *source = value.Bytes.data();
  CHAR16 *encoded = nullptr;
  if (IfrOpCode(QuestionOpcodeOf(Control)) == EFI_IFR_PASSWORD_OP && IsPasswordEncoded(Control)) {
    encoded = EncodePasswordCopy(reinterpret_cast<const CHAR16 *>(source), Width);
    // Without an encoded copy nothing is written, so the plain password never lands in a field
    // that stores encoded ones.
    if (encoded == nullptr) return;
    source = reinterpret_cast<const UINT8 *>(encoded);
  }
  WriteCachedValue(Control->VariableIndex, Offset, Width, source);
  // The comparison keeps the vector's own buffer from being freed as a pool block.
  if (encoded != nullptr && encoded != reinterpret_cast<const CHAR16 *>(value.Bytes.data())) {
    WipeMemory(encoded, Width);
    FreeAndClear(&encoded);
  }
}

VOID ReleaseKeptValues() {
  gOldValue.Release();
  gPendingValue.Release();
  gHasOldValue = gHasPendingValue = false;
}

}  // namespace

EFI_STATUS CallConfigAccess(EFI_HII_HANDLE PackageList, EFI_QUESTION_ID QuestionId, UINT8 Type, EFI_IFR_TYPE_VALUE *Value,
                            EFI_BROWSER_ACTION Action) {
  EFI_STATUS status = LocateHiiProtocols();
  if (EFI_ERROR(status)) return status;
  EFI_HANDLE driver = nullptr;
  // The package list leads to the driver handle that registered it, and that handle carries the
  // Config Access protocol.
  status = gStartup.HiiDatabase->GetPackageListHandle(gStartup.HiiDatabase, PackageList, &driver);
  if (EFI_ERROR(status)) return status;
  VOID *interface = nullptr;
  status = gBS->HandleProtocol(driver, const_cast<EFI_GUID *>(&EFI_HII_CONFIG_ACCESS_PROTOCOL_GUID), &interface);
  if (EFI_ERROR(status)) return status;
  auto *access = static_cast<EFI_HII_CONFIG_ACCESS_PROTOCOL *>(interface);
  EFI_BROWSER_ACTION_REQUEST request = EFI_BROWSER_ACTION_REQUEST_NONE;
  {
    // A callback inside a callback keeps the outer one's flag set when it returns.
    ConfigCallScope scope;
    const UINT8 outer = gInCallback;
    gInCallback = 1;
    status = access->Callback(access, Action, QuestionId, Type, Value, &request);
    gInCallback = outer;
  }
  // When the driver fails, its action request is ignored and no pages are dropped.
  if (EFI_ERROR(status)) return status;
  // Without merged tables there is no page to drop, and the driver's answer stands.
  EFI_STATUS dropped = DropDeadPages();
  if (dropped == EFI_UNSUPPORTED) dropped = EFI_SUCCESS;
  // A request's result replaces the status of dropping pages.
  return request != EFI_BROWSER_ACTION_REQUEST_NONE ? HandleActionRequest(request) : dropped;
}

EFI_STATUS CallControlCallback(SetupControl *Control, EFI_QUESTION_ID QuestionId, UINTN, UINTN EngineAction) {
  EFI_BROWSER_ACTION action;
  if (Control == nullptr || !BrowserActionOf(EngineAction, &action)) return EFI_UNSUPPORTED;
  const EFI_HII_HANDLE packageList = PackageListOf(Control);
  if (packageList == kNoPackageList) return EFI_SUCCESS;
  const UINT8 *op = QuestionOpcodeOf(Control);
  const UINT8 opcode = op ? IfrOpCode(op) : 0;
  // A control without a question opcode has opcode 0 and ends here as well.
  if (!HasCallbackValue(opcode)) {
    ReleaseKeptValues();
    return EFI_UNSUPPORTED;
  }

  const bool formOpen = action == EFI_BROWSER_ACTION_FORM_OPEN;
  const bool noStorage = opcode == EFI_IFR_ACTION_OP || opcode == EFI_IFR_REF_OP;
  const bool text = IsText(opcode);
  UINT16 offset = 0;
  UINTN width = 0;
  SecretBytes bytes;
  if (!formOpen && !noStorage) {
    offset = GetQuestionOffset(op, Control->HiiHandle);
    width = GetQuestionStorageWidth(Control);
    // The two extra bytes keep a text that fills its whole field terminated for
    // NewStringAllLanguages.
    bytes.Bytes.assign(width + (text ? kTextTerminatorBytes : 0), 0);
    // A password still waiting to be stored is shown to the driver instead of the cached bytes.
    if (opcode == EFI_IFR_PASSWORD_OP && gHasPendingValue) {
      std::memcpy(bytes.Bytes.data(), gPendingValue.Bytes.data(), std::min(width, gPendingValue.Bytes.size()));
    } else if (width > 0) {
      const EFI_STATUS read = ReadCachedValue(Control->VariableIndex, offset, width, bytes.Bytes.data(), FALSE);
      if (EFI_ERROR(read)) {
        ReleaseKeptValues();
        return read;
      }
    }
    // While the driver decides, the cache holds the old value and the argument the new one.
    if (gHasOldValue && width > 0) {
      // Must follow the read above, which fetched the new value. If the cache goes from 3 to 5,
      // the driver is asked about 5 while the cache shows 3 again. The kept value must belong to
      // this same control, since width bytes are read from it.
      WriteCachedValue(Control->VariableIndex, offset, width, gOldValue.Bytes.data());
    }
  }

  // An ordered list longer than the value union travels in a buffer of its own size.
  SecretBytes value;
  // The union's size is the minimum; a list of 40 bytes gets 42.
  value.Bytes.assign(std::max<UINTN>(sizeof(EFI_IFR_TYPE_VALUE), width + kTextTerminatorBytes), 0);
  EFI_STRING_ID textId = 0;
  if (!formOpen && text) {
    textId = NewStringAllLanguages(packageList, reinterpret_cast<const CHAR16 *>(bytes.Bytes.data()));
  }
  UINT8 type = EFI_IFR_TYPE_UNDEFINED;
  if (!formOpen) {
    // Leaves out the terminator bytes, so an opcode that copies everything copies exactly the
    // storage width. This plain vector does not wipe itself, hence the wipe below.
    std::vector<UINT8> question(bytes.Bytes.begin(), bytes.Bytes.begin() + std::min(width, bytes.Bytes.size()));
    type = BuildCallbackValue(op, question, textId, value.Bytes.data());
    WipeMemory(question.data(), question.size());
  }
  auto *callbackValue = reinterpret_cast<EFI_IFR_TYPE_VALUE *>(value.Bytes.data());

  // A full context stack makes the push fail, and then the driver is not called and nothing needs
  // popping.
  EFI_STATUS status = PushCallbackContext(packageList, Control->VariableIndex);
  if (!EFI_ERROR(status)) {
    // Cleared first so that only a discard requested during this call blocks the write-back.
    gFormDiscarded = 0;
    status = CallConfigAccess(packageList, QuestionId, type, callbackValue, action);
    PushCallbackContext(nullptr, 0);
  }

  if (Control->ControlType != (UINT16)ControlType::Submenu) {
    // Stores the driver's possibly altered value. EFI_NOT_FOUND is accepted as well; any other
    // error leaves the cache with the old value restored above, which is how a driver refuses a
    // change.
    if ((status == EFI_SUCCESS || status == EFI_NOT_FOUND) && !noStorage && !formOpen && !gFormDiscarded &&
        width > 0) {
      if (text) {
        EFI_STRING_ID returned;
        std::memcpy(&returned, value.Bytes.data(), sizeof(returned));
        WriteBackText(Control, packageList, returned, offset, width);
      } else {
        WriteCachedValue(Control->VariableIndex, offset, width, value.Bytes.data());
      }
    }
    gFormDiscarded = 0;
    // CHANGED follows the write-back, so the driver finds the accepted value in the cache, and it
    // gets the same type and value buffer. Its own status is dropped because the change has
    // already been made.
    if (EngineAction == kEngineActionChange && status == EFI_SUCCESS && SendsChanged(opcode) &&
        !EFI_ERROR(PushCallbackContext(packageList, Control->VariableIndex))) {
      CallConfigAccess(packageList, QuestionId, type, callbackValue, EFI_BROWSER_ACTION_CHANGED);
      PushCallbackContext(nullptr, 0);
      status = EFI_SUCCESS;
    }
  }
  // Waits until both calls are over, because the value buffer may still refer to this string id.
  if (text && textId != 0 && textId != kNoStringId) ClearStringEveryLanguage(packageList, textId);
  ReleaseKeptValues();
  return status;
}

EFI_STATUS CallActionCallback(SetupControl *Control, EFI_QUESTION_ID QuestionId) {
  if (Control == nullptr || Control->QuestionOpcode == 0) return EFI_INVALID_PARAMETER;
  EFI_IFR_TYPE_VALUE value{};
  // The driver gets a 16-bit field of the opcode itself. Nothing is read from the cache, and what
  // the driver puts into the value is not stored.
  value.u16 = IfrFieldOr<UINT16>(QuestionOpcodeOf(Control), 2, 0);
  return CallConfigAccess(PackageListOf(Control), QuestionId, EFI_IFR_TYPE_OTHER, &value, EFI_BROWSER_ACTION_CHANGING);
}

VOID CallFormCallbacks(UINTN EngineAction) {
  // Held over the whole walk: CallConfigAccess puts back the value it found, so the flag stays set
  // between two controls.
  gInCallback = 1;
  const UINT32 pages = PageCount(gForms.Tables);
  for (UINT32 p = 0; p < pages; ++p) {
    const SetupPage *page = PageAt(gForms.Tables, p);
    if (page == nullptr || page->HiiHandle == 0 || page->ControlCount == 0) continue;
    for (UINT32 j = 0; j < page->ControlCount; ++j) {
      SetupControl *control = ControlAt(gForms.Tables, page, j);
      if (control == nullptr || (control->ControlFlags & kControlInteractive) == 0) continue;
      // A value kept for some other question must not be written into this control's storage.
      KeepOldValue(nullptr);
      // The status is ignored, so one failing driver does not stop the walk.
      CallControlCallback(control, control->QuestionId, 0, EngineAction);
    }
  }
  gInCallback = 0;
}

// Call it before the new value is written, since it copies what the cache holds now. NULL, or a
// control that is not interactive or has no opcode, only drops the kept value.
VOID KeepOldValue(const SetupControl *Control) {
  gOldValue.Release();
  gHasOldValue = false;
  if (Control == nullptr || (Control->ControlFlags & kControlInteractive) == 0 || Control->QuestionOpcode == 0) return;
  const UINTN width = GetQuestionStorageWidth(Control);
  if (width == 0) return;
  gOldValue.Bytes.assign(width, 0);
  const UINT16 offset = GetQuestionOffset(QuestionOpcodeOf(Control), Control->HiiHandle);
  gHasOldValue = !EFI_ERROR(ReadCachedValue(Control->VariableIndex, offset, width, gOldValue.Bytes.data(), FALSE));
  // A failed read keeps nothing, so no zeros are later restored as the old value.
  if (!gHasOldValue) gOldValue.Release();
}

// Value must hold at least the question's storage width, because that many bytes are copied
// unchecked. Only password questions use the kept bytes.
VOID KeepPendingValue(const SetupControl *Control, const VOID *Value) {
  gPendingValue.Release();
  gHasPendingValue = false;
  if (Control == nullptr || Value == nullptr || (Control->ControlFlags & kControlInteractive) == 0 ||
      Control->QuestionOpcode == 0) {
    return;
  }
  const UINTN width = GetQuestionStorageWidth(Control);
  const auto *bytes = static_cast<const UINT8 *>(Value);
  gPendingValue.Bytes.assign(bytes, bytes + width);
  gHasPendingValue = true;
}

VOID ClearStringEveryLanguage(EFI_HII_HANDLE PackageList, EFI_STRING_ID Id) {
  if (EFI_ERROR(LocateHiiProtocols())) return;
  // Every language the package list carries, so a typed text is left in none of them.
  for (const std::string &language : SplitLanguageList(GetSupportedLanguages(gStartup.HiiString, PackageList))) {
    const std::u16string code(language.begin(), language.end());
    // The HII string protocol cannot delete a string, so its text is replaced by an empty one and
    // the id remains.
    SetHiiStringForLanguage(PackageList, Id, code.c_str(), u"");
  }
}

// Lets the control evaluator judge a single option: a temporary control takes its page, package
// list and question id from the real one, but the condition chain and opcode from the option. The
// real control is not changed.
ControlState EvaluateOptionState(const SetupControl *Control, const UINT8 *ConditionStart, const UINT8 *Option) {
  if (Control == nullptr) return ControlState::Normal;
  SetupControl probe{};
  probe.HiiHandle = Control->HiiHandle;
  probe.PageIndex = Control->PageIndex;
  probe.QuestionId = Control->QuestionId;
  probe.ConditionChain = (UINT64)(UINTN)ConditionStart;
  probe.QuestionOpcode = (UINT64)(UINTN)Option;
  return EvaluateControlState(&probe);
}

}  // namespace vexo
