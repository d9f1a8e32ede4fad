// The PPPoE record of one attempt: the account and the password as 8-bit texts of at most 32
// characters (what the authentication packets hold), and its end with the session's Stop.
#include "engine/core/Memory.h"
#include "update/UpdateState.h"
#include "update/internet/InternetUpdateFlow.h"

namespace vexo::update {
namespace {

// The entry's low 8 bits into Field; FALSE when it is longer than the record holds.
BOOLEAN CopyLogin(const CHAR16 *Entry, CHAR8 *Field, UINT8 *Length) {
  UINTN n = 0;
  for (; Entry != nullptr && Entry[n] != 0; ++n) {
    if (n == kPppLoginMax) return FALSE;
    Field[n] = (CHAR8)(Entry[n] & 0xFF);
  }
  Field[n] = 0;
  *Length = (UINT8)n;
  return TRUE;
}

}  // namespace

EFI_STATUS FillPppoeConfig(const CHAR16 *Account, const CHAR16 *Password, PppoeConfig **Config) {
  constexpr UINTN kConfigBlockBytes = 160;
  static_assert(sizeof(PppoeConfig) <= kConfigBlockBytes);
  auto *config = static_cast<PppoeConfig *>(AllocateZeroPool(kConfigBlockBytes));
  if (config == nullptr) return EFI_OUT_OF_RESOURCES;
  if (!CopyLogin(Account, config->Login_Name, &config->LoginNameLength) ||
      !CopyLogin(Password, config->Login_Password, &config->LoginPasswordLength)) {
    volatile UINT8 *bytes = reinterpret_cast<UINT8 *>(config);
    for (UINTN i = 0; i < kConfigBlockBytes; ++i) bytes[i] = 0;
    FreeAndClear(&config);
    return EFI_INVALID_PARAMETER;
  }
  *Config = config;
  return EFI_SUCCESS;
}

VOID StopPppoe() {
  InternetUpdateState &flow = gUpdate.Internet;
  if (flow.PppoeState != nullptr && flow.Pppoe != nullptr) flow.Pppoe->Stop(flow.Pppoe, flow.PppoeState);
  flow.PppoeState = nullptr;
  WipePppoeRecord();
}

}  // namespace vexo::update
