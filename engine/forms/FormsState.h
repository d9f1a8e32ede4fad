// The forms model's engine state: the setup data, the table builders of the parser, the joined
// run-time tables and the package-list records. ResetFormsState() returns it to start-up.
#pragma once

#include <uefi/UnicodeCollation.h>
#include <uefi/Uefi.h>

#include <vector>

#include "engine/forms/EngineTables.h"
#include "engine/forms/FormsServices.h"
#include "engine/forms/SetupDataFormat.h"

namespace vexo {

struct HiiHandleRecord {
  std::vector<UINT8> FormPackage;  // copy of the form package, header included
  UINT64 HiiHandle = 0;
  UINT16 Class = 0;
  UINT16 SubClass = 0;
  bool Parsed = false;
  bool Counted = false;  // counted in "DynamicPageCount"
};

// The parser's table builders; the join turns them into the run-time lists.
struct TableBuilders {
  std::vector<UINT8> Controls;             // records on 8-byte boundaries
  std::vector<std::vector<UINT8>> Pages;   // pages 1 and up: head plus control offsets
  SetupPage RootHead{};                    // head of the RootPage (its count comes from RootControls)
  std::vector<UINT32> RootControls;        // control offsets of the RootPage
  std::vector<SetupVariable> Variables;
  std::vector<FormSetRecord> FormSets;
};

// Joined run-time lists (same layout as the blob, offsets from each list's start).
struct JoinedTables {
  std::vector<UINT8> PageList;
  std::vector<UINT8> VariableList;
  std::vector<UINT8> FormSetList;
};

enum class AccessLevel : UINT8 { Undecided = 0, Limited = 1, Full = 2 };

struct FormsState {
  // The setup data: the section read from the firmware volume and the blob inside it.
  VOID *Section = nullptr;
  UINT8 *SetupData = nullptr;
  UINTN SetupDataSize = 0;
  EngineTables StaticTables;
  EngineTables Tables;        // the working tables: static ones until the first join
  VOID *PostManagerRecord = nullptr;  // the zero-filled 80-byte record of the post manager

  TableBuilders Builders;
  JoinedTables Joined;
  std::vector<HiiHandleRecord> HiiHandles;
  std::vector<EFI_GUID> StaticPageFormSets;  // form-set GUID of every precompiled page
  UINT32 RootEntryCount = 0;
  UINT16 DynamicHostPageId = 0;
  BOOLEAN BrowserShowsFormSet = FALSE;  // Form Browser 2 is showing form sets
  EFI_GUID BrowserFormSetGuid{};        // the one it was asked for (zero: any)

  std::vector<ByteSpan> OpcodeCopies;  // pool blocks of copied opcodes (option lists)

  AccessLevel Access = AccessLevel::Undecided;
  FormsServices *Services = nullptr;
  EFI_UNICODE_COLLATION_PROTOCOL *Collation = nullptr;  // located on first use
  BOOLEAN CollationLocated = FALSE;
};
extern FormsState gForms;
VOID ResetFormsState();

// Appends a control record to the builders' control data on its 8-byte boundary; its offset.
UINT32 AppendControlData(const UINT8 *Bytes, UINTN Size);

// Joins the builders into the run-time lists and makes them the working tables.
EFI_STATUS JoinBuilderTables();

// End of the package copy that holds P (a question or condition opcode), or nullptr when no
// known package holds it. Every walk from a run-time pointer is bounded by it.
const UINT8 *FindOpcodeLimit(const UINT8 *P);

}  // namespace vexo
