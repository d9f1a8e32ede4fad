// The Secure Boot key-database state shown in setup: per database whether it is absent,
// present, equal to or starting with its default, or holding one of the board's certificates.
#include <uefi/GlobalVariable.h>

#include <array>
#include <cstring>
#include <string>

#include "boot/events/BootEventProtocols.h"
#include "boot/events/BootEventState.h"
#include "boot/events/KnownCertificateDigests.h"
#include "boot/events/SignatureLists.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/hii/BrowserData.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

constexpr EFI_GUID kImageSecurityDatabaseGuid = {
    0xd719b2cb, 0x3d3a, 0x4596, {0xa3, 0xbc, 0xda, 0xd0, 0x0e, 0x67, 0x65, 0x6f}};

// The numbers are stored as they are in "SecureVarPresent" and passed on to the setup forms, so
// they must not be renumbered.
enum class KeyState : UINT8 { Absent = 0, Present = 1, IsDefault = 2, StartsWithDefault = 3, BoardCertificate = 4 };

struct KeyDatabase {
  const CHAR16 *Name;
  const CHAR16 *DefaultName;
  const EFI_GUID *Guid;
};
// The order fixes the layout of "SecureVarPresent": byte 0 is dbx, byte 3 is db and byte 5 is PK.
// Adding or moving an entry changes the variable's size or meaning for its readers.
constexpr KeyDatabase kKeyDatabases[] = {
    {u"dbx", u"dbxDefault", &kImageSecurityDatabaseGuid}, {u"dbt", u"dbtDefault", &kImageSecurityDatabaseGuid},
    {u"dbr", u"dbrDefault", &kImageSecurityDatabaseGuid}, {u"db", u"dbDefault", &kImageSecurityDatabaseGuid},
    {u"KEK", u"KEKDefault", &EFI_GLOBAL_VARIABLE},         {u"PK", u"PKDefault", &EFI_GLOBAL_VARIABLE},
};
constexpr UINTN kKeyDatabaseCount = sizeof(kKeyDatabases) / sizeof(kKeyDatabases[0]);
// The certificate walk needs room for a header, an owner and some certificate bytes.
constexpr UINT32 kMinCertificateListSize = 76;

constexpr const CHAR16 *kModeVariables[] = {u"SetupMode", u"SecureBoot", u"VendorKeys", u"AuditMode",
                                            u"DeployedMode"};

// A list boundary at which the variable's bytes are exactly its default: 2 when they are the
// whole variable, 3 when more lists follow.
KeyState CompareWithDefault(const UINT8 *Data, UINTN Size, const UINT8 *Default, UINTN DefaultSize, KeyState State) {
  SignatureListHeader list{};
  // Walks list by list, because a match counts only where a list ends. The walk stops at the end
  // of the shorter of the two, and a list it cannot accept ends it with the caller's state
  // unchanged.
  for (UINTN offset = 0; offset < Size && offset < DefaultSize; offset += list.SignatureListSize) {
    if (!ReadSignatureListHeader(Data, Size, offset, &list) || list.SignatureListSize < kMinSignatureListSize ||
        list.SignatureListSize > kMaxSignatureData) {
      break;
    }
    const UINTN boundary = offset + list.SignatureListSize;
    // With lists of 100 and 50 bytes, a default of 100 matching bytes is met at the first boundary
    // and gives 3, while one of 150 is met at the second and gives 2. A default of 120 meets no
    // boundary, so the bytes are never compared.
    if (boundary == DefaultSize && std::memcmp(Data, Default, DefaultSize) == 0) {
      return DefaultSize == Size ? KeyState::IsDefault : KeyState::StartsWithDefault;
    }
  }
  return State;
}

MultiHashProtocol *HashProtocol() {
  // The protocol is looked up again on each call until it is found, then kept in the shared state.
  if (gBootEvents.Hash != nullptr) return gBootEvents.Hash;
  VOID *interface = nullptr;
  if (!EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&MULTI_HASH_PROTOCOL_GUID), nullptr, &interface))) {
    gBootEvents.Hash = static_cast<MultiHashProtocol *>(interface);
  }
  return gBootEvents.Hash;
}

bool IsBoardCertificate(const UINT8 *Certificate, UINTN Length) {
  MultiHashProtocol *hash = HashProtocol();
  // A missing hash protocol or a failed hash reads as "not the board's", so the database keeps the
  // state found by the comparison with its default.
  if (hash == nullptr) return false;
  const HashElement element = {Certificate, Length};
  std::array<UINT8, kSha256Size> digest{};
  if (EFI_ERROR(hash->HashElements(hash, &HASH_ALGORITHM_SHA256_GUID, 1, &element, digest.data()))) return false;
  for (const auto &known : kKnownCertificateDigests) {
    // The digest covers the certificate bytes alone, without the owner GUID in front of them, so
    // the same certificate matches whichever owner enrolled it.
    if (digest == known) return true;
  }
  return false;
}

// The first signature of every RSA-2048 or X.509 list, hashed and compared with the board's.
bool HoldsBoardCertificate(const UINT8 *Data, UINTN Size) {
  SignatureListHeader list{};
  for (UINTN offset = 0; offset < Size; offset += list.SignatureListSize) {
    // A list that is too small, too large or longer than the bytes left ends the search with
    // false. The last test also keeps the later reads of this list inside the data.
    if (!ReadSignatureListHeader(Data, Size, offset, &list) || list.SignatureListSize < kMinCertificateListSize ||
        list.SignatureListSize > kMaxSignatureData || list.SignatureListSize > Size - offset) {
      return false;
    }
    const bool certificate = std::memcmp(&list.SignatureType, &EFI_CERT_RSA2048_GUID, sizeof(EFI_GUID)) == 0 ||
                             std::memcmp(&list.SignatureType, &EFI_CERT_X509_GUID, sizeof(EFI_GUID)) == 0;
    // Signatures start after the list header and the optional header of its type. In the UEFI
    // layout of a 28-byte list header and a 16-byte owner, a list with no optional header has its
    // certificate at byte 44. The test below compares first with the list size before subtracting
    // it, since the unsigned difference would otherwise wrap.
    const UINTN first = sizeof(SignatureListHeader) + (UINTN)list.SignatureHeaderSize;
    // The first signature must lie inside its list.
    if (!certificate || list.SignatureSize <= kSignatureOwnerSize || first > list.SignatureListSize ||
        list.SignatureSize > list.SignatureListSize - first) {
      // Lists of another type, such as plain hashes, are stepped over; the search goes on with the
      // next list.
      continue;
    }
    if (IsBoardCertificate(Data + offset + first + kSignatureOwnerSize, list.SignatureSize - kSignatureOwnerSize)) {
      return true;
    }
  }
  return false;
}

// The state of one database; false when its lists are refused.
bool ReadKeyState(const KeyDatabase &Database, KeyState *State) {
  *State = KeyState::Absent;
  UINTN size = 0;
  // A zero size makes an existing variable report its length in size. Another status, including
  // not found, leaves the database Absent, which is a valid result and not a refusal.
  if (gRT->GetVariable(const_cast<CHAR16 *>(Database.Name), const_cast<EFI_GUID *>(Database.Guid), nullptr, &size,
                       nullptr) != EFI_BUFFER_TOO_SMALL) {
    return true;
  }
  *State = KeyState::Present;
  // Both buffers get the database's size. The default needs no more, because one longer than the
  // database can neither equal it nor be its beginning.
  auto *data = static_cast<UINT8 *>(AllocateZeroPool(size));
  auto *defaults = static_cast<UINT8 *>(AllocateZeroPool(size));
  bool valid = data != nullptr && defaults != nullptr &&
               !EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(Database.Name), const_cast<EFI_GUID *>(Database.Guid),
                                           nullptr, &size, data));
  // The lists are checked before either walk below reads them. A failed allocation or read has
  // already cleared valid, so data is not touched in that case.
  valid = valid && !EFI_ERROR(ValidateSignatureLists(data, size, nullptr));
  if (valid) {
    // Passes the buffer's capacity in. A default that is missing or too long for it makes the read
    // fail, and the state stays Present.
    UINTN defaultSize = size;
    if (!EFI_ERROR(gRT->GetVariable(const_cast<CHAR16 *>(Database.DefaultName),
                                    const_cast<EFI_GUID *>(&EFI_GLOBAL_VARIABLE), nullptr, &defaultSize, defaults))) {
      *State = CompareWithDefault(data, size, defaults, defaultSize, *State);
    }
    // Tested last so that it overrides the comparison: a database equal to its default that also
    // holds a board certificate is reported as 4, not 2.
    if (HoldsBoardCertificate(data, size)) *State = KeyState::BoardCertificate;
  }
  FreeAndClear(&data);
  FreeAndClear(&defaults);
  return valid;
}

VOID PublishSecureBootState() {
  UINT8 states[kKeyDatabaseCount] = {};
  // Reads back what was stored instead of taking the new states from the caller, so the forms show
  // what the variable really holds even if the write failed.
  if (ReadFixedVariable(u"SecureVarPresent", MAIN_FORM_SET_GUID, states, sizeof(states))) {
    SetBrowserDataFromBlock(sizeof(states), states, &MAIN_FORM_SET_GUID, u"SecureVarPresent");
  }
  for (const CHAR16 *name : kModeVariables) {
    UINT8 value = 0;
    // A mode variable that is missing or not exactly one byte long is skipped, and the browser
    // keeps its previous value for it.
    if (ReadFixedVariable(name, EFI_GLOBAL_VARIABLE, &value, sizeof(value))) {
      SetBrowserDataFromBlock(sizeof(value), &value, &EFI_GLOBAL_VARIABLE, name);
    }
  }
}

}  // namespace

VOID UpdateSecureVarPresent() {
  // The states are collected here first and stored together, so the variable never mixes new and
  // old databases. An early return also skips publishing.
  UINT8 states[kKeyDatabaseCount] = {};
  for (UINTN i = 0; i < kKeyDatabaseCount; ++i) {
    KeyState state = KeyState::Absent;
    // Lists that fail the check leave the stored state as it was.
    if (!ReadKeyState(kKeyDatabases[i], &state)) return;
    states[i] = static_cast<UINT8>(state);
  }
  // Without the non-volatile attribute the state lasts only until the next reset, and without
  // runtime access the operating system cannot read it.
  gRT->SetVariable(const_cast<CHAR16 *>(u"SecureVarPresent"), const_cast<EFI_GUID *>(&MAIN_FORM_SET_GUID),
                   EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(states), states);
  PublishSecureBootState();
}

}  // namespace vexo
