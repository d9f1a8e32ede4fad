// Unlocking the locked drives at boot: the readiness notification, the prompts and the unlock.
#include <uefi/StatusCode.h>

#include <vector>

#include "boot/screen/BootScreen.h"
#include "boot/security/DrivePassword.h"
#include "boot/security/HddSecurityState.h"
#include "boot/security/PromptBox.h"
#include "boot/security/SecurityStrings.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Events.h"
#include "engine/core/Memory.h"
#include "engine/core/SecureWipe.h"
#include "engine/core/SystemServices.h"
#include "engine/hooks/DefaultRoutines.h"
#include "engine/hooks/HookDispatch.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

// Both phases of one prompt draw on the same five tries. Three wrong user passwords leave two for
// the master password, while Esc at the first user prompt leaves all five.
constexpr UINTN kUserTries = 3;
constexpr UINTN kAllTries = 5;
constexpr UINTN kMinPromptWidth = 32;
constexpr UINTN kMaxNotifiedHandles = 256;
constexpr EFI_STATUS_CODE_VALUE kDriveLockedCode = 0x03051004;

VOID WriteCleanStateVariable() {
  HddSecurityState state{};
  state.DriveCount = gSecurity.DriveCount;
  gRT->SetVariable(const_cast<CHAR16 *>(kHddSecurityStateName), const_cast<EFI_GUID *>(&kHddSecurityStateGuid),
                   EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(state), &state);
}

// A failed query reads as 0, so the expired-count bit looks clear and RunUnlockPhase goes on to
// ask for a password.
UINT16 DriveStatus(const HddDeviceRecord &Record) {
  UINT16 status = 0;
  if (EFI_ERROR(Record.Interface->ReturnSecurityStatus(Record.Interface, &status))) return 0;
  return status;
}

UINT32 PasswordFlags(const HddDeviceRecord &Record) {
  UINT32 flags = 0;
  // A null pointer is handled like a failed query: both give flags of 0, which keep
  // PromptHddPassword from starting the master phase.
  if (Record.Interface->ReturnPasswordFlags == nullptr ||
      EFI_ERROR(Record.Interface->ReturnPasswordFlags(Record.Interface, &flags))) {
    return 0;
  }
  return flags;
}

UINTN Widest(std::initializer_list<EFI_STRING_ID> Ids, UINTN Minimum) {
  UINTN width = Minimum;
  for (EFI_STRING_ID id : Ids) width = std::max(width, PromptStringCells(id));
  return width;
}

// Failed and Escaped let the user phase give way to the master phase and otherwise end in the
// locked message. Unlocked and Expired skip both.
enum class PhaseEnd { Unlocked, Failed, Escaped, Expired };

// One phase of tries (user or master) in the open box; *Used counts tries over both phases.
PhaseEnd RunUnlockPhase(HddDeviceRecord *Record, BOOLEAN User, UINTN Limit, UINTN *Used, UINTN Width, UINTN Column,
                        UINTN Row) {
  CHAR16 typed[kHddPasswordMaxChars + 1];
  PhaseEnd end = PhaseEnd::Failed;
  for (UINTN phaseTries = 0; *Used < kAllTries && phaseTries < Limit; ++phaseTries) {
    // Checked before each try, since a rejected password can use up the drive's own count. Once
    // that has expired, further passwords are pointless until a power cycle.
    if ((DriveStatus(*Record) & HDD_SECURITY_COUNT_EXPIRED) != 0) {
      DrawPromptLine(Width, kPowerCycleString, Column, Row, TRUE);
      end = PhaseEnd::Expired;
      break;
    }
    DrawPromptLine(Width, User ? kEnterUserPasswordString : kEnterMasterPasswordString, Column, Row, FALSE);
    if (User) DrawPromptLine(Width, kEscForMasterString, Column, Row + 2, FALSE);
    const EFI_STATUS status = ReadPromptText(typed, kHddPasswordMaxChars, Column, Row + 1);
    if (status == EFI_ABORTED) {
      end = PhaseEnd::Escaped;
      break;
    }
    // Esc has already left the loop, so it costs no try; a failed key read does.
    ++*Used;
    const bool unlocked = !EFI_ERROR(status) && !EFI_ERROR(UnlockHddWithPassword(typed, Record, User));
    // The text is wiped after each attempt, before the message below can wait for Enter.
    WipeMemory(typed, sizeof(typed));
    if (unlocked) {
      end = PhaseEnd::Unlocked;
      break;
    }
    end = PhaseEnd::Failed;
    if (EFI_ERROR(status)) break;  // no key input: nothing more can be typed
    // After the fifth try in the master phase this is skipped, because PromptHddPassword writes
    // the locked message on the same row and waits there.
    if (User || *Used < kAllTries) DrawPromptLine(Width, kInvalidPasswordString, Column, Row + 1, TRUE);
  }
  WipeMemory(typed, sizeof(typed));
  return end;
}

VOID ResetConsoleAfterPrompt() {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  if (out == nullptr) return;
  out->Reset(out, FALSE);
  out->SetAttribute(out, 0x0F);
  out->ClearScreen(out);
  InvalidateShadow();
}

std::vector<EFI_HANDLE> HandlesToProcess() {
  std::vector<EFI_HANDLE> handles;
  // RegisterHddSecurityNotify signals the event itself, so the first run looks up the handles that
  // already carry the protocol. Later runs take the new handles tied to the registration.
  if (gSecurity.FirstNotification) {
    gSecurity.FirstNotification = FALSE;
    UINTN count = 0;
    EFI_HANDLE *buffer = nullptr;
    if (!EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&HDD_SECURITY_READY_GUID), nullptr,
                                          &count, &buffer))) {
      handles.assign(buffer, buffer + count);
    }
    FreeAndClear(&buffer);
    return handles;
  }
  while (handles.size() < kMaxNotifiedHandles) {
    EFI_HANDLE handle = nullptr;
    // Room for a single handle: a ByRegisterNotify search returns one new handle per call and
    // fails when none is left.
    UINTN size = sizeof(handle);
    if (EFI_ERROR(gBS->LocateHandle(ByRegisterNotify, nullptr, gSecurity.ReadyRegistration, &size, &handle))) break;
    handles.push_back(handle);
  }
  return handles;
}

VOID MarkPromptsDone() {
  auto *guid = const_cast<EFI_GUID *>(&HDD_PROMPTS_DONE_GUID);
  UINTN count = 0;
  EFI_HANDLE *buffer = nullptr;
  if (!EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, guid, nullptr, &count, &buffer)) && count > 0) {
    // Reinstalling on the existing handle fires the protocol's notifications again without adding
    // a second handle.
    gBS->ReinstallProtocolInterface(buffer[0], guid, nullptr, nullptr);
  } else {
    EFI_HANDLE handle = nullptr;
    gBS->InstallProtocolInterface(&handle, guid, EFI_NATIVE_INTERFACE, nullptr);
  }
  FreeAndClear(&buffer);
}

}  // namespace

UINT8 RegisterHddSecurityNotify() {
  if (gSecurity.ReadyEvent != nullptr) return 0;
  if (EFI_ERROR(gBS->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnHddSecurityReady, nullptr, &gSecurity.ReadyEvent))) {
    gSecurity.ReadyEvent = nullptr;
    return 0;
  }
  if (EFI_ERROR(gBS->RegisterProtocolNotify(const_cast<EFI_GUID *>(&HDD_SECURITY_READY_GUID), gSecurity.ReadyEvent,
                                            &gSecurity.ReadyRegistration))) {
    // Clearing the event lets a later call start afresh instead of stopping at the check on
    // ReadyEvent.
    CloseEventAndClear(&gSecurity.ReadyEvent);
    return 0;
  }
  // Set before the signal, as the callback reads this flag and may run before SignalEvent returns.
  gSecurity.FirstNotification = TRUE;
  gBS->SignalEvent(gSecurity.ReadyEvent);
  return 0;
}

VOID EFIAPI OnHddSecurityReady(EFI_EVENT, VOID *) {
  UINTN size = 0;
  VOID *existing = ReadVariableAlloc(kHddSecurityStateName, &kHddSecurityStateGuid, nullptr, &size);
  // Only the variable's presence matters here; its content is freed unread.
  if (existing == nullptr) {
    HddSecurityState empty{};
    gRT->SetVariable(const_cast<CHAR16 *>(kHddSecurityStateName), const_cast<EFI_GUID *>(&kHddSecurityStateGuid),
                     EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(empty), &empty);
  }
  FreeAndClear(&existing);

  const std::vector<EFI_HANDLE> handles = HandlesToProcess();
  ListHddSecurityDevices();
  bool waiting = false;
  for (const HddDeviceRecord &record : gSecurity.Drives) waiting |= record.Locked != 0 && record.Prompted == 0;
  if (waiting) {
    UnlockHddsAtBoot();
  } else {
    WriteCleanStateVariable();
  }
  // Connected after the prompts, so drivers that bind to a drive just unlocked can reach its data;
  // TRUE extends the connection to child controllers.
  for (const HddDeviceRecord &record : gSecurity.Drives) gBS->ConnectController(record.ControllerHandle, nullptr, nullptr, TRUE);
  for (EFI_HANDLE handle : handles) {
    EFI_HANDLE target = handle;
    gBS->InstallProtocolInterface(&target, const_cast<EFI_GUID *>(&HDD_SECURITY_PROCESSED_GUID), EFI_NATIVE_INTERFACE,
                                  nullptr);
  }
  MarkPromptsDone();
}

VOID UnlockHddsAtBoot() {
  ScreenBuffer *saved = SaveTextScreen();
  ListHddSecurityDevices();
  bool prompted = false;
  if (!gSecurity.Frozen) {
    for (UINTN i = 0; i < gSecurity.Drives.size(); ++i) {
      HddDeviceRecord &record = gSecurity.Drives[i];
      if (record.Locked == 0 || record.Prompted != 0) continue;
      // Set before the prompt and whatever its outcome, because this flag makes the test above,
      // and the one in OnHddSecurityReady, pass the drive over.
      record.Prompted = 1;
      prompted = true;
      PromptHddPassword(record.LabelStringId, &record);
    }
  }
  WriteCleanStateVariable();
  if (saved != nullptr) RestoreTextScreen(saved);
  if (prompted) RedrawBootScreen();
}

VOID PromptHddPassword(EFI_STRING_ID LabelId, HddDeviceRecord *Record) {
  // Returning before the start signal keeps the start and end notifications paired.
  if (Record == nullptr || Record->Interface == nullptr) return;
  RunHook2(HookId::HOOK_CHECK_POST_KEYS, EmptyMethod2, nullptr, nullptr);
  // Drops keys pressed before the box appears, so they cannot end up in the password.
  if (gST->ConIn != nullptr) gST->ConIn->Reset(gST->ConIn, FALSE);
  SignalProtocolNotify(&HDD_UNLOCK_PROMPT_START_GUID);

  const UINTN width =
      Widest({kEnterUserPasswordString, kPowerCycleString, kEscForMasterString}, kMinPromptWidth);
  UINTN column = 0;
  UINTN row = 0;
  OpenPromptBox(LabelId, width, &column, &row);
  UINTN used = 0;
  PhaseEnd end = RunUnlockPhase(Record, TRUE, kUserTries, &used, width, column, row);
  // The master phase needs a try left and a drive that reports its master password as usable. An
  // expired count rules it out, since the drive would refuse that password too.
  if ((end == PhaseEnd::Failed || end == PhaseEnd::Escaped) && used < kAllTries &&
      (PasswordFlags(*Record) & HDD_PASSWORD_FLAG_MASTER_USABLE) != 0) {
    ClearScreenAndConsole();
    FlushScreenBuffer();
    OpenPromptBox(LabelId, width, &column, &row);
    end = RunUnlockPhase(Record, FALSE, kAllTries, &used, width, column, row);
  }
  if (end == PhaseEnd::Failed || end == PhaseEnd::Escaped) {
    DrawPromptLine(width, kHddLockedString, column, row + 1, TRUE);
    SendStatusCode(EFI_ERROR_CODE | EFI_ERROR_MAJOR, kDriveLockedCode);
  }
  SignalProtocolNotify(&HDD_UNLOCK_PROMPT_END_GUID);
  ResetConsoleAfterPrompt();
}

EFI_STATUS UnlockHddWithPassword(const CHAR16 *Text, HddDeviceRecord *Record, BOOLEAN User) {
  if (Record == nullptr || Record->Interface == nullptr) return EFI_ACCESS_DENIED;
  DrivePassword password(Text);
  if (EFI_ERROR(Record->Interface->Unlock(Record->Interface, User ? HDD_USER_PASSWORD : HDD_MASTER_PASSWORD,
                                          password.Bytes))) {
    return EFI_ACCESS_DENIED;
  }
  // The record changes only after the drive accepts the password, so a failed try leaves Locked
  // set.
  Record->Locked = 0;
  if (!User) Record->UnlockedWithMaster = 1;
  return EFI_SUCCESS;
}

}  // namespace vexo
