// Calls into board protocols at the hot-key check, before setup and around EFI boots, and the
// count of saved settings.
#include "boot/events/BootEventProtocols.h"
#include "boot/events/BootEventState.h"
#include "engine/core/EngineGlobals.h"
#include "engine/hooks/HookRoutines.h"

namespace vexo {
namespace {

// Turns a failed lookup into a null pointer, so callers have a single value to test. The result is
// not kept here; a caller that wants to avoid repeated lookups must store it.
template <class T>
T *LocateBoardProtocol(const EFI_GUID &Guid) {
  VOID *interface = nullptr;
  if (EFI_ERROR(gBS->LocateProtocol(const_cast<EFI_GUID *>(&Guid), nullptr, &interface))) return nullptr;
  return static_cast<T *>(interface);
}

BoardEfiBootProtocol *EfiBootProtocol() {
  // Only a successful lookup is remembered. While the protocol is missing the pointer stays null
  // and the next call searches again, so a board driver that loads late is still found.
  if (gBootEvents.EfiBoot == nullptr) {
    gBootEvents.EfiBoot = LocateBoardProtocol<BoardEfiBootProtocol>(BOARD_EFI_BOOT_PROTOCOL_GUID);
  }
  return gBootEvents.EfiBoot;
}

constexpr EFI_GUID kUpdateCountGuid = {0x81c76078, 0xbfde, 0x4368, {0x97, 0x90, 0x57, 0x09, 0x14, 0xc0, 0x1a, 0x65}};

}  // namespace

VOID CallPostKeyProtocol(VOID *, VOID *) {
  auto *board = LocateBoardProtocol<BoardPostKeyProtocol>(BOARD_POST_KEY_PROTOCOL_GUID);
  // Both the protocol and its slot are optional: a board without either skips the call, and the
  // returned status is not used.
  if (board != nullptr && board->CheckPostKeys != nullptr) board->CheckPostKeys(board, 0);
}

VOID CallSetupEntryProtocol() {
  auto *board = LocateBoardProtocol<BoardSetupEntryProtocol>(BOARD_SETUP_ENTRY_PROTOCOL_GUID);
  if (board != nullptr && board->BeforeSetup != nullptr) board->BeforeSetup();
}

VOID CallEfiBootProtocolBefore() {
  BoardEfiBootProtocol *board = EfiBootProtocol();
  if (board != nullptr && board->BeforeEfiBoot != nullptr) board->BeforeEfiBoot();
}

VOID CallEfiBootProtocolAfter() {
  BoardEfiBootProtocol *board = EfiBootProtocol();
  if (board != nullptr && board->AfterEfiBoot != nullptr) board->AfterEfiBoot();
}

VOID CountSettingsUpdate() {
  UINT32 count = 0;
  // A failed read may still have put a shorter variable's bytes into count, so it is set back to 0
  // and the first successful save stores 1.
  if (!ReadFixedVariable(u"SetUpdateCountVar", kUpdateCountGuid, &count, sizeof(count))) count = 0;
  // The counter is unsigned and wraps from 0xFFFFFFFF to 0.
  ++count;
  gRT->SetVariable(const_cast<CHAR16 *>(u"SetUpdateCountVar"), const_cast<EFI_GUID *>(&kUpdateCountGuid),
                   EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS,
                   sizeof(count), &count);
}

}  // namespace vexo
