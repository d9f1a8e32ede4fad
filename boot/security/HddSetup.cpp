// The setup side of hard-disk security: the page's record, setting and clearing passwords,
// checking typed ones, and the freeze before an operating system starts.
#include <cstring>

#include "boot/security/CacheEntries.h"
#include "boot/security/DrivePassword.h"
#include "boot/security/HddSecurityState.h"
#include "boot/security/SecurityStrings.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/PostTextPopups.h"

namespace vexo {
namespace {

constexpr UINTN kBoardItemControlSize = 29;
// A byte position in the board's variable, inside the 29 bytes that BoardEnablesMasterQuestion
// requires before it reads there.
constexpr UINTN kMasterQuestionByte = 21;

// Only a byte value of exactly 1 enables the question; a missing or short variable counts as
// disabled.
bool BoardEnablesMasterQuestion() {
  UINTN size = 0;
  auto *bytes = static_cast<UINT8 *>(ReadVariableAlloc(kBoardItemControlName, &kBoardItemControlGuid, nullptr, &size));
  const bool enabled = bytes != nullptr && size >= kBoardItemControlSize && bytes[kMasterQuestionByte] == 1;
  FreeAndClear(&bytes);
  return enabled;
}

VOID ShowNotSupported() {
  CHAR16 *text = GetHiiString(kOwnPackageList, kHddSetNotSupportedString, nullptr);
  UINT8 answer = 0;
  // A missing string shows an empty message instead of passing a null pointer on. The answer is
  // required by the call but not used.
  ShowTextMessage(u"", text != nullptr ? text : u"", 1, &answer);
  FreeAndClear(&text);
}

}  // namespace

// Updates State in place: DriveCount and Questions keep what the caller loaded, and MasterQuestion
// does too unless the board enables it. Without such a drive, State and the current drive both
// stay as they were.
VOID ReadHddSecurityState(HddSecurityState *State, UINT16 Index) {
  HddDeviceRecord *record = GetHddDevice(Index);
  if (State == nullptr || record == nullptr) return;
  UINT16 status = 0;
  // Starting from 0 matters when the drive offers no flags function: FlagBit17 then becomes 0,
  // which makes NeedsPassword 1.
  UINT32 flags = 0;
  record->Interface->ReturnSecurityStatus(record->Interface, &status);
  if (record->Interface->ReturnPasswordFlags != nullptr) record->Interface->ReturnPasswordFlags(record->Interface, &flags);
  State->Supported = (status & HDD_SECURITY_SUPPORTED) != 0;
  State->Enabled = (status & HDD_SECURITY_ENABLED) != 0;
  State->Locked = (status & HDD_SECURITY_LOCKED) != 0;
  State->Frozen = (status & HDD_SECURITY_FROZEN) != 0;
  State->FlagBit17 = (flags & HDD_PASSWORD_FLAG_BIT17) != 0;
  State->MasterUsable = (flags & HDD_PASSWORD_FLAG_MASTER_USABLE) != 0;
  State->NeedsPassword = State->Locked || record->UnlockedWithMaster || !State->FlagBit17;
  if (BoardEnablesMasterQuestion()) State->MasterQuestion = State->MasterUsable;
  // Remembers the drive shown, since RefreshHddSecurityPage and the two question routines take no
  // index and work on this one.
  gSecurity.CurrentDrive = Index;
}

// Brings the stored variable up to date for one drive and returns the id of its label. Without
// such a drive the id is 0; without the variable the label is still returned, but nothing is
// written.
EFI_STRING_ID RefreshHddSecurityVariable(UINT16 Index) {
  HddDeviceRecord *record = GetHddDevice(Index);
  if (record == nullptr) return 0;
  UINT32 attributes = 0;
  UINTN size = 0;
  auto *bytes = static_cast<UINT8 *>(ReadVariableAlloc(kHddSecurityStateName, &kHddSecurityStateGuid, &attributes, &size));
  if (bytes == nullptr) return record->LabelStringId;
  HddSecurityState state{};
  // The copy takes the smaller of the two sizes: a short variable leaves the rest of state zero,
  // and bytes past 146 in a long one stay in the buffer and are written back unchanged.
  std::memcpy(&state, bytes, size < sizeof(state) ? size : sizeof(state));
  ReadHddSecurityState(&state, Index);
  std::memcpy(bytes, &state, size < sizeof(state) ? size : sizeof(state));
  // Passes the attributes just read, because UEFI refuses to rewrite an existing variable with
  // different ones.
  gRT->SetVariable(const_cast<CHAR16 *>(kHddSecurityStateName), const_cast<EFI_GUID *>(&kHddSecurityStateGuid),
                   attributes, size, bytes);
  FreeAndClear(&bytes);
  return record->LabelStringId;
}

// Does the same merge as RefreshHddSecurityVariable, but in the cache's working copy and for the
// current drive. The stored variable is not touched here, and typed text in Questions survives.
VOID RefreshHddSecurityPage() {
  VariableCacheEntry *entry = WorkingCacheEntry(kHddSecurityCacheIndex);
  if (entry == nullptr) return;
  HddSecurityState state{};
  std::memcpy(&state, entry->Bytes, entry->Size < sizeof(state) ? entry->Size : sizeof(state));
  ReadHddSecurityState(&state, gSecurity.CurrentDrive);
  std::memcpy(entry->Bytes, &state, entry->Size < sizeof(state) ? entry->Size : sizeof(state));
}

// Proves the current password to the drive first if one is set, then sets the new one or, for an
// empty or null Text, disables the old one. A locked drive or an unreadable status is refused
// before any password is sent.
BOOLEAN SetHddPassword(UINTN Index, const CHAR16 *Text, BOOLEAN User, const CHAR16 *Current) {
  HddDeviceRecord *record = GetHddDevice(Index);
  if (record == nullptr) {
    ShowNotSupported();
    return FALSE;
  }
  HDD_SECURITY_PROTOCOL *drive = record->Interface;
  UINT16 status = 0;
  if (EFI_ERROR(drive->ReturnSecurityStatus(drive, &status)) || (status & HDD_SECURITY_LOCKED) != 0) return FALSE;
  const UINT16 which = User ? HDD_USER_PASSWORD : HDD_MASTER_PASSWORD;
  const bool hasPassword = (status & HDD_SECURITY_ENABLED) != 0;
  // A null Current is allowed and gives all zero bytes. The destructor wipes the copy on each
  // return path below.
  DrivePassword current(Current);
  // Changing or clearing a set password needs the current one: the drive checks it.
  if (hasPassword && EFI_ERROR(drive->Unlock(drive, which, current.Bytes))) return FALSE;
  if (Text != nullptr && Text[0] != 0) {
    DrivePassword password(Text);
    return !EFI_ERROR(drive->SetPassword(drive, which, password.Bytes, 0));
  }
  // With no password set there is nothing to clear, so the request reports failure without calling
  // the drive.
  if (!hasPassword) return FALSE;
  return !EFI_ERROR(drive->DisablePassword(drive, which, current.Bytes));
}

// Uses the cached record to decide whether the question applies, then lets the drive judge the
// text through UnlockHddWithPassword. A question that does not apply and a refused password give
// the same EFI_UNSUPPORTED.
EFI_STATUS VerifyHddPasswordQuestion(UINT32 QuestionOffset, const CHAR16 *Text, UINT8 Mode) {
  const VariableCacheEntry *entry = WorkingCacheEntry(kHddSecurityCacheIndex);
  // The entry must hold at least the 18 bytes before Questions, so that Enabled and MasterUsable
  // below come from the cache and not from the zero fill.
  if (entry == nullptr || entry->Size < offsetof(HddSecurityState, Questions)) return EFI_NOT_FOUND;
  HddSecurityState state{};
  std::memcpy(&state, entry->Bytes, entry->Size < sizeof(state) ? entry->Size : sizeof(state));
  // Offset 18 is the user password; any other offset is treated as the master password, which also
  // needs MasterUsable.
  const bool user = QuestionOffset == kUserPasswordQuestionOffset;
  if (state.Enabled == 0 || (!user && state.MasterUsable == 0)) return EFI_UNSUPPORTED;
  HddDeviceRecord *record = GetHddDevice(gSecurity.CurrentDrive);
  (void)Mode;  // every mode checks the text
  if (record == nullptr || EFI_ERROR(UnlockHddWithPassword(Text, record, user))) return EFI_UNSUPPORTED;
  return EFI_SUCCESS;
}

// Works on the drive last shown on the page. EFI_UNSUPPORTED is kept for other cache entries,
// because the caller then stores the text as an ordinary variable; a refusal by the drive must
// therefore use a different status.
EFI_STATUS SetHddPasswordQuestion(UINT32 VariableIndex, UINT32 QuestionOffset, const CHAR16 *Current,
                                  const CHAR16 *Text) {
  if (VariableIndex != kHddSecurityCacheIndex) return EFI_UNSUPPORTED;
  const BOOLEAN done =
      SetHddPassword(gSecurity.CurrentDrive, Text, QuestionOffset == kUserPasswordQuestionOffset, Current);
  return done ? EFI_SUCCESS : EFI_ACCESS_DENIED;
}

// Goes through the protocol handles directly instead of the drive list, so drives that MakeRecord
// refused are reached as well. Once Frozen is set, later calls return at once without touching a
// drive.
EFI_STATUS FreezeHddSecurity() {
  if (gSecurity.Frozen) return EFI_SUCCESS;
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, const_cast<EFI_GUID *>(&HDD_SECURITY_PROTOCOL_GUID), nullptr,
                                        &count, &handles))) {
    return EFI_SUCCESS;  // no drive to freeze
  }
  EFI_STATUS last = EFI_SUCCESS;
  for (UINTN i = 0; i < count; ++i) {
    VOID *interface = nullptr;
    if (EFI_ERROR(gBS->HandleProtocol(handles[i], const_cast<EFI_GUID *>(&HDD_SECURITY_PROTOCOL_GUID), &interface)) ||
        interface == nullptr) {
      // A handle whose interface cannot be fetched is passed over so that the remaining drives
      // still get their freeze command.
      continue;
    }
    auto *drive = static_cast<HDD_SECURITY_PROTOCOL *>(interface);
    last = drive->FreezeLock(drive);
    if (!EFI_ERROR(last)) gSecurity.Frozen = TRUE;
  }
  FreeAndClear(&handles);
  return gSecurity.Frozen ? EFI_SUCCESS : last;
}

}  // namespace vexo
