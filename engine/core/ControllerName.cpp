/*
 * Finds a controller's name by walking from its protocols to the open records of each, and from a
 * fitting record to the agent that opened it. That agent is asked through its component-name
 * protocols, and the first name obtained ends all the loops. The protocol and record arrays are
 * freed here, while the name remains the driver's.
 */
#include "engine/core/ControllerName.h"

#include <uefi/ComponentName.h>
#include <uefi/DiskIo.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"

namespace vexo {
namespace {

// Component Name and Component Name 2 share one layout and differ in their language codes, so one
// pointer type serves both. A GET_PROTOCOL open needs no matching close.
EFI_COMPONENT_NAME2_PROTOCOL *AgentProtocol(EFI_HANDLE agent, const EFI_GUID &guid) {
  VOID *interface = nullptr;
  EFI_STATUS status = gBS->OpenProtocol(agent, const_cast<EFI_GUID *>(&guid), &interface, gImageHandle, nullptr,
                                        EFI_OPEN_PROTOCOL_GET_PROTOCOL);
  return EFI_ERROR(status) ? nullptr : static_cast<EFI_COMPONENT_NAME2_PROTOCOL *>(interface);
}

// Component Name 2 in "en-US" then "en", then Component Name in "eng".
bool AskAgent(EFI_HANDLE agent, EFI_HANDLE controller, EFI_HANDLE child, CHAR16 **name) {
  struct Attempt {
    const EFI_GUID *guid;
    const CHAR8 *language;
  };
  static constexpr Attempt kAttempts[] = {
      {&EFI_COMPONENT_NAME2_PROTOCOL_GUID, "en-US"},
      {&EFI_COMPONENT_NAME2_PROTOCOL_GUID, "en"},
      {&EFI_COMPONENT_NAME_PROTOCOL_GUID, "eng"},
  };
  for (const Attempt &attempt : kAttempts) {
    EFI_COMPONENT_NAME2_PROTOCOL *names = AgentProtocol(agent, *attempt.guid);
    // A missing protocol or routine only skips this attempt; the older protocol may still answer.
    if (names == nullptr || names->GetControllerName == nullptr) continue;
    CHAR16 *text = nullptr;
    EFI_STATUS status =
        names->GetControllerName(names, controller, child, const_cast<CHAR8 *>(attempt.language), &text);
    if (!EFI_ERROR(status) && text != nullptr) {
      *name = text;
      return true;
    }
  }
  return false;
}

// The open records of one protocol on the controller that can name it.
bool AskOpeners(EFI_HANDLE controller, EFI_GUID *protocol, EFI_HANDLE child, CHAR16 **name) {
  EFI_OPEN_PROTOCOL_INFORMATION_ENTRY *entries = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->OpenProtocolInformation(controller, protocol, &entries, &count))) return false;
  bool found = false;
  for (UINTN i = 0; i < count && !found; ++i) {
    const EFI_OPEN_PROTOCOL_INFORMATION_ENTRY &entry = entries[i];
    // Without a child, the driver managing the controller is wanted; the bit test also accepts
    // BY_DRIVER combined with EXCLUSIVE. With a child, the record must name exactly that child
    // handle.
    const bool usable = child == nullptr
                            ? (entry.Attributes & EFI_OPEN_PROTOCOL_BY_DRIVER) != 0
                            : (entry.Attributes & EFI_OPEN_PROTOCOL_BY_CHILD_CONTROLLER) != 0 &&
                                  entry.ControllerHandle == child;
    if (usable) found = AskAgent(entry.AgentHandle, controller, child, name);
  }
  // Freed only after the loop, because entry refers into this array.
  FreeAndClear(&entries);
  return found;
}

}  // namespace

BOOLEAN GetControllerNameOfHandle(EFI_HANDLE Controller, EFI_HANDLE Child, CHAR16 **Name, BOOLEAN *IsChild) {
  if (gBS == nullptr || Controller == nullptr || Name == nullptr) return FALSE;
  EFI_GUID **protocols = nullptr;
  UINTN count = 0;
  if (EFI_ERROR(gBS->ProtocolsPerHandle(Controller, &protocols, &count))) return FALSE;
  bool found = false;
  for (UINTN i = 0; i < count && !found; ++i) {
    // Agents that have only Disk I/O open on the controller are therefore not asked.
    if (*protocols[i] == EFI_DISK_IO_PROTOCOL_GUID) continue;
    found = AskOpeners(Controller, protocols[i], Child, Name);
  }
  // Only the pointer array is pool memory owned by the caller; the GUIDs it points to are not
  // freed.
  FreeAndClear(&protocols);
  // When no name is found, *IsChild keeps the caller's value.
  if (found && IsChild != nullptr) *IsChild = Child != nullptr ? TRUE : FALSE;
  return found ? TRUE : FALSE;
}

}  // namespace vexo
