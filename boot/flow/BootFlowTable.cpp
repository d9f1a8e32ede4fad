/*
 * Looks up the stored boot-flow condition in the table and carries out the row it finds.
 * DispatchBootFlowTable runs the whole row, while RetryBootFlowTable only picks its page or
 * reports whether to try again. Both read the condition afresh from the variables, not from
 * gBootFlow.Condition. A chosen page reaches setup through gBootFlow.SetupRequest and
 * gBootFlow.FirstPage.
 */
#include "boot/flow/BootFlowTable.h"

#include "boot/flow/BootFlowNeeds.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Memory.h"
#include "engine/forms/FormsState.h"
#include "engine/hii/HiiStrings.h"
#include "engine/text/PostTextPopups.h"
#include "engine/text/ScreenBuffer.h"

namespace vexo {
namespace {

constexpr EFI_GUID kBootFlowGuid = {0xef152fb4, 0x7b2f, 0x427d, {0xbd, 0xb4, 0x7e, 0x0a, 0x05, 0x82, 0x6e, 0x64}};
constexpr EFI_GUID kTpmBootFlowGuid = {
    0xb6460a49, 0x0ac1, 0x484f, {0xaf, 0x58, 0xf1, 0x6e, 0xb2, 0x39, 0xdb, 0x3d}};

// A 4-byte condition variable; 0 when it is missing or not 4 bytes.
UINT32 ReadConditionVariable(const CHAR16 *name, const EFI_GUID &guid) {
  UINT32 value = 0;
  UINTN size = sizeof(value);
  const EFI_STATUS status =
      gRT->GetVariable(const_cast<CHAR16 *>(name), const_cast<EFI_GUID *>(&guid), nullptr, &size, &value);
  // GetVariable puts the stored length in size, so a 2-byte value succeeds but is rejected here; a
  // longer one fails as too big for the buffer.
  return EFI_ERROR(status) || size != sizeof(value) ? 0 : value;
}

// The table is constant, so the callback of condition 0x1005 comes from gBootFlow; while none is
// kept there, the row counts as having no callback.
BootFlowRowCallback CallbackOf(const BootFlowRow &row) {
  if (row.Condition == Condition::CheckerClaimed) return gBootFlow.ClaimedKeyCallback;
  return row.Callback;
}

// The row's message on a cleared text console, closed after its seconds when it gives any.
VOID ShowRowMessage(const BootFlowRow &row) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *out = gST->ConOut;
  if (out == nullptr) return;
  if (gPostConsole.ConsoleControl != nullptr) {
    gPostConsole.ConsoleControl->SetMode(gPostConsole.ConsoleControl, EfiConsoleControlScreenText);
  }
  out->Reset(out, FALSE);
  UINTN columns = 0, rows = 0;
  if (!EFI_ERROR(QueryCurrentTextMode(out, &columns, &rows))) {
    SetTextGeometry(columns, rows);
  } else {
    SetTextGeometry(kFallbackTextColumns, kFallbackTextRows);
  }
  // ClearScreen paints with the current attribute, so the attribute is set first.
  out->SetAttribute(out, kClearedAttribute);
  out->ClearScreen(out);
  CHAR16 *text = GetHiiString(kOwnPackageList, row.MessageId, nullptr);
  if (text == nullptr) return;
  ShowTimedTextBox(u"", text, row.MessageSeconds, &gBootFlow.RowMessageTimer);
  FreeAndClear(&text);
}

}  // namespace

const BootFlowRow *FindBootFlowRow(UINT32 Condition) {
  for (const BootFlowRow &row : BootFlowTable()) {
    // Testing the end marker first means that a stored 0xFFFFFFFF finds no row.
    if (row.Condition == Condition::EndOfTable) break;
    if (row.Condition == Condition) return &row;
  }
  return nullptr;
}

UINT32 ReadStoredCondition() {
  const UINT32 tpm = ReadConditionVariable(u"TPMBootFlow", kTpmBootFlowGuid);
  return tpm != 0 ? tpm : ReadConditionVariable(u"BootFlow", kBootFlowGuid);
}

UINT32 ReadBootFlowVariable() { return ReadConditionVariable(u"BootFlow", kBootFlowGuid); }

// Written without the non-volatile attribute, so the value is gone after a reset. A non-zero
// TPMBootFlow still wins over it in ReadStoredCondition.
EFI_STATUS WriteBootFlowVariable(UINT32 Value) {
  return gRT->SetVariable(const_cast<CHAR16 *>(u"BootFlow"), const_cast<EFI_GUID *>(&kBootFlowGuid),
                          EFI_VARIABLE_BOOTSERVICE_ACCESS, sizeof(Value), &Value);
}

// Takes the first page whose form id, class and subclass all match; if that is page 7, FirstPage
// becomes 7. When none matches, the earlier request and page stay as they were.
EFI_STATUS SelectBootFlowPage(const BootFlowRow *Row) {
  if (Row == nullptr) return EFI_INVALID_PARAMETER;
  const EngineTables &tables = gForms.Tables;
  const UINT32 count = PageCount(tables);
  for (UINT32 i = 0; i < count; ++i) {
    const SetupPage *page = PageAt(tables, i);
    const FormSetRecord *set = page ? FormSetAt(tables, page->FormSetIndex) : nullptr;
    if (set == nullptr || page->FormId != Row->FormId) continue;
    if (set->Class != Row->FormSetClass || set->SubClass != Row->FormSetSubClass) continue;
    gBootFlow.SetupRequest = 1;
    gBootFlow.FirstPage = i;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS DispatchBootFlowTable() {
  // A condition without a row is no error: nothing runs and booting goes on.
  const BootFlowRow *row = FindBootFlowRow(ReadStoredCondition());
  if (row == nullptr) return EFI_SUCCESS;
  BootFlowRowCallback callback = CallbackOf(*row);
  EFI_STATUS status = callback ? callback(row) : EFI_SUCCESS;
  if (!row->BootingAllowed) status = EFI_UNSUPPORTED;
  if (row->MessageId != 0) ShowRowMessage(*row);
  if (row->OpenPage && row->FormSetClass != 0) SelectBootFlowPage(row);
  // Stop comes last because it overrides the rest: it withdraws a setup request made by the
  // callback or the page step, and replaces their status. Condition 5 thus ends with
  // EFI_NOT_STARTED and no request.
  if (row->Stop) {
    gBootFlow.SetupRequest = 0;
    status = EFI_NOT_STARTED;
  }
  return status;
}

EFI_STATUS RetryBootFlowTable() {
  const BootFlowRow *row = FindBootFlowRow(ReadStoredCondition());
  if (row == nullptr) return EFI_SUCCESS;
  // A row with a page returns EFI_NOT_STARTED even if the page is not found. Without one the Retry
  // flag decides: condition 5 gives EFI_NOT_STARTED, condition 7 EFI_UNSUPPORTED.
  if (row->FormSetClass != 0) {
    SelectBootFlowPage(row);
    return EFI_NOT_STARTED;
  }
  // The removable-media loader and the shell start only on the user's own choice, so the
  // row's fall-back launches nothing here.
  return row->Retry ? EFI_NOT_STARTED : EFI_UNSUPPORTED;
}

}  // namespace vexo
