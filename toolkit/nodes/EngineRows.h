// The rows of the setup engine's pages as layout nodes: one row (prompt and value) per control,
// or one row per list entry for the dynamic controls that stand for a list (boot, driver and
// legacy orders, languages, hard disks, form sets, driver health); the lookups of engine pages,
// the rebuild of rows whose list changed length, and the countdown of live values.
#pragma once

#include <uefi/Uefi.h>

#include "engine/forms/SetupDataFormat.h"
#include "toolkit/nodes/LayoutNode.h"
#include "toolkit/nodes/StyleTable.h"

#include <cstddef>

namespace vexo::toolkit {

// Engine sub-kinds of the form pages' own nodes.
inline constexpr UINT32 kSubKindFormPage = 65552;
inline constexpr UINT32 kSubKindRowList = 65553;
inline constexpr UINT32 kSubKindPageTitle = 65560;

// Style ids of the engine rows (blocks of kEngineStyleTable).
inline constexpr UINT32 kStyleRow = 65536;
inline constexpr UINT32 kStylePrompt = 65537;
inline constexpr UINT32 kStyleSubmenu = 65538;  // submenu prompt, action and submenu values
inline constexpr UINT32 kStyleCheckBoxValue = 65540;
inline constexpr UINT32 kStyleSubtitle = 65541;
inline constexpr UINT32 kStyleTextPrompt = 65542;
inline constexpr UINT32 kStyleTextValue = 65543;
inline constexpr UINT32 kStyleCheckBoxPrompt = 65545;
inline constexpr UINT32 kStyleOneOfValue = 65546;
inline constexpr UINT32 kStyleOneOfPrompt = 65547;
inline constexpr UINT32 kStylePasswordValue = 65548;
inline constexpr UINT32 kStyleDateValue = 65551;
inline constexpr UINT32 kStyleTimeValue = 65552;
inline constexpr UINT32 kStyleListHeading = 65553;
inline constexpr UINT32 kStyleEditValue = 65554;  // numeric and string values
inline constexpr UINT32 kStyleTypeEightPrompt = 65549;
inline constexpr UINT32 kStyleReadoutPrompt = 65555;       // + readout kind 0-3, 65559 any other
inline constexpr UINT32 kStyleReadoutOneOfPrompt = 65560;  // + readout kind 0-3, 65564 any other
inline constexpr UINT32 kStyleInfoSubtitle = 65565;        // the information form's rows
inline constexpr UINT32 kStyleInfoPrompt = 65566;
inline constexpr UINT32 kStyleInfoValue = 65567;
inline constexpr UINT32 kStyleStatementRow = 65568;  // subtitles and texts
inline constexpr UINT32 kStyleDateTimeRow = 65569;
inline constexpr UINT32 kStyleSubmenuRow = 65570;
// The form pages' own nodes.
inline constexpr UINT32 kStyleBackButton = 30746;
inline constexpr UINT32 kStyleFormPage = 30748;
inline constexpr UINT32 kStyleFormPageGround = 30749;
inline constexpr UINT32 kStyleFormRowList = 30750;
inline constexpr UINT32 kStyleReadout = 30783;  // + readout number 0-3; 30787 another, 30788 a voltage
inline constexpr UINT32 kStyleSeparatorRow = 30789;
inline constexpr UINT32 kStyleSubmenuArrow = 30790;
inline constexpr UINT32 kStyleBackArrow = 30791;

// Build modes of BuildControlNodes.
inline constexpr UINT8 kReattachRows = 0;
inline constexpr UINT8 kBuildRows = 1;

// The option list of an engine one-of, owned by its value node's descriptor.
struct EngineOption {
  UINT16 StringId;
  UINT64 Value;
};
static_assert(sizeof(EngineOption) == 16);
static_assert(offsetof(EngineOption, Value) == 8);

struct EngineOptionList {
  UINT16 Count;
  EngineOption *Entries;  // owned
  UINT64 HiiHandle;       // the package list the string ids name
};
static_assert(sizeof(EngineOptionList) == 24);
static_assert(offsetof(EngineOptionList, Entries) == 8);
static_assert(offsetof(EngineOptionList, HiiHandle) == 16);

VOID FreeEngineOptionList(EngineOptionList **List);

// A zero-filled node with an engine descriptor of the sub-kind over the control (dirty level 4),
// or null when memory runs out (nothing left allocated).
LayoutNode *NewEngineNode(UINT32 SubKind, SetupControl *Control);

// The row of a control under the container: a row node (2004) with a prompt and, unless the
// control is a submenu or a subtitle, a value node. Nothing is built when a node cannot be
// allocated.
VOID BuildControlRow(LayoutNode *Container, SetupControl *Control);
// Value kind, display format, widget kind, style id and wants-callback of a value node by the
// control; a one-of also gets its option list and dirty level 4.
VOID MapControlToValueNode(LayoutNode *Node, SetupControl *Control);
// The numeric record (204-211) of a numeric control: its question's limits and step, the radix
// flag by its display flags; null for another format.
VOID *MakeControlNumericRecord(const SetupControl *Control, UINT32 Format);
// Replaces the descriptor's option list with one from the control's question.
EFI_STATUS BuildOptionList(NodeDescriptor *Descriptor);

// True for a dynamic-list template: its condition compares a list variable's question with
// 0xFFFF.
BOOLEAN IsDynamicTemplate(const SetupControl *Control);
// One row per entry of a template's list (any other control builds nothing here). Mode 1
// appends the rows under the container; mode 0 re-attaches the copies to the existing rows from
// the container on and gives the first row it did not use. ListVariable is the index of the
// variable the condition tests.
LayoutNode *BuildControlNodes(LayoutNode *Container, SetupControl *Control, UINT32 ListVariable, UINT8 Mode);
// The label of one entry of a dynamic submenu list, made the control's prompt.
VOID BuildDynamicItemLabel(LayoutNode *Row, SetupControl *Control, BOOLEAN Reattach);

// The first page with an HII handle and the form id in the board's main form set; null when
// none. PageIndex, when given, receives its index.
SetupPage *FindPageByFormId(UINT16 FormId, UINTN *PageIndex = nullptr);
struct FormReference {
  UINT16 FormId;
  EFI_GUID FormSetGuid;
};
// The first page of the form id whose form set has the GUID (a page without a form-set record
// also matches); null when none.
SetupPage *FindPageByFormAndGuid(const FormReference &Form, UINTN *PageIndex = nullptr);

// Rebuilds the rows of the page's dynamic controls whose lists changed; the page node becomes
// dirty 8 when anything was rebuilt.
VOID RebuildChangedControls(LayoutNode *PageNode, UINTN PageIndex);
// Points the form pages' nodes at the page and control records the engine parsed again.
VOID SyncDynamicPageNodes();
// The ticks between two readings of a live value: the control's refresh interval, divided by 5
// for dates and times and by 10 for others (an action keeps it whole; a period the page set
// holds for the others); at least 1 for a non-zero interval, so a one-second clock still moves.
UINT8 LiveRefreshCountdown(const SetupControl *Control, UINT8 RefreshPeriod);
// One tick of the live-value countdown over the tree; Changed is set when a value was read.
VOID RefreshLiveValues(LayoutNode *Node, BOOLEAN *Changed);
// Frees a tree of individually allocated engine nodes bottom-up, with their descriptors, the
// descriptors' option lists, texts and the control copies the rows own.
VOID FreeControlNodeTree(LayoutNode *Node);

// The engine style table.
StyleTable EngineStyleTable();

}  // namespace vexo::toolkit
