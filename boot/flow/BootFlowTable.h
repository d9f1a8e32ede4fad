// The boot-flow table: what each boot-flow condition does (a callback, a message, a setup page
// to open, whether booting is allowed, a retry), its two dispatchers and the condition
// callbacks.
#pragma once

#include <uefi/Hii.h>
#include <uefi/Uefi.h>

#include <cstddef>
#include <span>

#include "boot/flow/BootFlowState.h"

namespace vexo {

#pragma pack(push, 1)
struct BootFlowRow {
  UINT32 Condition;
  UINT16 FormSetClass;  // 0: no page
  UINT16 FormSetSubClass;
  UINT16 FormId;
  UINT8 Reserved0[6];
  EFI_STRING_ID MessageId;  // 0: no message
  UINT16 MessageSeconds;    // 0: the message stays
  UINT8 OpenPage;
  UINT8 BootingAllowed;
  UINT8 Retry;
  UINT8 RemovableFallback;
  UINT8 Stop;
  UINT8 Reserved1[7];
  BootFlowRowCallback Callback;
};
#pragma pack(pop)
static_assert(sizeof(BootFlowRow) == 40);
static_assert(offsetof(BootFlowRow, MessageId) == 16);
static_assert(offsetof(BootFlowRow, OpenPage) == 20);
static_assert(offsetof(BootFlowRow, Stop) == 24);
static_assert(offsetof(BootFlowRow, Callback) == 32);

std::span<const BootFlowRow> BootFlowTable();
const BootFlowRow *FindBootFlowRow(UINT32 Condition);

// The stored condition: "TPMBootFlow" when it is set, else "BootFlow" (0 when missing).
UINT32 ReadStoredCondition();
// "BootFlow" alone (0 when missing).
UINT32 ReadBootFlowVariable();
// "BootFlow" := Value (4 bytes, boot-services access only).
EFI_STATUS WriteBootFlowVariable(UINT32 Value);

EFI_STATUS DispatchBootFlowTable();
EFI_STATUS RetryBootFlowTable();
EFI_STATUS SelectBootFlowPage(const BootFlowRow *Row);

EFI_STATUS BootMenuCondition(const BootFlowRow *Row);
EFI_STATUS BootHotKeyOption(const BootFlowRow *Row);
EFI_STATUS SetFastBootCondition(const BootFlowRow *Row);
EFI_STATUS DrawProtocolBitmap(const BootFlowRow *Row);

}  // namespace vexo
